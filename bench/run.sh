#!/usr/bin/env bash
# The benchmark suite: what a running herd costs the machine, each figure
# measured in the same run beside a baseline that does the least the job
# needs. Installs what is missing, builds, runs every benchmark and prints
# the results as Markdown tables (also in build/bench/results.md; the raw
# figures in build/bench/raw.txt). Takes about ten minutes.
#
#   bench/run.sh
#
# BENCH_SECONDS (default 60) sets the length of the CPU measurement,
# BENCH_ROUNDS (default 9) the start-up and shutdown repetitions,
# BENCH_CORE (default: the last core) the core of the idle-courtesy runs,
# BENCH_ONLY=cpu runs only the CPU and memory measurements (about three
# minutes) and reports them; BENCH_ONLY=flood only the flood of stray
# messages (about a minute and a half).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${SCURRIK_BUILD:-$root/build}"
export SCURRIK_BUILD="$build"

"$root/tools/setup.sh"
# A build directory configured before the benchmarks existed learns of them.
if [[ -f "$build/build.ninja" ]] && ! grep -q 'BenchProbe' "$build/build.ninja"; then
  cmake "$build" >/dev/null
fi
"$root/tools/build.sh" >/dev/null

bin="$build/bin"
out="$build/bench"
raw="$out/raw.txt"
cpu_seconds="${BENCH_SECONDS:-60}"
rounds="${BENCH_ROUNDS:-9}"
core="${BENCH_CORE:-$(python3 -c 'import os; print(max(os.sched_getaffinity(0)))')}"
clock_ticks="$(getconf CLK_TCK)"
rm -rf "$out"
mkdir -p "$out"
: >"$raw"

source "$root/tools/wine-session.sh"

log() { echo "bench: $*" >&2; }
record() { echo "$*" >>"$raw"; }

# ---- sessions: each a private X display and a fresh Wine prefix of its own

declare -A session_prefix session_display session_xvfb session_keeper
open_sessions=()

session_open() {
  local name="$1"
  wine_session_begin "$out/$name" "$bin/WineKeeper.exe"
  session_prefix[$name]="$WINEPREFIX"
  session_display[$name]="$DISPLAY"
  session_xvfb[$name]="$WINE_SESSION_XVFB"
  session_keeper[$name]="$WINE_SESSION_KEEPER_PID"
  open_sessions+=("$name")
}

session_close() {
  local name="$1"
  [[ -n "${session_prefix[$name]:-}" ]] || return 0
  wine_session_end "$out/$name"
  unset "session_prefix[$name]"
}

# Also a session cut short while it opened: wine_session_end without a
# folder ends the session begun last.
close_all() {
  local name
  for name in "${open_sessions[@]}"; do session_close "$name"; done
  wine_session_end
}
trap close_all EXIT
trap 'exit 130' INT TERM

# Runs a command inside a session (its prefix and display).
in_session() {
  local name="$1"
  shift
  env WINEPREFIX="${session_prefix[$name]}" DISPLAY="${session_display[$name]}" \
    WINEARCH=win32 WINEDEBUG=-all "$@"
}

probe() {
  local name="$1"
  shift
  in_session "$name" wine "$bin/BenchProbe.exe" "$@" 2>/dev/null </dev/null | tr -d '\r'
}

# Starts a program of the session in the background and prints its Linux
# pid: env and wine exec into the program, so $! is the program's process.
start_in() {
  local name="$1"
  shift
  env WINEPREFIX="${session_prefix[$name]}" DISPLAY="${session_display[$name]}" \
    WINEARCH=win32 WINEDEBUG=-all "$@" >/dev/null 2>&1 </dev/null &
  echo $!
}

# The wineserver of a session's prefix.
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

# The Linux processes of a session whose command name is given (explorer.exe).
processes_of() {
  local name="$1" comm="$2" p
  for p in $(pgrep -x "$comm" || true); do
    if tr '\0' '\n' 2>/dev/null </proc/"$p"/environ | grep -qxF "WINEPREFIX=${session_prefix[$name]}"; then
      echo "$p"
    fi
  done
}

# utime + stime of a process (all its threads), in clock ticks.
cpu_ticks() {
  awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat" 2>/dev/null || echo 0
}

now() { date +%s.%N; }

# ---- machine

{
  echo "date: $(date -u +%Y-%m-%d)"
  echo "nproc: $(nproc)"
  echo "cpu: $(lscpu | sed -n 's/^Model name:[[:space:]]*//p' | head -1)"
  echo "wine: $(wine --version)"
  echo "cpu_seconds: $cpu_seconds"
  echo "core: $core"
} >"$out/machine.txt"
for f in Scurrik.exe Empty.exe Floor.exe; do
  record "size file=$f bytes=$(stat -c %s "$bin/$f")"
done

# ---- 6. A flood of stray messages from another program (the stress suite's
# mix, never a close) at 2000 a second for 20 s, then the tray menu's Close,
# with twenty creatures at Interval 1 and at 500, beside the same herds
# without a flood; all at the same time, each in its own session. The Close
# is timed with the program itself; the counts come from the same herds run
# by the program with a watch on its main thread (ScurrikWatched.exe, whose
# hooks cost the main thread a call to the server per message), which writes
# per second the posted messages it handled, the longest time one had waited
# in its queue and the window moves it served.
flood_bench() {
  local runs=(flood-1 flood-500 watch-flood-1 watch-flood-500 watch-quiet-1 watch-quiet-500)
  local name pids=() i exe
  declare -A flood_interval=([flood-1]=1 [flood-500]=500 [watch-flood-1]=1 [watch-flood-500]=500
    [watch-quiet-1]=1 [watch-quiet-500]=500)
  declare -A flood_rate=([flood-1]=2000 [flood-500]=2000 [watch-flood-1]=2000
    [watch-flood-500]=2000 [watch-quiet-1]=0 [watch-quiet-500]=0)
  declare -A flood_pid
  log "flood: opening ${#runs[@]} sessions"
  for name in "${runs[@]}"; do
    session_open "$name"
    probe "$name" herd-settings 20 "${flood_interval[$name]}" >/dev/null
  done
  for name in "${runs[@]}"; do
    exe=Scurrik.exe
    [[ "$name" == watch-* ]] && exe=ScurrikWatched.exe
    flood_pid[$name]="$(start_in "$name" env SCURRIK_WATCH="$(in_session "$name" winepath -w \
      "$out/$name.watch" 2>/dev/null | tr -d '\r')" wine "$bin/$exe")"
  done
  for name in "${runs[@]}"; do probe "$name" wait-herd 20 45 >/dev/null & pids+=($!); done
  wait "${pids[@]}" || true
  log "flood: 20 s of stray messages, then the Close"
  pids=()
  for name in "${runs[@]}"; do
    probe "$name" flood "${flood_rate[$name]}" 20 >"$out/$name.flood" & pids+=($!)
  done
  wait "${pids[@]}" || true
  for name in "${runs[@]}"; do
    # The watched program writes its watch as it ends.
    for ((i = 0; i < 100; ++i)); do
      [[ -d /proc/${flood_pid[$name]} ]] || break
      sleep 0.2
    done
    local watch=""
    [[ -f "$out/$name.watch" ]] && watch="$(python3 "$root/bench/report.py" --watch "$out/$name.watch")"
    record "$(cat "$out/$name.flood") run=$name interval=${flood_interval[$name]} $watch"
    session_close "$name"
  done
}
if [[ "${BENCH_ONLY:-}" == flood ]]; then
  flood_bench
  python3 "$root/bench/report.py" "$out/machine.txt" "$raw" | tee "$out/results.md"
  exit 0
fi

# ---- 1. CPU: every herd and every floor at the same time, each in its own
# prefix and on its own display, so that all of them see the same machine
# during the same minute.

# name: program and arguments (herds: count and interval in the settings)
# Three herds of the default kind: each hatches with its own seed (the time
# in seconds at its start) and its own egg, and their spread shows how much
# of a difference is the herd's luck.
# The runs whose names end in -x2 have their prefix at 200 % (LogPixels 192):
# windows of 50x50, steps twice as long, the sprites drawn by whole pixels.
cpu_runs=(floor floor-workers floor-bottom floor-probe floor-cluster-top floor-cluster
  floor-50 floor-10 herd herd-b herd-c herd-50 herd-10 empty floor-x2 herd-x2 herd-x2-b
  floor-layered floor-layered-50 floor-layered-x2 floor-x2-50 herd-x2-50)
declare -A cpu_command=(
  [floor]="Floor.exe 20 500 owner"
  [floor-workers]="Floor.exe 20 500 workers"
  [floor-bottom]="Floor.exe 20 500 workers+bottom"
  [floor-probe]="Floor.exe 20 500 workers+bottom+probe"
  [floor-cluster-top]="Floor.exe 20 500 workers+probe+cluster"
  [floor-cluster]="Floor.exe 20 500 workers+bottom+probe+cluster"
  [floor-50]="Floor.exe 20 50 owner"
  [floor-10]="Floor.exe 10 500 owner"
  [herd]="Scurrik.exe 20 500"
  [herd-b]="Scurrik.exe 20 500"
  [herd-c]="Scurrik.exe 20 500"
  [herd-50]="Scurrik.exe 20 50"
  [herd-10]="Scurrik.exe 10 500"
  [empty]="Empty.exe"
  [floor-x2]="Floor.exe 20 500 owner"
  [herd-x2]="Scurrik.exe 20 500"
  [herd-x2-b]="Scurrik.exe 20 500"
  [floor-layered]="Floor.exe 20 500 layered"
  [floor-layered-50]="Floor.exe 20 50 layered"
  [floor-layered-x2]="Floor.exe 20 500 layered"
  [floor-x2-50]="Floor.exe 20 50 owner"
  [herd-x2-50]="Scurrik.exe 20 50"
)
herd_runs=(herd herd-b herd-c herd-50 herd-10 herd-x2 herd-x2-b herd-x2-50)
declare -A cpu_pid cpu_server

log "CPU: opening ${#cpu_runs[@]} sessions"
for name in "${cpu_runs[@]}"; do session_open "$name"; done
# A process reads the scale when it starts.
for name in "${cpu_runs[@]}"; do
  if [[ "$name" == *-x2* ]]; then
    in_session "$name" wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD \
      /d 192 /f >/dev/null 2>&1 </dev/null
  fi
done
for name in "${cpu_runs[@]}"; do
  read -r exe a b c <<<"${cpu_command[$name]}"
  if [[ "$exe" == Scurrik.exe ]]; then probe "$name" herd-settings "$a" "$b" >/dev/null; fi
done
for name in "${cpu_runs[@]}"; do
  read -r exe a b c <<<"${cpu_command[$name]}"
  if [[ "$exe" == Scurrik.exe ]]; then
    sleep 1.1  # a seed of its own
    cpu_pid[$name]="$(start_in "$name" wine "$bin/Scurrik.exe")"
  else
    # shellcheck disable=SC2086
    cpu_pid[$name]="$(start_in "$name" wine "$bin/$exe" $a $b $c)"
  fi
done
for name in "${cpu_runs[@]}"; do cpu_server[$name]="$(server_of "$name")"; done

# Every creature hatches with one chance in 16 a tick: wait until the whole
# herd is out (or 45 s have passed) before the minute starts.
log "CPU: waiting for the herds to hatch"
waits=()
for name in "${herd_runs[@]}"; do
  read -r exe count interval <<<"${cpu_command[$name]}"
  probe "$name" wait-herd "$count" 45 >"$out/$name.wait" &
  waits+=($!)
done
wait "${waits[@]}" || true
sleep 2

declare -A t0_exe t0_server t0_xvfb t0_main visible0
for name in "${herd_runs[@]}"; do
  visible0[$name]="$(probe "$name" visible | sed -n 's/.*visible=\([0-9]*\).*/\1/p')"
done
log "CPU: measuring for ${cpu_seconds}s"
start="$(now)"
for name in "${cpu_runs[@]}"; do
  t0_exe[$name]="$(cpu_ticks "${cpu_pid[$name]}")"
  t0_server[$name]="$(cpu_ticks "${cpu_server[$name]}")"
  t0_xvfb[$name]="$(cpu_ticks "${session_xvfb[$name]}")"
  # The process's first thread is the program's main thread under Wine.
  t0_main[$name]="$(cpu_ticks "${cpu_pid[$name]}/task/${cpu_pid[$name]}")"
done
sleep "$cpu_seconds"
for name in "${cpu_runs[@]}"; do
  exe_ticks=$(($(cpu_ticks "${cpu_pid[$name]}") - t0_exe[$name]))
  server_ticks=$(($(cpu_ticks "${cpu_server[$name]}") - t0_server[$name]))
  xvfb_ticks=$(($(cpu_ticks "${session_xvfb[$name]}") - t0_xvfb[$name]))
  main_ticks=$(($(cpu_ticks "${cpu_pid[$name]}/task/${cpu_pid[$name]}") - t0_main[$name]))
  wall="$(awk -v a="$start" -v b="$(now)" 'BEGIN { printf "%.2f", b - a }')"
  alive=1
  [[ -d "/proc/${cpu_pid[$name]}" ]] || alive=0
  visible_end=""
  if [[ "$name" == herd* ]]; then
    visible_end="$(probe "$name" visible | sed -n 's/.*visible=\([0-9]*\).*/\1/p')"
  fi
  record "cpu run=$name exe=$exe_ticks main=$main_ticks wineserver=$server_ticks xvfb=$xvfb_ticks" \
    "hz=$clock_ticks wall=$wall alive=$alive visible_start=${visible0[$name]:-} visible_end=$visible_end"
done

# ---- 4. Memory, after that minute: the program's own view through the
# probe, and the Linux view of the same process.
log "memory"
linux_memory() {
  local pid="$1"
  awk '/^(Rss|Private_Clean|Private_Dirty|Anonymous):/ { v[$1] = $2 }
       END { printf "rss_kb=%d private_kb=%d anonymous_kb=%d", v["Rss:"],
             v["Private_Clean:"] + v["Private_Dirty:"], v["Anonymous:"] }' \
    "/proc/$pid/smaps_rollup" 2>/dev/null || true
}
for pair in herd:Scurrik empty:BenchEmpty floor:BenchFloor herd-x2:Scurrik; do
  name="${pair%%:*}"
  class="${pair#*:}"
  record "$(probe "$name" memory "$class") run=$name $(linux_memory "${cpu_pid[$name]}")"
done
for name in "${cpu_runs[@]}"; do session_close "$name"; done

if [[ "${BENCH_ONLY:-}" == cpu ]]; then
  python3 "$root/bench/report.py" "$out/machine.txt" "$raw" | tee "$out/results.md"
  exit 0
fi

# ---- 2b. What one move costs in calls: Wine's relay trace of the calls
# that the program (or the floor) makes itself, and of the messages its
# window procedures receive, counted over 20 s once the herd is out. The
# trace slows both programs down; only the counts are used.
log "window calls per move"
relay_functions="user32.SetWindowPos;user32.InvalidateRect;user32.WindowFromPoint"
relay_functions+=";user32.GetWindowRect;user32.GetWindow;user32.IsWindowVisible;user32.GetParent"
relay_functions+=";user32.BeginPaint;user32.EndPaint;user32.GetClientRect;user32.FillRect"
relay_functions+=";user32.DrawIcon;user32.SetClassLongA;user32.GetMessageA;user32.DispatchMessageA"
relay_functions+=";user32.TranslateMessage;user32.GetDesktopWindow;user32.GetCursorPos"
relay_functions+=";kernel32.WaitForMultipleObjects;kernel32.WaitForSingleObject;kernel32.GetTickCount"
declare -A calls_exe=([calls-herd]=Scurrik.exe [calls-floor]=Floor.exe)
for name in calls-herd calls-floor; do
  session_open "$name"
  in_session "$name" wine reg add 'HKCU\Software\Wine\Debug' /v RelayInclude /t REG_SZ \
    /d "$relay_functions" /f >/dev/null 2>&1 </dev/null
  in_session "$name" wine reg add 'HKCU\Software\Wine\Debug' /v RelayFromInclude /t REG_SZ \
    /d "${calls_exe[$name]}" /f >/dev/null 2>&1 </dev/null
done
probe calls-herd herd-settings 20 500 >/dev/null
in_session calls-herd env WINEDEBUG=+relay wine "$bin/Scurrik.exe" \
  >/dev/null 2>"$out/calls-herd.log" </dev/null &
in_session calls-floor env WINEDEBUG=+relay wine "$bin/Floor.exe" 20 500 owner \
  >/dev/null 2>"$out/calls-floor.log" </dev/null &
probe calls-herd wait-herd 20 45 >/dev/null || true
calls_seconds=20
declare -A calls_from
for name in calls-herd calls-floor; do calls_from[$name]="$(wc -l <"$out/$name.log")"; done
sleep "$calls_seconds"
for name in calls-herd calls-floor; do
  to="$(wc -l <"$out/$name.log")"
  sed -n "$((calls_from[$name] + 1)),${to}p" "$out/$name.log" |
    grep -oE 'Call ([A-Za-z0-9_]+\.[A-Za-z0-9_]+\(|window proc [^ ]+ \(hwnd=[^,]+,msg=[A-Za-z0-9_]+)' |
    sed -E 's/^Call //; s/\($//; s/^window proc [^ ]+ \(hwnd=[^,]+,msg=/message /' |
    sort | uniq -c |
    while read -r count what; do
      record "calls run=${name#calls-} seconds=$calls_seconds count=$count what=${what// /:}"
    done
  rm -f "$out/$name.log"
done
visible_calls="$(probe calls-herd visible | sed -n 's/.*visible=\([0-9]*\).*/\1/p')"
record "callsherd visible=$visible_calls"
for name in calls-herd calls-floor; do session_close "$name"; done

# ---- 5. Idle courtesy: a CPU-bound neighbour pinned to one core, alone and
# beside a herd at Interval 1 on the same core (the program, its wineserver,
# the X server and explorer all pinned there). The alone runs bracket the
# runs beside the herd.
log "idle courtesy on core $core"
session_open courtesy
for p in "${session_xvfb[courtesy]}" "$(server_of courtesy)" \
  $(processes_of courtesy explorer.exe) "${session_keeper[courtesy]}" \
  $(processes_of courtesy WineKeeper.exe); do
  taskset -a -p -c "$core" "$p" >/dev/null 2>&1 || true
done
probe courtesy herd-settings 20 1 >/dev/null
neighbour_seconds=20

neighbour() {
  local phase="$1" extra="${2:-}"
  record "neighbour phase=$phase $(taskset -c "$core" python3 "$root/bench/neighbour.py" "$neighbour_seconds") $extra"
}

# Threads of a process: count, niceness and scheduling policy of each.
thread_priorities() {
  local pid="$1" t stats=""
  for t in /proc/"$pid"/task/*; do
    stats+="$(awk '{ sub(/^.*\) /, ""); printf "%s/%s,", $17, $39 }' "$t/stat" 2>/dev/null)"
  done
  echo "$stats" | tr ',' '\n' | sed '/^$/d' | sort | uniq -c |
    awk '{ printf "%s%s:%s", (NR > 1 ? ";" : ""), $2, $1 }'
}

# One herd beside the neighbour; $1 names the run, the rest prefixes the
# program's command line (chrt for the prototype).
beside_herd() {
  local phase="$1"
  shift
  local pid server
  pid="$(start_in courtesy taskset -c "$core" "$@" wine "$bin/Scurrik.exe")"
  probe courtesy wait-herd 15 20 >/dev/null || true
  server="$(server_of courtesy)"
  local e0 s0 x0
  e0="$(cpu_ticks "$pid")" s0="$(cpu_ticks "$server")" x0="$(cpu_ticks "${session_xvfb[courtesy]}")"
  neighbour "$phase" "threads=$(thread_priorities "$pid")"
  record "herdbeside phase=$phase exe=$(($(cpu_ticks "$pid") - e0))" \
    "wineserver=$(($(cpu_ticks "$server") - s0))" \
    "xvfb=$(($(cpu_ticks "${session_xvfb[courtesy]}") - x0)) hz=$clock_ticks seconds=$neighbour_seconds"
  probe courtesy close >/dev/null || true
}

# A wineserver that applied thread priorities as niceness would need leave
# to raise them again (RLIMIT_NICE): what this one has.
record "limits max_nice=$(awk '/Max nice priority/ { print $4 }' "/proc/$(server_of courtesy)/limits")"
neighbour alone-1
beside_herd beside
neighbour alone-2
# The same herd started under Linux's idle scheduling class: what idle
# priority would give if Wine mapped it.
beside_herd beside-sched-idle chrt --idle 0
neighbour alone-3
session_close courtesy

flood_bench

# ---- 3. Start-up and shutdown, in a prefix of their own.
log "start-up: $rounds rounds after one warm-up"
session_open timing
probe timing startup "$rounds" | sed 's/^/startup /' >>"$raw"
# Where start-up's time goes: its calls, step by step, and two variants.
for ((i = 0; i < 5; ++i)); do
  for variant in program sprites-last class-icons plain-windows; do
    in_session timing wine "$bin/StartupSteps.exe" "$variant" 2>/dev/null </dev/null |
      tr -d '\r' >>"$raw"
  done
done
log "shutdown: $rounds rounds at Interval 500, 5 at Interval 50"
probe timing shutdown "$rounds" 6 500 >>"$raw"
probe timing shutdown 5 6 50 >>"$raw"
session_close timing

python3 "$root/bench/report.py" "$out/machine.txt" "$raw" | tee "$out/results.md"
