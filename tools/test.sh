#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test under Wine on a
# private Xvfb display in a fresh Wine prefix; wineserver and Xvfb are shut
# down afterwards. The exit status is CTest's. Extra arguments go to ctest
# (for example -R settings).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${SCURRIK_BUILD:-$root/build}"
export SCURRIK_BUILD="$build"

"$root/tools/setup.sh"
"$root/tools/build.sh"

source "$root/tools/wine-session.sh"
session="$build/wine-session-$$"
trap 'wine_session_end; rm -rf "$session"' EXIT
wine_session_begin "$session" "$build/bin/WineKeeper.exe"

status=0
(cd "$build" && ctest --output-on-failure --timeout 900 "$@") || status=$?
exit "$status"
