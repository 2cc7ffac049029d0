#!/usr/bin/env bash
# The second compiler and the analyser: the whole tree builds with clang with
# the warnings as errors, clang-tidy finds nothing in the program's sources,
# and it does find the faults planted in tidy-canary.cpp, one for each kind
# of check that .clang-tidy turns on, so that a pass means the checks ran.
#
#   clang-tests.sh BUILD     (CTest runs it; the clang build goes to BUILD/clang)
set -uo pipefail
build="$(cd "$1" && pwd)/clang"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
jobs=3
source "$here/../session/check.sh"

clang_builds() {
  if ! "$root/tools/clang-build.sh" "$build" -j "$jobs" >"$build.log" 2>&1; then
    grep -E -B2 -A6 'error|FAILED' "$build.log" | head -n 80
    return 1
  fi
}
check "the clang build builds everything, warnings as errors" clang_builds

tidy_clean() {
  SCURRIK_TIDY_JOBS="$jobs" "$root/tools/tidy.sh" "$build"
}
check "clang-tidy finds nothing in the program's sources" tidy_clean

canary="$build/tidy-canary.log"
timeout 120 clang-tidy -p "$build" --quiet "$here/tidy-canary.cpp" >"$canary" 2>&1
check "the planted file is read with the build's headers" \
  bash -c "! grep -q 'clang-diagnostic-error' '$canary'"
for finding in bugprone-suspicious-semicolon performance-for-range-copy concurrency-mt-unsafe \
    clang-analyzer-core.NullDereference; do
  check "clang-tidy finds the planted $finding" grep -q "\[$finding[],]" "$canary"
done

echo "$passed passed, $failed failed"
((failed == 0))
