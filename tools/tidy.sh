#!/usr/bin/env bash
# Runs clang-tidy, with the checks that .clang-tidy chooses, over the
# program's own sources (platform, settings, sim, ui, app and the headers
# they include; not the tests, benchmarks or tools), with the compile
# commands of the clang build. Prints every finding; exits non-zero when
# there is one. Each file has a bound of its own.
#
#   tools/tidy.sh [BUILD]     (BUILD: the clang build, default build-clang/;
#                              configured first where it is not)
#   SCURRIK_TIDY_JOBS         files checked at once (default: one a core)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build-clang}"
if [[ ! -f "$build/compile_commands.json" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/i686-w64-mingw32-clang.cmake" >/dev/null
fi
jobs="${SCURRIK_TIDY_JOBS:-$(nproc)}"

mapfile -t sources < <(cd "$root" && ls platform/*.cpp settings/*.cpp sim/*.cpp ui/*.cpp app/*.cpp)
if ((${#sources[@]} == 0)); then
  echo "tidy: no sources found under $root" >&2
  exit 1
fi
logs="$build/tidy"
rm -rf "$logs"
mkdir -p "$logs"

# One clang-tidy a file; a file's log is kept where it found something.
export root build logs
check_one() {
  local log="$logs/${1//\//_}.log"
  if timeout 120 clang-tidy -p "$build" --quiet "$root/$1" >"$log" 2>&1; then
    rm -f "$log"
  else
    echo "tidy: $1" >&2
  fi
}
export -f check_one
printf '%s\n' "${sources[@]}" | xargs -P "$jobs" -I{} bash -c 'check_one "$@"' _ {}

mapfile -t failed < <(find "$logs" -name '*.log' | sort)
if ((${#failed[@]} > 0)); then
  # A header's finding shows once, though every file that includes it
  # reports it.
  cat "${failed[@]}" | grep -v '^[0-9]* warnings\? .*generated\.$' | awk '!seen[$0]++'
  echo "tidy: findings in ${#failed[@]} of ${#sources[@]} files (logs in $logs)" >&2
  exit 1
fi
echo "tidy: ${#sources[@]} files, no findings"
