#!/usr/bin/env bash
# tools/run.sh as a user meets it:
# - it builds the program, its helpers and the demo, and no test;
# - on a display, a Ctrl+C (SIGINT to its process group) or SIGTERM ends
#   Scurrik through its orderly shutdown (the program's exit code 0), the
#   script waits for it and exits with 130 or 143, and nothing of its prefix
#   is left: no process, no window on the display; a second Ctrl+C ends at
#   once a program that does not end when asked; a second start hands over
#   and ends with 0; --hide and --pause toggle the running copy (the egg
#   out of sight and back) and end with 0, and with 1 when none runs; a
#   Ctrl+C while it sets up the prefix ends it too;
# - without a display, the demo leaves a screenshot, an animation of a few
#   hundred KB, a dozen frames and its log, in which, from the program's
#   windows at capture time, a creature is seen under the demo's window at
#   some frame and one at the bread at some look, none under the window is
#   drawn over it on the screen, the first frame comes before the first
#   hatching, a struck creature lies on its back over several frames, and
#   nothing of its session is left.
#
#   run-script-tests.sh BUILD     (CTest runs it; BUILD is the build tree)
#   run-script-tests.sh --on-display SIGNAL [SIGNAL] | early   (one case,
#       inside a session that tools/wine-exec opened)
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

# The prefix of run.sh's processes, alive or a zombie no longer.
prefix_processes() {
  grep -lzxF "WINEPREFIX=$1" /proc/[0-9]*/environ 2>/dev/null |
    sed 's|^/proc/\([0-9]*\)/environ$|\1|' | grep -vxF -e "$$" -e "${BASHPID:-$$}" || true
}

# The X windows that Wine made for the program's windows (it names them
# after the window texts: Scurrik, ScurrikEgg, Bread, Scurrik0 to 19).
program_windows() {
  xwininfo -root -tree 2>/dev/null | grep -cE '"(Scurrik[0-9]*|ScurrikEgg|Bread)"' || true
}

# The map state of the egg's X window (IsViewable, IsUnMapped).
egg_state() {
  xwininfo -name ScurrikEgg 2>/dev/null | sed -n 's/^ *Map State: //p'
}

# ---- one case on the session's display
if [[ "${1:-}" == --on-display ]]; then
  shift
  export XDG_DATA_HOME="$SCURRIK_RUN_TEST_HOME" SCURRIK_RUN_PREPARED=1
  prefix="$XDG_DATA_HOME/scurrik/wine"
  log="$XDG_DATA_HOME/run.log"
  # Job control gives the script a process group of its own, as a terminal
  # gives its foreground job: a Ctrl+C signals that whole group.
  set -m
  "$root/tools/run.sh" >"$log" 2>&1 &
  run=$!
  set +m
  if [[ "$1" == early ]]; then
    # A Ctrl+C while the prefix is being set up.
    for ((i = 0; i < 1200; ++i)); do
      grep -q 'setting up the Wine prefix' "$log" && break
      sleep 0.05
    done
    kill -INT -- -"$run"
    for ((i = 0; i < 600; ++i)); do
      kill -0 "$run" 2>/dev/null || break
      sleep 0.1
    done
    wait "$run"
    echo "status=$?"
    sed 's/^/run: /' "$log"
    echo "windows-after=$(program_windows)"
    left="$(prefix_processes "$prefix")"
    echo "left=$(for p in $left; do cat "/proc/$p/comm" 2>/dev/null; done | tr '\n' ' ')"
    timeout 60 "$root/tools/run.sh" --hide >/dev/null 2>&1
    echo "idle-hide-status=$?"
    WINEPREFIX="$prefix" timeout 20 wineserver -k >/dev/null 2>&1
    exit 0
  fi
  for ((i = 0; i < 1200; ++i)); do
    grep -q 'Scurrik runs on' "$log" && break
    kill -0 "$run" 2>/dev/null || break
    sleep 0.1
  done
  # The main window comes first, the egg, the bread and the creatures' a
  # moment later.
  for ((i = 0; i < 300; ++i)); do
    (($(program_windows) >= 23)) && break
    sleep 0.1
  done
  echo "windows-running=$(program_windows)"
  # A second start while it runs.
  SCURRIK_RUN_PREPARED=1 timeout 120 "$root/tools/run.sh" >"$log.second" 2>&1
  echo "second-status=$?"
  sed 's/^/second: /' "$log.second"
  # A keyboard shortcut's toggles, each passed on to the running copy, which
  # hides the egg with the herd and shows it again; the pause leaves it.
  for toggle in hide hide pause pause; do
    timeout 60 "$root/tools/run.sh" --$toggle >/dev/null 2>&1
    status=$?
    expect=IsViewable
    [[ "$toggle" == hide && "$(egg_state)" == IsViewable ]] && expect=IsUnMapped
    for ((i = 0; i < 100; ++i)); do
      [[ "$(egg_state)" == "$expect" ]] && break
      sleep 0.1
    done
    echo "toggle-$toggle=$status $(egg_state)"
  done
  if (($# == 1)); then
    kill -"$1" -- -"$run"
  else
    # A program that does not end when asked: it is stopped, so that only
    # the second signal can end it.
    for p in $(prefix_processes "$prefix"); do
      [[ "$(cat "/proc/$p/comm" 2>/dev/null)" == Scurrik.exe ]] && kill -STOP "$p"
    done
    kill -"$1" -- -"$run"
    for ((i = 0; i < 600; ++i)); do
      grep -q 'tray menu.s Close does' "$log" && break
      sleep 0.1
    done
    sleep 1
    kill -"$2" -- -"$run"
  fi
  # A liveness bound, far above the second or two that it takes.
  for ((i = 0; i < 600; ++i)); do
    kill -0 "$run" 2>/dev/null || break
    sleep 0.1
  done
  wait "$run"
  echo "status=$?"
  sed 's/^/run: /' "$log"
  echo "windows-after=$(program_windows)"
  left="$(prefix_processes "$prefix")"
  echo "left=$(for p in $left; do cat "/proc/$p/comm" 2>/dev/null; done | tr '\n' ' ')"
  WINEPREFIX="$prefix" timeout 20 wineserver -k >/dev/null 2>&1
  exit 0
fi

build="$(cd "$1" && pwd)"
launcher="$root/tools/wine-exec"
scratch="$build/run-script-tests"
rm -rf "$scratch"
mkdir -p "$scratch"
unset WINEPREFIX WINE_SESSION_PREFIX SCURRIK_SESSION SCURRIK_TEST_SECONDS SCURRIK_SESSION_DIR
export SCURRIK_BUILD="$build" SCURRIK_SESSIONS="$scratch/sessions"

source "$(dirname "${BASH_SOURCE[0]}")/check.sh"
has() { grep -qE -- "$2" "$1" || { echo "    no line matching '$2' in $1:"; sed 's/^/    | /' "$1"; return 1; }; }

# ---- what it builds: the program, its helpers and the demo, none of the
# tests (every command that building its targets from nothing would run).
read -r -a targets <<<"$("$root/tools/run.sh" --targets)"
ninja -C "$build" -t commands "${targets[@]}" >"$scratch/run-commands" 2>&1
for exe in Scurrik ScurrikRemote WineKeeper ScurrikDemo; do
  check "run.sh builds $exe.exe" grep -qE -- "-o bin/$exe\.exe( |\$)" "$scratch/run-commands"
done
check "... and neither a test, a benchmark nor the test framework" \
  test -z "$(grep -iE 'googletest|gtest|/tests/|/bench/|_tests\.exe' "$scratch/run-commands")"

# ---- on a display: each case in a session of its own, with run.sh's prefix
# (under XDG_DATA_HOME) made from the template, as a first run would boot it.
for case in "INT" "TERM" "INT INT"; do
  name="${case// /-}"
  home="$scratch/home-$name"
  mkdir -p "$home/scurrik"
  cp -a "$build/wine-template" "$home/scurrik/wine"
  result="$scratch/display-$name.log"
  # shellcheck disable=SC2086
  SCURRIK_RUN_TEST_HOME="$home" SCURRIK_TEST_SECONDS=240 "$launcher" bash "$0" --on-display $case \
    >"$result" 2>&1
  first="${case%% *}"
  expected=130
  [[ "$first" == TERM ]] && expected=143
  label="SIG$first"
  [[ "$case" == "INT INT" ]] && label="a second Ctrl+C to a program that hangs"
  check "run.sh on a display says how to end Scurrik ($label)" has "$result" 'Ctrl\+C here'
  check "... its windows are on the display" has "$result" 'windows-running=([1-9][0-9])'
  check "... a second start hands over and ends with 0" has "$result" '^second-status=0$'
  check "... and says so" has "$result" '^second: run: Scurrik already runs'
  check "... --hide hides the running copy's herd and ends with 0" has "$result" '^toggle-hide=0 IsUnMapped$'
  check "... and brings it back" has "$result" '^toggle-hide=0 IsViewable$'
  check "... --pause is passed on too" test "$(grep -c '^toggle-pause=0 IsViewable$' "$result")" = 2
  check "... $label ends run.sh with $expected" has "$result" "^status=$expected\$"
  if [[ "$case" == "INT INT" ]]; then
    check "... and ends at once a Scurrik that does not end when asked" has "$result" \
      '^run: run: ending Scurrik at once$'
  else
    check "... through the orderly shutdown (Scurrik's exit code 0)" has "$result" \
      '^run: run: Scurrik ended with exit code 0, [0-9]+ ms after it was asked'
  fi
  check "... no window of Scurrik is left on the display" has "$result" '^windows-after=0$'
  check "... nor any process of its prefix, its wineserver included" has "$result" '^left=$'
done

# A Ctrl+C while the prefix is set up stops the script before the program
# starts (or, on a machine quick enough to have started it, ends it in order).
home="$scratch/home-early"
mkdir -p "$home/scurrik"
cp -a "$build/wine-template" "$home/scurrik/wine"
result="$scratch/display-early.log"
SCURRIK_RUN_TEST_HOME="$home" SCURRIK_TEST_SECONDS=240 "$launcher" bash "$0" --on-display early \
  >"$result" 2>&1
check "a Ctrl+C while run.sh sets up ends it with 130" has "$result" '^status=130$'
check "... before Scurrik starts, or through its orderly shutdown" has "$result" \
  '^run: run: (stopped before Scurrik started|Scurrik ended with exit code 0, )'
check "... and leaves no window of Scurrik" has "$result" '^windows-after=0$'
check "... nor any process of its prefix" has "$result" '^left=$'
check "... and then --hide finds no copy to tell and ends with 1" has "$result" '^idle-hide-status=1$'

# ---- without a display: the demo
out="$scratch/demo"
env -u DISPLAY SCURRIK_RUN_PREPARED=1 SCURRIK_RUN_OUT="$out" timeout 300 "$root/tools/run.sh" \
  >"$scratch/demo.log" 2>&1
status=$?
check "the demo ends with 0" test "$status" -eq 0
check "... leaves a screenshot" test -s "$out/desktop.png"
frames=$(identify "$out/desktop.gif" 2>/dev/null | wc -l)
check "... and an animation of many frames ($frames)" test "$frames" -ge 60
check "... its first frame comes before the first hatching, even before the egg" \
  test "$(grep -m1 '^frame-' "$out/demo.log" | grep -c ': the egg has not shown yet$')" -eq 1
check "... a struck creature lies on its back over several frames" has "$out/demo.log" \
  '^on its back at [0-9.]+s: ([3-9]|[1-9][0-9]+) frames$'
check "... a creature is under the demo's window at a frame" has "$out/demo.log" '^frame-[0-9]+\.png .*under=[1-9]'
# At any of the demo's looks (ten a second), not only at a frame's: whether
# one walks onto the bread is a matter of its way, which the frames sample
# too thinly on a busy machine.
check "... one is at the bread at a look" has "$out/demo.log" '^looks: .* bread=[1-9]'
check "... none under the window is drawn over it on the screen" has "$out/demo.log" \
  '^looks: [1-9][0-9]*; .* drawn=0 '
check "... the animation is a few hundred KB at most ($(stat -c %s "$out/desktop.gif" 2>/dev/null) bytes)" \
  test "$(stat -c %s "$out/desktop.gif" 2>/dev/null || echo 0)" -le 600000
check "... and a dozen of its frames are pictures of their own" \
  test "$(find "$out/sequence" -name '*.png' 2>/dev/null | wc -l)" -eq 12
check "... the demo struck a creature" has "$out/demo.log" '^event .*struck creature'
check "... and nothing of its session is left" test -z "$(prefix_processes "$out/session/prefix")"
check "... nor its folder" test ! -e "$out/session"

rm -rf "$scratch"
echo "$passed passed, $failed failed"
((failed == 0))
