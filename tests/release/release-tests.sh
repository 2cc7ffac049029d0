#!/usr/bin/env bash
# The release is the same bytes wherever and whenever it is made: two copies
# of the sources, in folders of different names and depths, built one after
# the other (seconds apart, each in a fresh build tree), give the same exe,
# the same zip, the same installer (every table, the summary information
# too) and the same sums. The exe has no link time in its header and no
# folder of this machine in it; the zip holds the program, the read-me and
# the licence and nothing else; the sums check out; the installer asks for
# no administrator rights. The first copy's release is kept for the install
# test (install-tests.sh).
#
#   release-tests.sh BUILD     (CTest runs it; BUILD is the build tree)
set -uo pipefail
build="$(cd "$1" && pwd)"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
scratch="$build/release-tests"
rm -rf "$scratch"
mkdir -p "$scratch"

source "$root/tests/session/check.sh"

# The commit's date and name, as the release script takes them from a
# checkout; the copies are no checkouts.
export SOURCE_DATE_EPOCH SCURRIK_RELEASE_COMMIT SCURRIK_RELEASE_JOBS=2
SOURCE_DATE_EPOCH="$(git -C "$root" log -1 --format=%ct 2>/dev/null || echo 1700000000)"
SCURRIK_RELEASE_COMMIT="$(git -C "$root" rev-parse HEAD 2>/dev/null || echo unknown)"

# Copies the sources to SOURCE and makes their release in BUILD and DIST.
release() {
  local source="$1" tree="$2" dist="$3" part
  mkdir -p "$source"
  for part in CMakeLists.txt LICENSE cmake platform settings sim ui app res tools; do
    cp -a "$root/$part" "$source/"
  done
  SCURRIK_RELEASE_BUILD="$tree" SCURRIK_DIST="$dist" "$source/tools/release.sh" \
    >"$tree.log" 2>&1 || { tail -n 30 "$tree.log"; return 1; }
}

first="$scratch/a"
second="$scratch/second/copy-of-the-sources"
mkdir -p "$first" "$second"
check "the first release is made" release "$first/src" "$first/build" "$first/dist"
sleep 2
check "the second release is made" release "$second/src" "$second/tree" "$second/out"

version="$(cat "$first/build/version.txt" 2>/dev/null)"
release="Scurrik-$version-win32"
check "the version is the project's" grep -q "project(Scurrik VERSION $version " "$root/CMakeLists.txt"
for file in "$release.zip" "$release.msi" SHA256SUMS; do
  check "dist holds $file" test -s "$first/dist/$file"
done
check "dist holds nothing else" test "$(ls "$first/dist" | wc -l)" -eq 3

same() {
  cmp "$1" "$2" || { echo "    $1 and $2 differ"; return 1; }
}
check "the two exes are the same bytes" same "$first/build/bin/Scurrik.exe" "$second/tree/bin/Scurrik.exe"
for file in "$release.zip" "$release.msi" SHA256SUMS; do
  check "the two releases' $file are the same bytes" same "$first/dist/$file" "$second/out/$file"
done

# Every table and the summary information, as the MSI tools read them: the
# place to look when the bytes differ.
same_tables() {
  mkdir -p "$scratch/tables-a" "$scratch/tables-b"
  msidump -d "$scratch/tables-a" -s "$first/dist/$release.msi" >/dev/null &&
    msidump -d "$scratch/tables-b" -s "$second/out/$release.msi" >/dev/null &&
    diff -r "$scratch/tables-a" "$scratch/tables-b"
}
check "the two installers' tables and streams are the same" same_tables

# The PE header's TimeDateStamp: the four bytes after the signature and the
# machine and section count.
link_time_zero() {
  local pe
  pe=$(od -An -tu4 -j 60 -N 4 "$1" | tr -d ' ')
  [[ "$(od -An -tu4 -j $((pe + 8)) -N 4 "$1" | tr -d ' ')" == 0 ]]
}
check "the exe has no link time in its header" link_time_zero "$first/build/bin/Scurrik.exe"
no_folder_in() {
  local file="$1" folder
  for folder in "$first" "$second" "$root" "$build"; do
    if grep -qaF "$folder" "$file"; then
      echo "    $file holds $folder"
      return 1
    fi
  done
  # A folder in the UTF-16 of the resources.
  local wide
  wide="$(strings -a -el "$file")"
  [[ "$wide" != *"$scratch"* ]]
}
check "the exe names no folder of the build" no_folder_in "$first/build/bin/Scurrik.exe"
check "the installer names no folder of the build" no_folder_in "$first/dist/$release.msi"

check "the sums check out" bash -c "cd '$first/dist' && sha256sum --quiet -c SHA256SUMS"
check "the sums name the zip and the installer" \
  test "$(cut -d' ' -f3 "$first/dist/SHA256SUMS" | tr '\n' ' ')" == "$release.zip $release.msi "

zip_holds_the_program() {
  local listed expected
  listed="$(unzip -Z1 "$first/dist/$release.zip" | tr '\n' ' ')"
  expected="Scurrik-$version/Scurrik.exe Scurrik-$version/README.txt Scurrik-$version/LICENSE.txt "
  [[ "$listed" == "$expected" ]] || { echo "    holds: $listed"; return 1; }
  unzip -p "$first/dist/$release.zip" "Scurrik-$version/Scurrik.exe" | cmp - "$first/build/bin/Scurrik.exe"
}
check "the zip holds the program, the read-me and the licence" zip_holds_the_program
readme_says() {
  unzip -p "$first/dist/$release.zip" "Scurrik-$version/README.txt" >"$scratch/README.txt" || return 1
  # Notepad's form: a byte order mark and CRLF; both languages; the version.
  [[ "$(head -c 3 "$scratch/README.txt" | od -An -tx1 | tr -d ' ')" == efbbbf ]] &&
    [[ "$(grep -c $'\r$' "$scratch/README.txt")" == "$(wc -l <"$scratch/README.txt")" ]] &&
    grep -q "Scurrik $version" "$scratch/README.txt" &&
    grep -q "启动" "$scratch/README.txt" && grep -q "^Start:" "$scratch/README.txt" &&
    grep -q "/uninstall" "$scratch/README.txt"
}
check "the read-me is in Chinese and English, for Notepad, with the version" readme_says
check "the licence is MIT's" bash -c "unzip -p '$first/dist/$release.zip' 'Scurrik-$version/LICENSE.txt' | head -n 1 | grep -q 'MIT License'"
check "every file in the zip is dated at the commit" \
  bash -c "unzip -Z -T '$first/dist/$release.zip' | grep -c \"\$(TZ=UTC date -d @$SOURCE_DATE_EPOCH +%Y%m%d.%H%M)\" | grep -qx 3"

# The word count's bit 8: no administrator rights needed, which Windows
# reads to decide on a prompt and Wine does not enforce.
no_elevation() {
  local words
  words="$(msiinfo suminfo "$first/dist/$release.msi" | sed -n 's/^Source: \([0-9]*\) .*/\1/p')"
  [[ -n "$words" ]] && (((words & 8) == 8))
}
check "the installer asks for no administrator rights" no_elevation
# Windows Installer reads the package's languages from its template.
template_has_the_language() {
  local language summary
  language="$(msiinfo export "$first/dist/$release.msi" Property | tr -d '\r' | sed -n 's/^ProductLanguage\t//p')"
  summary="$(msiinfo suminfo "$first/dist/$release.msi")"
  [[ -n "$language" && $'\n'"$summary"$'\n' == *$'\n'"Template: Intel;$language"$'\n'* ]]
}
check "the installer's template names the product's language" template_has_the_language

echo "$passed passed, $failed failed"
if ((failed == 0)); then
  rm -rf "$second" "$scratch/tables-a" "$scratch/tables-b"
  exit 0
fi
exit 1
