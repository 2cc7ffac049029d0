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
#
# Signing (Authenticode, SHA-256, with osslsigncode): the exe before it goes
# into the zip and the installer, then the installer. Given a key and its
# certificate, as arguments or in the environment:
#
#   --sign-key FILE        SCURRIK_SIGN_KEY        the private key (PEM or DER)
#   --sign-cert FILE       SCURRIK_SIGN_CERT       the certificate, with the
#                                                  chain to its root (PEM)
#   --sign-pass-file FILE  SCURRIK_SIGN_PASS_FILE  the key's password, if any
#   --timestamp URL        SCURRIK_SIGN_TIMESTAMP  an RFC 3161 timestamp server
#
# Without a timestamp server the signature's time is the commit's, and the
# same key gives the same bytes; a timestamp makes each signed release
# differ. Without a key nothing is signed, and the script says so.
set -euo pipefail
sign_key="${SCURRIK_SIGN_KEY:-}"
sign_cert="${SCURRIK_SIGN_CERT:-}"
sign_pass="${SCURRIK_SIGN_PASS_FILE:-}"
timestamp="${SCURRIK_SIGN_TIMESTAMP:-}"
while (($#)); do
  case "$1" in
    --sign-key) sign_key="$2"; shift 2 ;;
    --sign-cert) sign_cert="$2"; shift 2 ;;
    --sign-pass-file) sign_pass="$2"; shift 2 ;;
    --timestamp) timestamp="$2"; shift 2 ;;
    *) echo "release: unknown argument $1 (see the head of $0)" >&2; exit 2 ;;
  esac
done
if [[ -n "$sign_key" && -z "$sign_cert" ]] || [[ -z "$sign_key" && -n "$sign_cert" ]]; then
  echo "release: signing needs both a key and its certificate" >&2
  exit 2
fi
for file in "$sign_key" "$sign_cert" "$sign_pass"; do
  if [[ -n "$file" && ! -r "$file" ]]; then
    echo "release: cannot read $file" >&2
    exit 2
  fi
done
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
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C PYTHONDONTWRITEBYTECODE=1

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

# Signs a file in place: SHA-256, the publisher's name, the commit's time
# unless a timestamp server gives the time.
sign() {
  local file="$1" signed="$1.signed"
  local how=(-h sha256 -n Scurrik -key "$sign_key" -certs "$sign_cert")
  [[ -n "$sign_pass" ]] && how+=(-readpass "$sign_pass")
  if [[ -n "$timestamp" ]]; then how+=(-ts "$timestamp"); else how+=(-time "$SOURCE_DATE_EPOCH"); fi
  rm -f "$signed"
  if ! osslsigncode sign "${how[@]}" -in "$file" -out "$signed" >"$stage/sign.log" 2>&1; then
    cat "$stage/sign.log" >&2
    echo "release: signing $file failed" >&2
    exit 1
  fi
  mv "$signed" "$file"
}

cp "$build/bin/Scurrik.exe" "$stage/Scurrik.exe"
if [[ -n "$sign_key" ]]; then
  sign "$stage/Scurrik.exe"
fi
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
# writes a package: any of them fails the release. It is given the source
# with ASCII stand-ins for the texts that it cannot write (msi-texts.py).
python3 "$here/msi-texts.py" ascii "$here/Scurrik.wxs" "$stage/Scurrik.wxs"
variables=(Version="$version" ProductCode="$product" SourceDir=.)
defines=()
for variable in "${variables[@]}"; do defines+=(-D "$variable"); done
if ! (cd "$stage" && wixl -a x86 "${defines[@]}" -o "$name.msi" Scurrik.wxs) \
  2>"$stage/wixl.log" || [[ -s "$stage/wixl.log" ]]; then
  cat "$stage/wixl.log" >&2
  echo "release: wixl failed or warned" >&2
  exit 1
fi
python3 "$here/msi-texts.py" apply "$stage/$name.msi" "$here/Scurrik.wxs"
# What wixl cannot write (Scurrik.wxs): the program's version and languages
# in its File row, which make Windows Installer treat it as a versioned
# file (its hash is only for files without a version); an upgrade closes
# the older version's program first and notes, for the older version's
# removal, that an upgrade removes it (type 34, a program in a folder, plus
# 64: its exit code is not checked); the program starts once all is done.
read -r file_version file_languages < <(python3 "$here/pe-version.py" "$stage/Scurrik.exe")
note='"[SystemFolder]reg.exe" %s "HKCU\Software\Fennacre\Scurrik\Installer" /v Upgrading %s/f'
# shellcheck disable=SC2059
mark="$(printf "$note" add '/d "[ProductCode]" ')" unmark="$(printf "$note" delete '')"
msibuild "$stage/$name.msi" \
  -q "UPDATE \`File\` SET \`Version\` = '$file_version', \`Language\` = '$file_languages'
      WHERE \`File\` = 'ScurrikExe'" \
  -q "INSERT INTO \`CustomAction\` (\`Action\`, \`Type\`, \`Source\`, \`Target\`) VALUES
      ('CloseOlderCopy', 98, 'INSTALLDIR', '\"[INSTALLDIR]Scurrik.exe\" /close')" \
  -q "INSERT INTO \`CustomAction\` (\`Action\`, \`Type\`, \`Source\`, \`Target\`) VALUES
      ('MarkUpgrade', 98, 'LocalAppDataFolder', '$mark')" \
  -q "INSERT INTO \`CustomAction\` (\`Action\`, \`Type\`, \`Source\`, \`Target\`) VALUES
      ('UnmarkUpgrade', 98, 'LocalAppDataFolder', '$unmark')" \
  -q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Condition\`, \`Sequence\`) VALUES
      ('MarkUpgrade', 'WIX_UPGRADE_DETECTED', 1396)" \
  -q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Condition\`, \`Sequence\`) VALUES
      ('UnmarkUpgrade', 'NOT REMOVE', 1402)" \
  -q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Condition\`, \`Sequence\`) VALUES
      ('CloseOlderCopy', 'WIX_UPGRADE_DETECTED', 1397)" \
  -q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Condition\`, \`Sequence\`) VALUES
      ('StartProgram', 'NOT REMOVE AND (UILevel > 2 OR LAUNCH = 1 OR WASRUNNING)', 6601)" \
  -q "DELETE FROM \`MsiFileHash\` WHERE \`File_\` = 'ScurrikExe'"
python3 "$here/fix-msi.py" "$stage/$name.msi" "$package" 2052
# What a user will see, checked against the source: every text in its
# table, the string pool whole and counted, the File row's version.
if ! python3 "$here/check-msi.py" "$stage/$name.msi" "$here/Scurrik.wxs" \
  "$(python3 "$here/msi-texts.py" codepage "$here/Scurrik.wxs")" "${variables[@]}"; then
  echo "release: the installer is not what its source says" >&2
  exit 1
fi
if [[ -n "$sign_key" ]]; then
  sign "$stage/$name.msi"
fi
mv "$stage/$name.msi" "$dist/$name.msi"

(cd "$dist" && sha256sum "$name.zip" "$name.msi" >SHA256SUMS)
touch -d "@$SOURCE_DATE_EPOCH" "$dist/$name.zip" "$dist/$name.msi" "$dist/SHA256SUMS"
if [[ -n "$sign_key" ]]; then
  echo "release: signed the exe and the installer with $sign_cert" \
    "${timestamp:+(timestamp: $timestamp)}"
else
  echo "release: nothing signed (no key and certificate given: --sign-key, --sign-cert)" >&2
fi
echo "release: $dist/$name.zip, $dist/$name.msi and SHA256SUMS"
