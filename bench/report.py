#!/usr/bin/env python3
"""Turns the raw figures of bench/run.sh into the Markdown tables of the
README: every figure beside its baseline, with the ratio or the difference,
and each target of the suite marked met or missed.

    report.py MACHINE_TXT RAW_TXT
    report.py --watch WATCH_TXT     one line of key=value from a program's watch
"""
import statistics
import sys


def parse(raw_path):
    """Each line: a kind, optional plain words, then key=value pairs."""
    rows = []
    with open(raw_path) as raw:
        for line in raw:
            words = line.split()
            if not words:
                continue
            row = {"kind": words[0], "tags": []}
            for word in words[1:]:
                if "=" in word:
                    key, value = word.split("=", 1)
                    row[key] = value
                else:
                    row["tags"].append(word)
            rows.append(row)
    return rows


def number(row, key, default=None):
    try:
        return float(row[key])
    except (KeyError, ValueError):
        return default


def spread(values):
    """min / median / max of the valid values, as text."""
    values = [v for v in values if v is not None and v >= 0]
    if not values:
        return "n/a", "n/a", "n/a", None
    median = statistics.median(values)
    return f"{min(values):.0f}", f"{median:.0f}", f"{max(values):.0f}", median


def verdict(met):
    if met is None:
        return "not measured"
    return "met" if met else "**missed**"


def machine_lines(path):
    info = {}
    with open(path) as f:
        for line in f:
            key, _, value = line.partition(":")
            info[key.strip()] = value.strip()
    return info


def cpu_section(rows, out, targets):
    runs = {r["run"]: r for r in rows if r["kind"] == "cpu"}

    def per_minute(run):
        hz = number(run, "hz", 100.0)
        wall = number(run, "wall", 60.0)
        parts = [number(run, k, 0.0) / hz * 60.0 / wall for k in ("exe", "wineserver", "xvfb")]
        return parts + [sum(parts)]

    labels = [
        ("floor", "floor, moved by the owning thread", 20, 500, "floor"),
        ("floor-workers", "floor, moved by a worker per window", 20, 500, "floor"),
        ("floor-bottom", "… and restacked at the bottom with each move", 20, 500, "floor"),
        ("floor-probe", "… and WindowFromPoint before each move", 20, 500, "floor"),
        ("floor-cluster", "… and started in a cluster at one point, as a herd at its egg",
         20, 500, "floor"),
        ("floor-cluster-top", "the same cluster, not restacked (left where it is)",
         20, 500, "floor"),
        ("herd", "**Scurrik**", 20, 500, "floor"),
        ("herd-b", "**Scurrik**, a second herd", 20, 500, "floor"),
        ("herd-c", "**Scurrik**, a third herd", 20, 500, "floor"),
        ("floor-50", "floor, moved by the owning thread", 20, 50, "floor-50"),
        ("herd-50", "**Scurrik**", 20, 50, "floor-50"),
        ("floor-10", "floor, moved by the owning thread", 10, 500, "floor-10"),
        ("herd-10", "**Scurrik**", 10, 500, "floor-10"),
        ("empty", "empty program (one idle window)", 1, None, None),
        ("floor-x2", "floor at 200 % (50x50), moved by the owning thread", 20, 500, "floor-x2"),
        ("herd-x2", "**Scurrik** at 200 % (50x50)", 20, 500, "floor-x2"),
        ("herd-x2-b", "**Scurrik** at 200 %, a second herd", 20, 500, "floor-x2"),
        ("floor-x2-50", "floor at 200 %, moved by the owning thread", 20, 50, "floor-x2-50"),
        ("herd-x2-50", "**Scurrik** at 200 %", 20, 50, "floor-x2-50"),
        ("floor-layered", "floor of the layered way: a worker per window, one "
         "UpdateLayeredWindow a step", 20, 500, "floor-layered"),
        ("floor-layered-50", "floor of the layered way", 20, 50, "floor-layered-50"),
        ("floor-layered-x2", "floor of the layered way at 200 %", 20, 500, "floor-layered-x2"),
    ]
    seconds = next((number(r, "wall") for r in runs.values()), None)
    out.append(f"CPU seconds per minute over the same {seconds:.0f} s, all runs at once, "
               "each in its own prefix and X display (adult creatures, 25x25 like the floor's "
               "windows):\n" if seconds else "")
    out.append("| run | windows | interval ms | exe | wineserver | Xvfb | total "
               "| × floor 20/500 | × floor of same count and interval |")
    out.append("|---|---|---|---|---|---|---|---|---|")
    base = per_minute(runs["floor"])[3] if "floor" in runs else None
    for key, label, count, interval, floor_key in labels:
        if key not in runs:
            continue
        exe, server, xvfb, total = per_minute(runs[key])
        ratio = f"{total / base:.2f}" if base and key != "floor" else "–"
        matched = "–"
        if floor_key and floor_key != key and floor_key in runs:
            matched = f"{total / per_minute(runs[floor_key])[3]:.2f}"
        shown = runs[key].get("visible_end")
        name = label + (f" ({shown} shown)" if shown else "")
        out.append(f"| {name} | {count} | {interval or '–'} | {exe:.2f} | {server:.2f} | "
                   f"{xvfb:.2f} | {total:.2f} | {ratio} | {matched} |")
    # The herd against both floors, at both scales and both intervals: the
    # colour-keyed floor of the old way to draw, and the floor of the layered
    # way the program now draws in.
    def total(key):
        return per_minute(runs[key])[3] if key in runs else None
    pairs = [
        ("Interval 500, 100 %", ("herd", "herd-b", "herd-c"), "floor", "floor-layered"),
        ("Interval 50, 100 %", ("herd-50",), "floor-50", "floor-layered-50"),
        ("Interval 500, 200 %", ("herd-x2", "herd-x2-b"), "floor-x2", "floor-layered-x2"),
        ("Interval 50, 200 %", ("herd-x2-50",), "floor-x2-50", None),
    ]
    for title, herd_keys, keyed, layered in pairs:
        values = [total(k) for k in herd_keys if total(k) is not None]
        if not values:
            continue
        mean = statistics.mean(values)
        if total(keyed):
            targets.append((f"Herd CPU ({title}) ≤ 0.7 × the colour-keyed floor",
                            f"{mean / total(keyed):.2f} ×", mean / total(keyed) <= 0.7))
        if layered and total(layered):
            targets.append((f"Herd CPU ({title}) ≤ 1.1 × the floor of the layered way",
                            f"{mean / total(layered):.2f} ×", mean / total(layered) <= 1.1))
    shares = []
    for key in ("herd", "herd-b", "herd-c", "herd-50", "herd-x2", "herd-x2-b", "herd-x2-50"):
        if key in runs and number(runs[key], "exe", 0) > 0 and "main" in runs[key]:
            shares.append((key, number(runs[key], "main", 0) / number(runs[key], "exe", 0)))
    if shares:
        out.append("The main thread's share of the program's own CPU (not its wineserver's "
                   "or X server's): " + ", ".join(f"{k} {v:.0%}" for k, v in shares) + ".\n")
    herds = [per_minute(runs[k])[3] / base for k in ("herd", "herd-b", "herd-c")
             if k in runs and base]
    if herds:
        ratio = statistics.mean(herds)
        spread_text = ", ".join(f"{h:.2f}" for h in herds)
        targets.append(("Herd CPU (20 creatures, Interval 500) ≤ 1.3 × floor (mean of the herds)",
                        f"{ratio:.2f} × ({spread_text})", ratio <= 1.3))
        # The same herd at 200 %, over the floor drawn at 200 %: a creature
        # costs no more there, relative to its floor, than at 100 %.
        base2 = per_minute(runs["floor-x2"])[3] if "floor-x2" in runs else None
        scaled = [per_minute(runs[k])[3] / base2 for k in ("herd-x2", "herd-x2-b")
                  if k in runs and base2]
        if scaled:
            ratio2 = statistics.mean(scaled)
            spread2 = ", ".join(f"{h:.2f}" for h in scaled)
            targets.append(("Herd CPU at 200 % over its floor at 200 % ≤ the same at 100 % "
                            "(mean of the herds)",
                            f"{ratio2:.2f} × ({spread2}) against {ratio:.2f} ×",
                            ratio2 <= ratio))
    out.append("")


def startup_section(rows, out, targets):
    starts = [r for r in rows if r["kind"] == "startup" and number(r, "round", 0) >= 1]
    empty = {number(r, "round"): number(r, "window_ms") for r in starts if "empty" in r["tags"]}
    def scurrik(interval, key):
        return {number(r, "round"): number(r, key) for r in starts
                if "scurrik" in r["tags"] and r.get("interval") == interval}

    series = [
        ("empty program: launch until its window shows", empty),
        ("Scurrik: launch until every window exists (egg and bread shown)", scurrik("500", "windows_ms")),
        ("Scurrik, Interval 500: launch until the first creature has hatched", scurrik("500", "hatch_ms")),
        ("Scurrik, Interval 1: launch until every window exists", scurrik("1", "windows_ms")),
        ("Scurrik, Interval 1: launch until the first creature has hatched", scurrik("1", "hatch_ms")),
        ("a second start beside Scurrik (Interval 500): launch until it has handed over and ended",
         scurrik("500", "second_exit_ms")),
        ("… until the running copy (Interval 500) shows its settings dialog",
         scurrik("500", "second_dialog_ms")),
        ("a second start beside Scurrik (Interval 1): launch until it has handed over and ended",
         scurrik("1", "second_exit_ms")),
        ("… until the running copy (Interval 1) shows its settings dialog",
         scurrik("1", "second_dialog_ms")),
    ]
    out.append(f"Start-up, {len(empty)} rounds after one warm-up, the empty program and Scurrik "
               "in turn in one prefix, and in each round a second start while Scurrik runs; ms "
               "from CreateProcess in a probe that polls every millisecond:\n")
    out.append("| from launch until | min | median | max | − empty, median of the rounds |")
    out.append("|---|---|---|---|---|")
    diffs = {}
    for label, values in series:
        low, median, high, _ = spread(values.values())
        diff = "–"
        if values is not empty:
            pairs = [values[k] - empty[k] for k in values
                     if k in empty and values[k] is not None and values[k] >= 0
                     and empty[k] is not None and empty[k] >= 0]
            if pairs:
                diffs[label] = statistics.median(pairs)
                diff = f"{diffs[label]:+.0f}"
        out.append(f"| {label} | {low} | {median} | {high} | {diff} |")
    out.append("")
    hatch1 = diffs.get(series[4][0])
    windows = diffs.get(series[1][0])
    if windows is not None:
        targets.append(("Start-up (every window) ≤ empty + 100 ms", f"{windows:+.0f} ms",
                        windows <= 100))
    if hatch1 is not None:
        targets.append(("Start-up to the first hatch at Interval 1 ≤ empty + 100 ms",
                        f"{hatch1:+.0f} ms", hatch1 <= 100))
    hatch500 = diffs.get(series[2][0])
    if hatch500 is not None:
        targets.append(("Start-up to the first hatch at Interval 500 ≤ empty + 100 ms "
                        "(the first tick comes after 500 ms by design)",
                        f"{hatch500:+.0f} ms", hatch500 <= 100))


def shutdown_section(rows, out, targets):
    stops = [r for r in rows if r["kind"] == "shutdown"]
    if not stops:
        return
    out.append("Shutdown: 20 creatures running, most of them out, 6 struck down by clicks "
               "(their ending sequences under way), then the tray menu's Close (WM_COMMAND "
               "SC_CLOSE to the main window); ms from the request:\n")
    out.append("| Interval | rounds | until | min | median | max |")
    out.append("|---|---|---|---|---|---|")
    for interval in sorted({r.get("interval", "500") for r in stops}, key=int, reverse=True):
        series = [r for r in stops if r.get("interval", "500") == interval]
        for key, label in (("hidden_ms", "every creature window hidden"),
                           ("exit_ms", "**the process has ended**")):
            low, median, high, value = spread(number(r, key) for r in series)
            out.append(f"| {interval} | {len(series)} | {label} | {low} | {median} | {high} |")
            if interval == "500" and key == "exit_ms" and value is not None:
                targets.append(("Shutdown < 300 ms (Interval 500, median; max in brackets)",
                                f"{value:.0f} ms ({high} ms)", value < 300))
    shown = ", ".join(r.get("visible", "?") for r in stops)
    out.append(f"\nCreatures shown at the request, by round: {shown} (of 20).\n")


def watch_summary(path):
    """What ScurrikWatched.exe wrote, one line a second: over the seconds in
    which the program handled more than 100 posted messages (the flood), or
    over all but the last (its shutdown) when none did, the posted messages
    handled a second and the longest wait of one in the queue."""
    seconds = parse(path)
    body = seconds[:-1] if len(seconds) > 1 else seconds
    flood = [s for s in body if number(s, "posted", 0) > 100]
    span = flood or body
    handled = statistics.mean(number(s, "posted", 0) for s in span) if span else 0
    longest = max((number(s, "longest_wait_ms", 0) for s in span), default=0)
    moves = statistics.mean(number(s, "moves", 0) for s in span) if span else 0
    return (f"handled_per_s={handled:.0f} longest_wait_ms={longest:.0f} "
            f"moves_per_s={moves:.0f} flood_seconds={len(flood)}")


def flood_section(rows, out, targets):
    floods = {r.get("run"): r for r in rows if r["kind"] == "flood"}
    if not floods:
        return
    out.append("Stray messages from another program (the stress suite's mix, never a close) "
               "posted to every window at 2000 a second for 20 s, then the tray menu's Close; "
               "twenty creatures, beside the same herds without a flood, all at the same time. "
               "The Close is timed with the program itself; the counts come from the same herd "
               "run by the program with a watch on its main thread (its hooks make each "
               "message dearer), whose own Close is in brackets:\n")
    out.append("| herd | stray messages | handled a second | longest wait in the queue | "
               "window moves a second | Close carried out after |")
    out.append("|---|---|---|---|---|---|")
    for interval in ("1", "500"):
        for flooded in (True, False):
            watched = floods.get(f"watch-{'flood' if flooded else 'quiet'}-{interval}")
            plain = floods.get(f"flood-{interval}") if flooded else None
            if not watched and not plain:
                continue
            main = plain or watched
            posted = int(number(main, "posted", 0))
            stray = f"{posted} ({int(number(main, 'rate', 0))} a second)" if posted else "none"
            w = watched or {}
            handled = w.get("handled_per_s", "?") if flooded else "-"
            close = number(plain, "close_ms", -1) if plain else None
            own = number(w, "close_ms", -1)
            close_text = (f"{close:.0f} ms ({own:.0f} ms)" if close is not None
                          else f"({own:.0f} ms)")
            out.append(f"| Interval {interval} | {stray} | {handled} | "
                       f"{w.get('longest_wait_ms', '?')} ms | {w.get('moves_per_s', '?')} | "
                       f"{close_text} |")
            if flooded and interval == "1" and close is not None:
                targets.append(("Close within 3 s after the flood (Interval 1)", f"{close:.0f} ms",
                                0 <= close < 3000))
    out.append("")


def memory_section(rows, out, targets):
    memory = {r["run"]: r for r in rows if r["kind"] == "memory" and "run" in r}
    sizes = {r["file"]: number(r, "bytes") for r in rows if r["kind"] == "size"}
    out.append("Memory after the CPU minute (Scurrik with 20 creatures out), as "
               "GetProcessMemoryInfo answers the probe, as a VirtualQueryEx walk of the "
               "process's committed private pages adds up, and as Linux counts the process "
               "(smaps_rollup). Wine 8 leaves PrivateUsage at 0 (for every process, the "
               "caller's own too) and answers PagefileUsage with the process's resident "
               "anonymous memory, so PagefileUsage stands for private bytes here; Wine "
               "commits every thread's whole stack, so the committed figure counts 3 MB a "
               "thread that Windows would not:\n")
    out.append("| program | private bytes (PagefileUsage) KB | committed private KB "
               "| Linux private KB | Linux RSS KB |")
    out.append("|---|---|---|---|---|")
    for key, label in (("empty", "empty program"), ("floor", "floor"), ("herd", "**Scurrik**"),
                       ("herd-x2", "**Scurrik** at 200 %")):
        r = memory.get(key)
        if not r:
            continue
        out.append(f"| {label} | {number(r, 'pagefile', 0) / 1024:.0f} | "
                   f"{number(r, 'committed_private', 0) / 1024:.0f} | "
                   f"{number(r, 'private_kb', 0):.0f} | {number(r, 'rss_kb', 0):.0f} |")
    if "herd" in memory and "empty" in memory:
        h, e = memory["herd"], memory["empty"]
        d_private = (number(h, "pagefile", 0) - number(e, "pagefile", 0)) / 1024
        d_commit = (number(h, "committed_private", 0) - number(e, "committed_private", 0)) / 1024
        d_linux = number(h, "private_kb", 0) - number(e, "private_kb", 0)
        out.append(f"| Scurrik − empty | {d_private:+.0f} | {d_commit:+.0f} | {d_linux:+.0f} | |")
        targets.append(("Private bytes ≤ empty + 2 MB", f"{d_private:+.0f} KB",
                        d_private <= 2048))
    out.append("")
    out.append("| file | bytes |")
    out.append("|---|---|")
    for name, size in sizes.items():
        out.append(f"| {name} | {size:.0f} |")
    out.append("")
    if "Scurrik.exe" in sizes:
        targets.append(("Scurrik.exe < 400 KB", f"{sizes['Scurrik.exe'] / 1024:.0f} KB",
                        sizes["Scurrik.exe"] < 400 * 1024))


def courtesy_section(rows, out, targets):
    runs = {r["phase"]: r for r in rows if r["kind"] == "neighbour"}
    herds = {r["phase"]: r for r in rows if r["kind"] == "herdbeside"}
    limits = next((r for r in rows if r["kind"] == "limits"), {})
    if not runs:
        return
    out.append("Idle courtesy: a CPU-bound neighbour (a Python loop) pinned to one core, alone "
               "and beside Scurrik at Interval 1 with 20 creatures, the program, its "
               "wineserver, Xvfb and explorer pinned to the same core; 20 s each, the runs "
               "alone bracketing the others. Throughput is the neighbour's rounds per second; "
               "its share of the core is its CPU time over the wall time, which the speed "
               "of a shared virtual core does not blur:\n")
    out.append("| neighbour | rounds/s | throughput × alone | share of the core | herd's CPU s "
               "in those 20 s (exe + wineserver + Xvfb) | herd's threads (nice/policy: count) |")
    out.append("|---|---|---|---|---|---|")

    def mean(names, key):
        values = [number(runs[n], key) for n in names if n in runs]
        return statistics.mean(values) if values else None

    references = {"beside": ("alone-1", "alone-2"), "beside-sched-idle": ("alone-2", "alone-3")}
    labels = {"alone-1": "alone", "alone-2": "alone", "alone-3": "alone",
              "beside": "beside Scurrik",
              "beside-sched-idle": "beside Scurrik started under `chrt --idle 0` (prototype)"}
    shares = {}
    for phase in ("alone-1", "beside", "alone-2", "beside-sched-idle", "alone-3"):
        r = runs.get(phase)
        if not r:
            continue
        share = number(r, "cpu_s", 0) / number(r, "wall_s", 1)
        ratio, cpu, threads = "–", "–", "–"
        if phase in references:
            shares[phase] = number(r, "rate") / mean(references[phase], "rate")
            ratio = f"{shares[phase] * 100:.0f} %"
            h = herds.get(phase, {})
            hz = number(h, "hz", 100.0)
            cpu = " + ".join(f"{number(h, k, 0) / hz:.1f}" for k in ("exe", "wineserver", "xvfb"))
            threads = r.get("threads", "–").replace(";", ", ")
        out.append(f"| {labels[phase]} | {number(r, 'rate'):.0f} | {ratio} | {share * 100:.0f} % "
                   f"| {cpu} | {threads} |")
    out.append(f"\nRLIMIT_NICE of the wineserver: {limits.get('max_nice', '?')}. Policy 0 is "
               "SCHED_OTHER, 5 SCHED_IDLE.\n")
    if "beside" in shares:
        r = runs["beside"]
        share = number(r, "cpu_s", 0) / number(r, "wall_s", 1)
        targets.append(("Neighbour keeps ≥ 95 % beside Scurrik at Interval 1 "
                        "(throughput; share of the core)",
                        f"{shares['beside'] * 100:.0f} %; {share * 100:.0f} %",
                        shares["beside"] >= 0.95))


def calls_section(rows, out):
    calls = [r for r in rows if r["kind"] == "calls"]
    if not calls:
        return
    seconds = number(calls[0], "seconds", 20.0)
    counts = {}
    for r in calls:
        counts.setdefault(r["what"], {})[r["run"]] = number(r, "count", 0)
    moves = {run: counts.get("user32.SetWindowPos", {}).get(run, 0) for run in ("herd", "floor")}
    shown = next((r.get("visible") for r in rows if r["kind"] == "callsherd"), "?")
    out.append(f"Window calls per move: the calls that the program and the floor make "
               f"themselves and the messages their windows receive, counted by Wine's relay "
               f"trace over {seconds:.0f} s (Scurrik with 20 creatures, {shown} of them out, "
               f"Interval 500; the floor with 20 windows at 500 ms), per SetWindowPos call "
               f"and per second of the traced (and so slowed) run:\n")
    out.append("| call or message | Scurrik per move | floor per move | Scurrik per s | floor per s |")
    out.append("|---|---|---|---|---|")
    order = sorted(counts, key=lambda w: -(counts[w].get("herd", 0) + counts[w].get("floor", 0)))
    for what in order:
        h, f = counts[what].get("herd", 0), counts[what].get("floor", 0)
        per_h = f"{h / moves['herd']:.2f}" if moves["herd"] else "–"
        per_f = f"{f / moves['floor']:.2f}" if moves["floor"] else "–"
        out.append(f"| {what.replace(':', ' ')} | {per_h} | {per_f} | {h / seconds:.1f} | "
                   f"{f / seconds:.1f} |")
    out.append("")


def steps_section(rows, out):
    steps = [r for r in rows if r["kind"] == "steps"]
    if not steps:
        return
    keys = [("entered_ms", "process start until main()"),
            ("classes_ms", "23 window classes"),
            ("icons_ms", "every icon of the program (83); in `program` after the tray icon"),
            ("main_window_ms", "common controls, main window"),
            ("popups_ms", "egg, bread and 20 creature windows, created hidden"),
            ("show_props_ms", "egg and bread shown"),
            ("threads_ms", "20 idle worker threads"),
            ("tray_ms", "tray icon"),
            ("windows_ms", "**main() until every window exists**")]
    variants = ["program", "sprites-last", "class-icons", "plain-windows"]
    out.append("Where start-up's time goes: `bench/StartupSteps.exe` makes the calls of the "
               "program's start-up, in its order and number, and times each step inside the "
               "process (the classes with their small icon given, the sprites loaded before the "
               "windows); `sprites-last` loads the sprites after the tray icon; `class-icons` "
               "gives the classes their class icon only (start-up before that change); "
               "`plain-windows` makes the popups without WS_EX_LAYERED. Median ms of "
               f"{sum(1 for r in steps if r.get('variant') == 'program')} runs each:\n")
    out.append("| step | program | sprites-last | class-icons | plain-windows |")
    out.append("|---|---|---|---|---|")
    for key, label in keys:
        cells = []
        for variant in variants:
            _, median, _, _ = spread(number(r, key) for r in steps if r.get("variant") == variant)
            cells.append(median)
        out.append(f"| {label} | " + " | ".join(cells) + " |")
    out.append("")


def main():
    if sys.argv[1] == "--watch":
        print(watch_summary(sys.argv[2]))
        return
    info = machine_lines(sys.argv[1])
    rows = parse(sys.argv[2])
    out = [f"Measured {info.get('date')} on {info.get('nproc')} CPUs ({info.get('cpu')}), "
           f"{info.get('wine')}, by `bench/run.sh`.\n"]
    targets = []
    cpu_section(rows, out, targets)
    calls_section(rows, out)
    startup_section(rows, out, targets)
    steps_section(rows, out)
    shutdown_section(rows, out, targets)
    flood_section(rows, out, targets)
    memory_section(rows, out, targets)
    courtesy_section(rows, out, targets)
    out.append("| target | measured | |")
    out.append("|---|---|---|")
    for label, measured, met in targets:
        out.append(f"| {label} | {measured} | {verdict(met)} |")
    print("\n".join(out))


if __name__ == "__main__":
    main()
