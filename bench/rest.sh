#!/usr/bin/env bash
# What the herd costs while it rests: four sessions side by side over the
# same minute, each its own prefix and display: a running herd, a paused one
# (a rest like that of a locked session or a display that is off: the same
# wait), a hidden one, and the empty program. Then the time from the end of
# a rest (pause, hide, sleep) to the first move. Prints Markdown tables
# (also in build/bench-rest/results.md; the raw figures in raw.txt beside
# them). Takes about three minutes.
#
#   bench/rest.sh
#
# BENCH_SECONDS (default 60) sets the length of the CPU measurement,
# BENCH_ROUNDS (default 5) the rounds of wake timings.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${SCURRIK_BUILD:-$root/build}"
export SCURRIK_BUILD="$build"

"$root/tools/setup.sh"
if [[ -f "$build/build.ninja" ]] && ! grep -q 'BenchProbe' "$build/build.ninja"; then
  cmake "$build" >/dev/null
fi
"$root/tools/build.sh" >/dev/null

bin="$build/bin"
out="$build/bench-rest"
raw="$out/raw.txt"
cpu_seconds="${BENCH_SECONDS:-60}"
rounds="${BENCH_ROUNDS:-5}"
clock_ticks="$(getconf CLK_TCK)"
rm -rf "$out"
mkdir -p "$out"
: >"$raw"

source "$root/tools/wine-session.sh"

log() { echo "bench: $*" >&2; }
record() { echo "$*" >>"$raw"; }

declare -A session_prefix session_display session_xvfb
open_sessions=()

session_open() {
  local name="$1"
  wine_session_begin "$out/$name" "$bin/WineKeeper.exe"
  session_prefix[$name]="$WINEPREFIX"
  session_display[$name]="$DISPLAY"
  session_xvfb[$name]="$WINE_SESSION_XVFB"
  open_sessions+=("$name")
}

close_all() {
  local name
  for name in "${open_sessions[@]}"; do wine_session_end "$out/$name"; done
  wine_session_end
}
trap close_all EXIT
trap 'exit 130' INT TERM

probe() {
  local name="$1"
  shift
  env WINEPREFIX="${session_prefix[$name]}" DISPLAY="${session_display[$name]}" \
    WINEARCH=win32 WINEDEBUG=-all wine "$bin/BenchProbe.exe" "$@" 2>/dev/null </dev/null | tr -d '\r'
}

# env and wine exec into the program, so $! is the program's process.
start_in() {
  local name="$1"
  shift
  env WINEPREFIX="${session_prefix[$name]}" DISPLAY="${session_display[$name]}" \
    WINEARCH=win32 WINEDEBUG=-all wine "$@" >/dev/null 2>&1 </dev/null &
  echo $!
}

server_of() {
  local name="$1" p
  for p in $(pgrep -x 'wineserver(32|64)?' || true); do
    if tr '\0' '\n' 2>/dev/null </proc/"$p"/environ | grep -qxF "WINEPREFIX=${session_prefix[$name]}"; then
      echo "$p"
      return 0
    fi
  done
  return 1
}

cpu_ticks() {
  awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat" 2>/dev/null || echo 0
}

runs=(running paused hidden empty)
declare -A pid server
log "opening ${#runs[@]} sessions"
for name in "${runs[@]}"; do session_open "$name"; done
for name in running paused hidden; do
  probe "$name" herd-settings 20 500 >/dev/null
  sleep 1.1  # a seed of its own
  pid[$name]="$(start_in "$name" "$bin/Scurrik.exe")"
done
pid[empty]="$(start_in empty "$bin/Empty.exe")"
for name in "${runs[@]}"; do server[$name]="$(server_of "$name")"; done

log "waiting for the herds to hatch"
for name in running paused hidden; do probe "$name" wait-herd 20 45 >/dev/null || true; done
probe paused rest pause >/dev/null
probe hidden rest hide >/dev/null
sleep 5

declare -A e0 s0 x0
log "measuring for ${cpu_seconds}s"
for name in "${runs[@]}"; do
  e0[$name]="$(cpu_ticks "${pid[$name]}")"
  s0[$name]="$(cpu_ticks "${server[$name]}")"
  x0[$name]="$(cpu_ticks "${session_xvfb[$name]}")"
done
sleep "$cpu_seconds"
for name in "${runs[@]}"; do
  record "cpu run=$name exe=$(($(cpu_ticks "${pid[$name]}") - e0[$name]))" \
    "wineserver=$(($(cpu_ticks "${server[$name]}") - s0[$name]))" \
    "xvfb=$(($(cpu_ticks "${session_xvfb[$name]}") - x0[$name])) hz=$clock_ticks seconds=$cpu_seconds"
done

log "wake timings: $rounds rounds"
probe paused rest pause >/dev/null  # the paused herd goes on, and is timed
probe paused wake "$rounds" >>"$raw"

python3 - "$raw" <<'EOF' | tee "$out/results.md"
import re, statistics, sys

cpu, wake = {}, {}
for line in open(sys.argv[1]):
    fields = dict(f.split("=", 1) for f in line.split()[1:] if "=" in f)
    if line.startswith("cpu "):
        scale = 60.0 / (int(fields["hz"]) * int(fields["seconds"]))
        cpu[fields["run"]] = [int(fields[k]) * scale for k in ("exe", "wineserver", "xvfb")]
    elif line.startswith("wake "):
        wake.setdefault(fields["way"], []).append(float(fields["first_move_ms"]))

print("| Run | Program | wineserver | Xvfb | Together |")
print("|---|---:|---:|---:|---:|")
for run in ("running", "paused", "hidden", "empty"):
    if run in cpu:
        e, s, x = cpu[run]
        print(f"| {run} | {e:.2f} | {s:.2f} | {x:.2f} | {e + s + x:.2f} |")
print()
print("CPU seconds a minute.")
print()
print("| Return from | Rounds | Median ms | Slowest ms |")
print("|---|---:|---:|---:|")
for way in ("pause", "hide", "sleep"):
    times = wake.get(way, [])
    if times:
        print(f"| {way} | {len(times)} | {statistics.median(times):.0f} | {max(times):.0f} |")
print()
print("From the end of the rest to the first move of any creature; -1 is none within 10 s.")
EOF
