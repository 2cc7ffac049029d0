#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test under Wine. CTest
# runs the test programs side by side, each in a session of its own (a fresh
# Wine prefix and a private X display, made and ended by the launcher
# tools/wine-exec) and each within its bound. The exit status is CTest's;
# extra arguments go to ctest (for example -R settings, or -j 1).
#
# SCURRIK_TEST_JOBS sets how many test programs run at once (default: one a
# core, at least 2 and at most 8).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${SCURRIK_BUILD:-$root/build}"
export SCURRIK_BUILD="$build"

"$root/tools/setup.sh"
# A build that hangs is cut off; a clean one takes a minute on two cores.
if ! timeout 600 "$root/tools/build.sh"; then
  echo "test: the build failed" >&2
  exit 1
fi

# The prefix template, made here once rather than by the first sessions that
# start together (which would wait for each other).
source "$root/tools/wine-session.sh"
wine_template_make "$build/wine-template"

jobs="${SCURRIK_TEST_JOBS:-$(nproc)}"
if ((jobs < 2)); then jobs=2; fi
if ((jobs > 8)); then jobs=8; fi

cd "$build"
exec ctest --output-on-failure --no-tests=error --timeout 600 -j "$jobs" "$@"
