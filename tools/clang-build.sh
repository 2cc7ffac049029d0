#!/usr/bin/env bash
# Builds everything a second time with clang (cmake/i686-w64-mingw32-clang.cmake)
# into build-clang/, or the folder given, with the same warnings as errors as
# the GCC build. It also writes the compile commands that tools/tidy.sh
# reads. The programs it makes are not the ones the tests run.
#
#   tools/clang-build.sh [BUILD] [ninja arguments...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build-clang}"
shift || true
if [[ ! -f "$build/build.ninja" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/i686-w64-mingw32-clang.cmake" >/dev/null
fi
cmake --build "$build" -- -k 0 "$@"
