#!/usr/bin/env bash
# Makes the release in dist/: the portable zip (Scurrik-VERSION-win32.zip:
# the program, a read-me in Chinese and English, the licence), the per-user
# installer (Scurrik-VERSION-win32.msi) and SHA256SUMS for both. The version
# is the project's (CMakeLists.txt). The same commit gives the same bytes
# wherever and whenever it is built: every date is the commit's
# (SOURCE_DATE_EPOCH), the installer's codes come from the version and the
# commit.
#
#   SOURCE_DATE_EPOCH       default: the date of the commit checked out
#   SCURRIK_RELEASE_COMMIT  default: the commit checked out (for a tree that
#                           is not a checkout, both must be given)
#   SCURRIK_RELEASE_BUILD   the build tree (default build-release/)
#   SCURRIK_DIST            the output folder (default dist/)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${SCURRIK_RELEASE_BUILD:-$root/build-release}"
dist="${SCURRIK_DIST:-$root/dist}"
here="$root/tools/release"

if [[ -z "${SOURCE_DATE_EPOCH:-}" ]]; then
  SOURCE_DATE_EPOCH="$(git -C "$root" log -1 --format=%ct 2>/dev/null)" || {
    echo "release: not a git checkout: set SOURCE_DATE_EPOCH and SCURRIK_RELEASE_COMMIT" >&2
    exit 1
  }
fi
commit="${SCURRIK_RELEASE_COMMIT:-$(git -C "$root" rev-parse HEAD 2>/dev/null || true)}"
if [[ -z "$commit" ]]; then
  echo "release: not a git checkout: set SCURRIK_RELEASE_COMMIT" >&2
  exit 1
fi
if [[ -z "${SCURRIK_RELEASE_COMMIT:-}" ]] &&
  [[ -n "$(git -C "$root" status --porcelain --untracked-files=no 2>/dev/null)" ]]; then
  echo "release: note: the tree has changes that are not committed; the release" \
    "carries the commit's date and codes all the same" >&2
fi
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C

"$root/tools/setup.sh"
# The program alone, in a tree of its own; its log is shown when it fails.
mkdir -p "$build"
echo "release: building the program in $build" >&2
if ! { cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
  -DSCURRIK_TESTS=OFF -DSCURRIK_BENCH=OFF \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/i686-w64-mingw32.cmake" &&
  cmake --build "$build" --target Scurrik -- ${SCURRIK_RELEASE_JOBS:+-j "$SCURRIK_RELEASE_JOBS"}; } \
  >"$build/release-build.log" 2>&1; then
  tail -n 40 "$build/release-build.log" >&2
  echo "release: the build failed" >&2
  exit 1
fi
version="$(cat "$build/version.txt")"
name="Scurrik-$version-win32"

# What goes out, each file dated at the commit: the read-me and the licence
# as Windows' Notepad reads them best (UTF-8 with a byte order mark, CRLF).
stage="$build/release"
rm -rf "$stage"
mkdir -p "$stage" "$dist"
cp "$build/bin/Scurrik.exe" "$stage/Scurrik.exe"
cp "$build/images/app.ico" "$stage/Scurrik.ico"
windows_text() { { printf '\xef\xbb\xbf'; sed -e "s/@VERSION@/$version/g" -e 's/$/\r/' "$1"; } >"$2"; }
windows_text "$here/README.txt" "$stage/README.txt"
windows_text "$root/LICENSE" "$stage/LICENSE.txt"
touch -d "@$SOURCE_DATE_EPOCH" "$stage"/*

rm -f "$dist/$name.zip" "$dist/$name.msi" "$dist/SHA256SUMS"
python3 "$here/make-zip.py" "$dist/$name.zip" "Scurrik-$version" \
  Scurrik.exe="$stage/Scurrik.exe" README.txt="$stage/README.txt" LICENSE.txt="$stage/LICENSE.txt"

# The product code is the version's, so that each version is one product
# and a newer one replaces it (the upgrade code never changes); the package
# code is the commit's as well, since two packages that differ must not
# share one.
guid() {
  python3 -c 'import sys, uuid; print(str(uuid.uuid5(uuid.NAMESPACE_URL, sys.argv[1])).upper())' "$1"
}
product="$(guid "scurrik:product:$version")"
package="{$(guid "scurrik:package:$version:$commit")}"
# wixl says what it ignored or could not write only as warnings, and still
# writes a package: any of them fails the release.
if ! (cd "$stage" && wixl -a x86 -D Version="$version" -D ProductCode="$product" -D SourceDir=. \
  -o "$name.msi" "$here/Scurrik.wxs") 2>"$stage/wixl.log" || [[ -s "$stage/wixl.log" ]]; then
  cat "$stage/wixl.log" >&2
  echo "release: wixl failed or warned" >&2
  exit 1
fi
# What wixl cannot write (Scurrik.wxs): the start at log-on's component is
# installed only where the user had it; an upgrade closes the older
# version's program first (type 34, a program in a folder, plus 64: its
# exit code is not checked).
msibuild "$stage/$name.msi" \
  -q "UPDATE \`Component\` SET \`Condition\` = 'STARTATLOGON' WHERE \`Component\` = 'StartAtLogOn'" \
  -q "INSERT INTO \`CustomAction\` (\`Action\`, \`Type\`, \`Source\`, \`Target\`) VALUES
      ('CloseOlderCopy', 98, 'INSTALLDIR', '\"[INSTALLDIR]Scurrik.exe\" /close')" \
  -q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Condition\`, \`Sequence\`) VALUES
      ('CloseOlderCopy', 'WIX_UPGRADE_DETECTED', 1397)"
python3 "$here/fix-msi.py" "$stage/$name.msi" "$package" 2052
mv "$stage/$name.msi" "$dist/$name.msi"

(cd "$dist" && sha256sum "$name.zip" "$name.msi" >SHA256SUMS)
touch -d "@$SOURCE_DATE_EPOCH" "$dist/$name.zip" "$dist/$name.msi" "$dist/SHA256SUMS"
echo "release: $dist/$name.zip, $dist/$name.msi and SHA256SUMS"
