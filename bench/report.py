#!/usr/bin/env python3
"""Turns the raw figures of bench/run.sh into the Markdown tables of the
README: every figure beside its baseline, with the ratio or the difference,
and each target of the suite marked met or missed.

    report.py MACHINE_TXT RAW_TXT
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
        ("herd", "**Scurrik**", 20, 500, "floor"),
        ("floor-50", "floor, moved by the owning thread", 20, 50, "floor-50"),
        ("herd-50", "**Scurrik**", 20, 50, "floor-50"),
        ("floor-10", "floor, moved by the owning thread", 10, 500, "floor-10"),
        ("herd-10", "**Scurrik**", 10, 500, "floor-10"),
        ("empty", "empty program (one idle window)", 1, None, None),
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
    if "herd" in runs and base:
        ratio = per_minute(runs["herd"])[3] / base
        targets.append(("Herd CPU (20 creatures, Interval 500) ≤ 1.3 × floor",
                        f"{ratio:.2f} ×", ratio <= 1.3))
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
    ]
    out.append(f"Start-up, {len(empty)} rounds after one warm-up, the empty program and Scurrik "
               "in turn in one prefix; ms from CreateProcess in a probe that polls every "
               "millisecond:\n")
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
    out.append(f"Shutdown, {len(stops)} rounds: 20 creatures running, most of them out, "
               "6 struck down by clicks (ending sequences under way), then the tray menu's "
               "Close (WM_COMMAND SC_CLOSE to the main window); ms from the request:\n")
    out.append("| until | min | median | max |")
    out.append("|---|---|---|---|")
    for key, label in (("hidden_ms", "every creature window hidden"),
                       ("main_gone_ms", "the main window destroyed"),
                       ("exit_ms", "**the process has ended**")):
        low, median, high, _ = spread(number(r, key) for r in stops)
        out.append(f"| {label} | {low} | {median} | {high} |")
    shown = ", ".join(r.get("visible", "?") for r in stops)
    out.append(f"\nCreatures shown at the request, by round: {shown} (of 20).\n")
    _, _, high, median = spread(number(r, "exit_ms") for r in stops)
    if median is not None:
        targets.append(("Shutdown < 300 ms (median; max in brackets)",
                        f"{median:.0f} ms ({high} ms)", median < 300))


def memory_section(rows, out, targets):
    memory = {r["run"]: r for r in rows if r["kind"] == "memory" and "run" in r}
    sizes = {r["file"]: number(r, "bytes") for r in rows if r["kind"] == "size"}
    out.append("Memory after the CPU minute (Scurrik with 20 creatures out), as the process "
               "reports it (GetProcessMemoryInfo through the probe, and a VirtualQueryEx walk "
               "of its committed private pages) and as Linux counts it (smaps_rollup):\n")
    out.append("| program | PrivateUsage KB | committed private KB | Linux private KB | Linux RSS KB |")
    out.append("|---|---|---|---|---|")
    for key, label in (("empty", "empty program"), ("floor", "floor"), ("herd", "**Scurrik**")):
        r = memory.get(key)
        if not r:
            continue
        out.append(f"| {label} | {number(r, 'private_usage', 0) / 1024:.0f} | "
                   f"{number(r, 'committed_private', 0) / 1024:.0f} | "
                   f"{number(r, 'private_kb', 0):.0f} | {number(r, 'rss_kb', 0):.0f} |")
    if "herd" in memory and "empty" in memory:
        h, e = memory["herd"], memory["empty"]
        d_usage = (number(h, "private_usage", 0) - number(e, "private_usage", 0)) / 1024
        d_commit = (number(h, "committed_private", 0) - number(e, "committed_private", 0)) / 1024
        d_linux = number(h, "private_kb", 0) - number(e, "private_kb", 0)
        out.append(f"| Scurrik − empty | {d_usage:+.0f} | {d_commit:+.0f} | {d_linux:+.0f} | |")
        targets.append(("Private bytes ≤ empty + 2 MB (PrivateUsage; committed private)",
                        f"{d_usage:+.0f} KB; {d_commit:+.0f} KB",
                        d_usage <= 2048 and d_commit <= 2048))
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
               "alone bracketing the others:\n")
    out.append("| neighbour | rounds/s | × alone | herd's CPU s in those 20 s (exe + wineserver + Xvfb) "
               "| herd's threads (nice/policy: count) |")
    out.append("|---|---|---|---|---|")
    alone = lambda *names: statistics.mean(number(runs[n], "rate") for n in names if n in runs)
    references = {"alone-1": None, "beside": ("alone-1", "alone-2"), "alone-2": None,
                  "beside-sched-idle": ("alone-2", "alone-3"), "alone-3": None}
    labels = {"alone-1": "alone", "alone-2": "alone", "alone-3": "alone",
              "beside": "beside Scurrik",
              "beside-sched-idle": "beside Scurrik started under `chrt --idle 0` (prototype)"}
    shares = {}
    for phase in ("alone-1", "beside", "alone-2", "beside-sched-idle", "alone-3"):
        r = runs.get(phase)
        if not r:
            continue
        share, cpu, threads = "–", "–", "–"
        if references[phase]:
            shares[phase] = number(r, "rate") / alone(*references[phase])
            share = f"{shares[phase] * 100:.0f} %"
            h = herds.get(phase, {})
            hz = number(h, "hz", 100.0)
            cpu = " + ".join(f"{number(h, k, 0) / hz:.1f}" for k in ("exe", "wineserver", "xvfb"))
            threads = r.get("threads", "–").replace(";", ", ")
        out.append(f"| {labels[phase]} | {number(r, 'rate'):.0f} | {share} | {cpu} | {threads} |")
    out.append(f"\nRLIMIT_NICE of the wineserver: {limits.get('max_nice', '?')}.\n")
    if "beside" in shares:
        targets.append(("Neighbour keeps ≥ 95 % beside Scurrik at Interval 1",
                        f"{shares['beside'] * 100:.0f} %", shares["beside"] >= 0.95))


def main():
    info = machine_lines(sys.argv[1])
    rows = parse(sys.argv[2])
    out = [f"Measured {info.get('date')} on {info.get('nproc')} CPUs ({info.get('cpu')}), "
           f"{info.get('wine')}, by `bench/run.sh`.\n"]
    targets = []
    cpu_section(rows, out, targets)
    startup_section(rows, out, targets)
    shutdown_section(rows, out, targets)
    memory_section(rows, out, targets)
    courtesy_section(rows, out, targets)
    out.append("| target | measured | |")
    out.append("|---|---|---|")
    for label, measured, met in targets:
        out.append(f"| {label} | {measured} | {verdict(met)} |")
    print("\n".join(out))


if __name__ == "__main__":
    main()
