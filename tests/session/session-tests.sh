#!/usr/bin/env bash
# The test sessions end whatever ends their run, and end only what they
# started:
# - a program that outlives its bound, a launcher ended by SIGTERM, by
#   SIGKILL or by a Ctrl+C, a launcher that CTest kills at its time-out, and
#   launchers under a CTest that gets a Ctrl+C leave no process of their
#   session behind (no wineserver, X server, window manager, keeper or
#   explorer) and no session folder;
# - a user's WINEPREFIX in the environment is neither used nor stopped;
# - the prefix template is made again when its registry file changes, and
#   only then;
# - the user's prefix of tools/run.sh, also one made by an older run, is set
#   to managed mode on a display with a window manager and to unmanaged mode
#   on one without;
# - a session's prefix has the display scale of SCURRIK_LOGPIXELS, and a
#   value that is no dpi opens no session.
# - a session's prefix has the font replacements of the registry file, and
#   none with SCURRIK_FONT_REPLACEMENTS=none; another value opens no
#   session.
#
#   session-tests.sh BUILD     (CTest runs it; BUILD is the build tree)
set -uo pipefail
build="$(cd "$1" && pwd)"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
launcher="$root/tools/wine-exec"
# A program that never ends by itself: the keeper waits for messages.
hang="$build/bin/WineKeeper.exe"
scratch="$build/session-tests"
sessions="$scratch/sessions"
rm -rf "$scratch"
mkdir -p "$sessions"
unset WINEPREFIX WINE_SESSION_PREFIX SCURRIK_SESSION SCURRIK_TEST_SECONDS SCURRIK_SESSION_DIR \
  SCURRIK_LOGPIXELS SCURRIK_SCREEN SCURRIK_FONT_REPLACEMENTS
export SCURRIK_BUILD="$build" SCURRIK_SESSIONS="$sessions"

source "$(dirname "${BASH_SOURCE[0]}")/check.sh"

# Processes of the sessions under $sessions, their watchdogs included.
leftovers() {
  {
    grep -lzE "^(SCURRIK_SESSION_DIR|WINEPREFIX)=$sessions/" /proc/[0-9]*/environ 2>/dev/null |
      sed 's|^/proc/\([0-9]*\)/environ$|\1|'
    pgrep -f "wine-session-watch .*$sessions/" || true
  } | grep -vxF -e "$$" -e "$BASHPID" | sort -u
}

describe() {
  local p
  for p in "$@"; do echo "    left: $p $(tr '\0' ' ' <"/proc/$p/cmdline" 2>/dev/null)"; done
}

# Nothing of any session is left within SECONDS, and no session folder.
nothing_left() {
  local seconds="${1:-30}" i left
  for ((i = 0; i < seconds * 10; ++i)); do
    left="$(leftovers)"
    if [[ -z "$left" && -z "$(ls -A "$sessions")" ]]; then return 0; fi
    sleep 0.1
  done
  # shellcheck disable=SC2086
  describe $left
  echo "    folders: $(ls -A "$sessions")"
  return 1
}

# Waits until a launcher's session is up: its explorer runs.
session_up() {
  local i p
  for ((i = 0; i < 600; ++i)); do
    for p in $(grep -lzE "^WINEPREFIX=$sessions/" /proc/[0-9]*/environ 2>/dev/null |
      sed 's|^/proc/\([0-9]*\)/environ$|\1|'); do
      if [[ "$(cat "/proc/$p/comm" 2>/dev/null)" == explorer.exe ]]; then return 0; fi
    done
    sleep 0.1
  done
  return 1
}

status_is() { [[ "$1" == "$2" ]] || { echo "    exit status $1, not $2"; return 1; }; }

# ---- the bound
start=$SECONDS
SCURRIK_TEST_SECONDS=3 "$launcher" "$hang" >"$scratch/bound.log" 2>&1
status=$?
check "a program past its bound ends with 124" status_is "$status" 124
check "... and says so" grep -q "did not end within 3s" "$scratch/bound.log"
check "... within a few seconds of the bound" test $((SECONDS - start)) -lt 40
check "... and leaves nothing of its session" nothing_left

# ---- signals to the launcher
for signal in TERM KILL; do
  "$launcher" "$hang" >/dev/null 2>&1 &
  pid=$!
  check "a launcher's session comes up ($signal)" session_up
  kill -"$signal" "$pid"
  wait "$pid"
  status=$?
  expected=$((128 + $(kill -l "$signal")))
  check "the launcher's exit status tells SIG$signal" status_is "$status" "$expected"
  check "a launcher ended by SIG$signal leaves nothing of its session" nothing_left
done

# A Ctrl+C in a terminal signals the whole foreground process group. With job
# control on, the launcher gets a process group of its own and, unlike a
# background command of a script, does not ignore SIGINT.
set -m
"$launcher" "$hang" >/dev/null 2>&1 &
pid=$!
set +m
check "a launcher's session comes up (Ctrl+C)" session_up
kill -INT -- -"$pid"
wait "$pid"
status=$?
check "the launcher's exit status tells SIGINT" status_is "$status" 130
check "a Ctrl+C to the launcher's process group leaves nothing of its session" nothing_left

# ---- CTest's time-out: CTest kills the launcher and every process under it
# with SIGKILL, and the session's watchdog does the rest.
mkdir -p "$scratch/ctest"
cat >"$scratch/ctest/CTestTestfile.cmake" <<EOF2
add_test(hang "$launcher" "$hang")
set_tests_properties(hang PROPERTIES TIMEOUT 8)
EOF2
(cd "$scratch/ctest" && ctest --no-tests=error >"$scratch/ctest.log" 2>&1)
status=$?
check "CTest fails a launcher past its time-out" test "$status" -ne 0
check "... by its time-out" grep -q "Timeout" "$scratch/ctest.log"
check "... and nothing of the session is left" nothing_left

# A Ctrl+C while CTest runs launchers reaches CTest and every launcher.
cat >"$scratch/ctest/CTestTestfile.cmake" <<EOF2
add_test(hang-1 "$launcher" "$hang")
add_test(hang-2 "$launcher" "$hang")
EOF2
set -m
(cd "$scratch/ctest" && exec ctest -j 2 >"$scratch/ctest.log" 2>&1) &
pid=$!
set +m
check "CTest's launchers come up" session_up
sleep 1
kill -INT -- -"$pid"
wait "$pid"
check "a Ctrl+C to CTest leaves nothing of its launchers' sessions" nothing_left

# ---- a user's WINEPREFIX
user="$build/session-tests-user/prefix"
rm -rf "$(dirname "$user")"
mkdir -p "$(dirname "$user")"
cp -a "$build/wine-template" "$user"
WINEPREFIX="$user" WINEARCH=win32 WINEDEBUG=-all setsid wine "$hang" >/dev/null 2>&1 </dev/null &
user_keeper=$!
user_server() { pgrep -x 'wineserver(32|64)?' | while read -r p; do
  tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$user" && echo "$p"
done; }
for ((i = 0; i < 100; ++i)); do [[ -n "$(user_server)" ]] && break; sleep 0.1; done
server="$(user_server)"
check "the user's prefix has its own wineserver" test -n "$server"
WINEPREFIX="$user" SCURRIK_TEST_SECONDS=3 "$launcher" "$hang" >/dev/null 2>&1
check "a launcher run with the user's WINEPREFIX set leaves nothing of its session" nothing_left
check "... and the user's wineserver runs on" test "$(user_server)" == "$server"
check "... and so does the user's program" kill -0 "$user_keeper"
WINEPREFIX="$user" timeout 20 wineserver -k >/dev/null 2>&1
WINEPREFIX="$user" timeout 20 wineserver -w >/dev/null 2>&1
wait "$user_keeper" 2>/dev/null

# ---- the template follows its registry file
(
  source "$root/tools/wine-session.sh"
  template="$scratch/template"
  cp "$root/tools/wine-prefix.reg.in" "$scratch/first.reg"
  { cat "$scratch/first.reg"; printf '\n[HKEY_CURRENT_USER\\Software\\ScurrikSessionTest]\n"Made"="second"\n'; } \
    >"$scratch/second.reg"
  made() { [[ -f "$template/.ready" ]]; }
  has_second() { grep -q ScurrikSessionTest "$template/user.reg"; }
  kept() { [[ -f "$template/marker" ]]; }
  WINE_SESSION_REG="$scratch/first.reg" wine_template_make "$template"
  check "a template is made" made
  check "... from its registry file" test "$(sed -n 's/^"Managed"=//p' "$template/user.reg")" == '"N"'
  touch "$template/marker"
  WINE_SESSION_REG="$scratch/first.reg" wine_template_make "$template"
  check "an up-to-date template is kept" kept
  WINE_SESSION_REG="$scratch/second.reg" wine_template_make "$template"
  check "a template whose registry file changed is made again" has_second
  check "... as a new one" test ! -f "$template/marker"
  exit $((failed > 0))
) >"$scratch/template.log" 2>&1
template_status=$?
cat "$scratch/template.log"
passed=$((passed + $(grep -c '^ok' "$scratch/template.log")))
failed=$((failed + $(grep -c '^not ok' "$scratch/template.log")))
rm -rf "$scratch/template"

# ---- the display scale, set in the session's prefix before its programs
# start (the scale tests read it back through the Win32 calls)
SCURRIK_LOGPIXELS=144 SCURRIK_TEST_SECONDS=120 "$launcher" bash -c \
  'wine reg query "HKCU\Control Panel\Desktop" /v LogPixels' >"$scratch/logpixels.log" 2>&1
check "a session at LogPixels 144 has it in its prefix" \
  grep -qE "LogPixels[[:space:]]+REG_DWORD[[:space:]]+0x90" "$scratch/logpixels.log"
SCURRIK_LOGPIXELS=large SCURRIK_TEST_SECONDS=60 "$launcher" true >"$scratch/logpixels-bad.log" 2>&1
status=$?
check "a session at a LogPixels that is no dpi does not start" status_is "$status" 1
check "... and says why" grep -q "SCURRIK_LOGPIXELS must be a dpi" "$scratch/logpixels-bad.log"
check "... and leaves nothing of either session" nothing_left

# ---- the font replacements: in every session's prefix, taken out again
# before its programs start where the session asks for none
fonts_query='wine reg query "HKCU\Software\Wine\Fonts\Replacements" /v SimSun; echo "status $?"'
SCURRIK_TEST_SECONDS=120 "$launcher" bash -c "$fonts_query" >"$scratch/fonts.log" 2>&1
check "a session's prefix draws SimSun with a Chinese font" grep -q "WenQuanYi Micro Hei" "$scratch/fonts.log"
SCURRIK_FONT_REPLACEMENTS=none SCURRIK_TEST_SECONDS=120 "$launcher" bash -c "$fonts_query" \
  >"$scratch/fonts-none.log" 2>&1
check "a session without font replacements has none in its prefix" grep -q "^status 1" "$scratch/fonts-none.log"
check "... not even SimSun's" bash -c "! grep -q 'WenQuanYi' '$scratch/fonts-none.log'"
SCURRIK_FONT_REPLACEMENTS=some SCURRIK_TEST_SECONDS=60 "$launcher" true >"$scratch/fonts-bad.log" 2>&1
status=$?
check "a session with another font switch does not start" status_is "$status" 1
check "... and says why" grep -q "SCURRIK_FONT_REPLACEMENTS must be yes or none" "$scratch/fonts-bad.log"
check "... and leaves nothing of either session" nothing_left

# ---- the user's prefix of tools/run.sh, on displays with and without a
# window manager; the first time it is one that an older run made (its stamp
# only the Wine version, Managed=N), the second time the one left by the
# first.
cp -a "$build/wine-template" "$user"
wine --version >"$user/.ready"
# A setting of the program's, which bringing the prefix up to date keeps.
WINEPREFIX="$user" WINEARCH=win32 WINEDEBUG=-all timeout 60 wine reg add \
  'HKCU\Software\Fennacre\Scurrik\Settings' /v Interval /t REG_DWORD /d 42 /f >/dev/null 2>&1 </dev/null
WINEPREFIX="$user" timeout 20 wineserver -w >/dev/null 2>&1
query='source "$1/tools/wine-session.sh" && wine_user_prefix_prepare "$2" &&
  WINEPREFIX="$2" wine reg query "HKCU\Software\Wine\X11 Driver" /v Managed &&
  WINEPREFIX="$2" wine reg query "HKCU\Software\Fennacre\Scurrik\Settings" /v Interval'
stamp="$(
  source "$root/tools/wine-session.sh"
  wine_prefix_stamp
)"
for kind in openbox plain; do
  expected=N
  [[ "$kind" == openbox ]] && expected=Y
  SCURRIK_SESSION="$kind" SCURRIK_TEST_SECONDS=120 "$launcher" bash -c "$query" run-sh "$root" "$user" \
    >"$scratch/run-$kind.log" 2>&1
  check "the run script's prefix is Managed=$expected on a display like $kind's" \
    grep -qE "Managed[[:space:]]+REG_SZ[[:space:]]+$expected" "$scratch/run-$kind.log"
  check "... its stamp is brought up to date" test "$(cat "$user/.ready")" == "$stamp"
  check "... it has the font of the caption buttons" test -f "$user/drive_c/windows/Fonts/marlett.ttf"
  check "... and the program's settings are kept" \
    grep -qE "Interval[[:space:]]+REG_DWORD[[:space:]]+0x2a" "$scratch/run-$kind.log"
done
# The user's own Wine at 150 %: the run script's prefix takes its scale, and
# the user's prefix (only a registry file here) is read, not changed.
own="$scratch/own-wine"
mkdir -p "$own"
printf '%s\n' 'WINE REGISTRY Version 2' '' '[Control Panel\\Desktop] 1' '"LogPixels"=dword:00000090' \
  '' '[Software\\Wine] 1' '"LogPixels"=dword:00000060' >"$own/user.reg"
cp "$own/user.reg" "$scratch/own-user.reg"
scale='source "$1/tools/wine-session.sh" && WINEPREFIX="$3" wine_user_prefix_prepare "$2" &&
  WINEPREFIX="$2" wine reg query "HKCU\Control Panel\Desktop" /v LogPixels'
SCURRIK_TEST_SECONDS=120 "$launcher" bash -c "$scale" run-sh "$root" "$user" "$own" >"$scratch/run-scale.log" 2>&1
check "the run script's prefix takes the scale of the user's own Wine" \
  grep -qE "LogPixels[[:space:]]+REG_DWORD[[:space:]]+0x90" "$scratch/run-scale.log"
check "... whose registry file stays as it was" cmp -s "$own/user.reg" "$scratch/own-user.reg"
WINEPREFIX="$user" timeout 20 wineserver -k >/dev/null 2>&1
check "... and nothing of those sessions is left" nothing_left
rm -rf "$(dirname "$user")"

rm -rf "$scratch"
echo "$passed passed, $failed failed"
((failed == 0))
