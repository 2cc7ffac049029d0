#!/usr/bin/env bash
# The build never leaves a stale program: in a scratch build of a copy of
# the sources, touching any file that Scurrik.exe is made of relinks it.
# Every file under res/ (the resource scripts, the header, the manifest) and
# every icon and cursor that the scripts name (drawn into the build tree) is
# touched and built, one at a time. A build with nothing touched links
# nothing. (A dry run of ninja cannot tell: the check of the source globs
# always asks it to configure again first.)
#
#   rebuild-tests.sh BUILD     (CTest runs it; BUILD is the build tree)
set -uo pipefail
build="$(cd "$1" && pwd)"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
scratch="$build/rebuild-tests"
source_copy="$scratch/source"
tree="$scratch/build"
program="$tree/bin/Scurrik.exe"
rm -rf "$scratch"
mkdir -p "$source_copy"

source "$(dirname "${BASH_SOURCE[0]}")/../session/check.sh"

# What the program needs, without the tests and benchmarks: a copy, so that
# the touches never reach the sources or a build of them.
for part in CMakeLists.txt cmake platform settings sim ui app res tools; do
  cp -a "$root/$part" "$source_copy/"
done
if ! cmake -S "$source_copy" -B "$tree" -G Ninja -DSCURRIK_TESTS=OFF -DSCURRIK_BENCH=OFF \
    -DCMAKE_TOOLCHAIN_FILE="$source_copy/cmake/i686-w64-mingw32.cmake" >"$scratch/configure.log" 2>&1; then
  cat "$scratch/configure.log"
  echo "not ok - the scratch tree configures"
  exit 1
fi
jobs=2
if ! cmake --build "$tree" --target Scurrik -- -j "$jobs" >"$scratch/build.log" 2>&1; then
  tail -n 40 "$scratch/build.log"
  echo "not ok - the scratch tree builds"
  exit 1
fi

stamp() { stat -c '%.9Y' "$program"; }

# Touches FILE, builds the program, and answers whether it was linked anew.
relinked_by_build() {
  local file="$1" before after
  before="$(stamp)"
  touch "$file"
  if ! cmake --build "$tree" --target Scurrik -- -j "$jobs" >"$scratch/last.log" 2>&1; then
    tail -n 20 "$scratch/last.log"
    return 1
  fi
  after="$(stamp)"
  [[ "$after" != "$before" ]]
}

# Builds without a touch and answers whether the program stayed as it was.
nothing_relinked() {
  local before after
  before="$(stamp)"
  cmake --build "$tree" --target Scurrik -- -j "$jobs" >"$scratch/last.log" 2>&1 || return 1
  after="$(stamp)"
  [[ "$after" == "$before" ]]
}

check "a build with nothing touched relinks nothing" nothing_relinked

mapfile -t res_files < <(cd "$source_copy" && find res -type f | sort)
check "res/ holds the resource scripts and the manifest" \
  test "${#res_files[@]}" -ge 5
for file in "${res_files[@]}"; do
  check "touching $file relinks the program" relinked_by_build "$source_copy/$file"
done

# The icons and cursors as the scripts name them, found in the build tree.
mapfile -t images < <(cd "$source_copy" && cat res/*.rc |
  sed -n 's/^[[:space:]]*ID[IC]_[A-Za-z0-9_]*[[:space:]]\{1,\}\(ICON\|CURSOR\)[[:space:]]\{1,\}"\([^"]*\)".*/\2/p' | sort -u)
check "the scripts name icons and cursors" test "${#images[@]}" -ge 10
for image in "${images[@]}"; do
  file="$tree/images/$image"
  if [[ -f "$file" ]]; then
    check "touching $image relinks the program" relinked_by_build "$file"
  else
    check "$image is drawn into the build tree" false
  fi
done
check "touching app/WinMain.cpp relinks the program" relinked_by_build "$source_copy/app/WinMain.cpp"
check "and then nothing is left to do" nothing_relinked

echo "$passed passed, $failed failed"
if ((failed == 0)); then
  rm -rf "$scratch"
  exit 0
fi
exit 1
