#!/usr/bin/env bash
# Runs the stress suite against the real Scurrik.exe under Wine, on a private
# virtual display in a fresh Wine prefix, and keeps its output in
# build/stress/stress.log.
#
#   tools/stress.sh          the short form, as tools/test.sh runs it
#   tools/stress.sh --long   the long form: a twenty-minute soak and many more
#                            rounds of everything else (about 35 minutes)
#
# Further arguments go to the test program (for example --gtest_filter=Soak.*);
# SCURRIK_STRESS_SECONDS sets the length of the soak in seconds.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${SCURRIK_BUILD:-$root/build}"
export SCURRIK_BUILD="$build"

if [[ "${1:-}" == "--long" ]]; then
  export SCURRIK_STRESS=long
  shift
fi

"$root/tools/setup.sh"
"$root/tools/build.sh" >/dev/null

source "$root/tools/wine-session.sh"
out="$build/stress"
mkdir -p "$out"
session="$out/session-$$"
trap 'wine_session_end; rm -rf "$session"' EXIT
wine_session_begin "$session" "$build/bin/WineKeeper.exe"

# Resident memory of the prefix's wineserver and of the display server, which
# hold the windows, handles and pixmaps of every process of the session.
memory() {
  local server=""
  local p
  for p in $(pgrep -u "$(id -u)" wineserver || true); do
    if tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX"; then
      server="$p"
    fi
  done
  local rss
  rss() { awk '/^VmRSS/ { printf "%.1f MiB", $2 / 1024 }' "/proc/$1/status" 2>/dev/null || echo "?"; }
  echo "wineserver ${server:+$(rss "$server")}, Xvfb $(rss "$WINE_SESSION_XVFB")"
}

log="$out/stress.log"
{
  echo "Stress suite, ${SCURRIK_STRESS:-short} form, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores"
  echo "Before: $(memory)"
} | tee "$log"
status=0
(cd "$build/bin" && "$root/tools/wine-exec" stress_tests.exe --gtest_color=no "$@") 2>&1 |
  tee -a "$log" || status=$?
echo "After: $(memory)" | tee -a "$log"
exit "$status"
