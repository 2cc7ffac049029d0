#!/usr/bin/env bash
# The release is the same bytes wherever and whenever it is made: two copies
# of the sources, in folders of different names and depths, built one after
# the other (seconds apart, each in a fresh build tree), give the same exe,
# the same zip, the same installer (every table, the summary information
# too) and the same sums. The exe has no link time in its header and no
# folder of this machine in it; the zip holds the program, the read-me and
# the licence and nothing else; the sums check out; the installer asks for
# no administrator rights. The installer's tables hold every text of its
# source (the Chinese too) and a whole, counted string pool, the program's
# version and the folders it removes; a package with a text lost or a count
# wrong is refused. Signed with a throwaway certificate, the exe (in the
# zip and in the installer) and the installer verify, and the same key
# gives the same bytes twice. The first copy's release is kept for the
# install test (install-tests.sh).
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

# ---- the installer's tables as a user's tools read them
msi="$first/dist/$release.msi"
here="$first/src/tools/release"
export PYTHONDONTWRITEBYTECODE=1
table() { msiinfo export "$msi" "$1" | tr -d '\r' | tail -n +4; }
checked() {
  python3 "$here/check-msi.py" "$1" "$here/Scurrik.wxs" 936 Version="$version" \
    ProductCode=unused SourceDir=.
}
check "every text of the source is in its table, the pool whole and counted, the exe versioned" \
  checked "$msi"
check "the shortcut's description is the source's" \
  bash -c "msiinfo export '$msi' Shortcut | grep -q \$'\tScurrik 桌面小虫\t'"
check "a downgrade is refused with the source's message" \
  bash -c "msiinfo export '$msi' LaunchCondition | grep -q \$'^NOT WIX_DOWNGRADE_DETECTED\t已经安装了更新版本的 Scurrik。'"
check "the program's File row has its version and languages" \
  test "$(table File | awk -F'\t' '$1 == "ScurrikExe" { print $5 " " $6 }')" == "1.0.0.0 2052,1033"
removes_its_folders() {
  local rows
  rows="$(table RemoveFile | awk -F'\t' '$5 == 2 { print $4 }' | sort | tr '\n' ' ')"
  [[ "$rows" == "INSTALLDIR ProgramsFolder " ]] || { echo "    removes: $rows"; return 1; }
}
check "the installer removes the program's folder and the local programs folder" removes_its_folders
check "the installer writes no Run value" bash -c "! msiinfo export '$msi' Registry | grep -qi 'CurrentVersion.Run'"
check "the installer sets no ALLUSERS and refuses one given" \
  bash -c "! msiinfo export '$msi' Property | grep -q '^ALLUSERS\|^MSIINSTALLPERUSER' &&
    msiinfo export '$msi' LaunchCondition | grep -q '^NOT ALLUSERS'"
sets_for_the_entry() {
  local set
  set="$(table CustomAction | awk -F'\t' '$2 == 51 || $2 == 2099 { print $3 "=" $4 }' | sort | tr '\n' ' ')"
  [[ "$set" == "ARPHELPLINK=[INSTALLDIR]README.txt ARPINSTALLLOCATION=[INSTALLDIR] " ]] ||
    { echo "    sets: $set"; return 1; }
}
check "the entry gets the install location and the read-me as its help" sets_for_the_entry
# The program starts after everything else, the older version having been
# removed right after the files in use were looked for.
sequence_of() { table InstallExecuteSequence | awk -F'\t' -v a="$1" '$1 == a { print $3 }'; }
in_order() {
  local validate remove initialize finalize start
  validate="$(sequence_of InstallValidate)" remove="$(sequence_of RemoveExistingProducts)"
  initialize="$(sequence_of InstallInitialize)" finalize="$(sequence_of InstallFinalize)"
  start="$(sequence_of StartProgram)"
  ((validate < remove && remove < initialize && finalize < start)) ||
    { echo "    $validate $remove $initialize $finalize $start"; return 1; }
}
check "the older version goes after InstallValidate, the program starts after InstallFinalize" in_order

# A package with a text lost, or a string's count wrong, is refused, and
# the fault is named.
spoiled() {
  cp "$msi" "$scratch/spoiled.msi"
  msibuild "$scratch/spoiled.msi" -q "UPDATE \`Shortcut\` SET \`Description\` = 'Scurrik' WHERE \`Shortcut\` = 'ScurrikShortcut'" &&
    python3 "$here/fix-msi.py" "$scratch/spoiled.msi" "{00000000-0000-0000-0000-000000000000}" 2052 || return 1
  checked "$scratch/spoiled.msi" 2>"$scratch/spoiled.log" && { echo "    passed"; return 1; }
  grep -q "Shortcut of ScurrikShortcut reads 'Scurrik'" "$scratch/spoiled.log" ||
    { cat "$scratch/spoiled.log"; return 1; }
}
check "a package whose shortcut lost its text is refused" spoiled
miscounted() {
  cp "$msi" "$scratch/miscounted.msi"
  # The count of the string "Scurrik.exe" one short, in place.
  python3 - "$scratch/miscounted.msi" "$here" <<'PYTHON' || return 1
import struct, sys
sys.path.insert(0, sys.argv[2])
from compound import CompoundFile
from database import Database
data = bytearray(open(sys.argv[1], "rb").read())
cfb = CompoundFile(bytes(data))
db = Database(cfb)
sid = [db.text(i) for i in range(len(db.raw))].index("Scurrik.exe")
offsets = cfb.stream_offsets(db.entries["\u4840_StringPool"])
count = struct.unpack_from("<H", db.streams["\u4840_StringPool"], 4 * sid + 2)[0]
for i, byte in enumerate(struct.pack("<H", count - 1)):
    data[offsets[4 * sid + 2 + i]] = byte
open(sys.argv[1], "wb").write(data)
PYTHON
  checked "$scratch/miscounted.msi" 2>"$scratch/miscounted.log" && { echo "    passed"; return 1; }
  grep -q "'Scurrik.exe') is counted" "$scratch/miscounted.log" || { cat "$scratch/miscounted.log"; return 1; }
}
check "a package with a string counted short is refused" miscounted

# ---- signed with a throwaway certificate
signing="$scratch/signing"
mkdir -p "$signing"
make_certificate() {
  openssl req -x509 -newkey rsa:2048 -nodes -keyout "$signing/key.pem" -out "$signing/cert.pem" \
    -days 2 -subj "/CN=Scurrik test signing" -addext "extendedKeyUsage=codeSigning" \
    -addext "keyUsage=digitalSignature" >/dev/null 2>&1
}
check "a throwaway certificate is made" make_certificate
signed_release() {
  SCURRIK_RELEASE_BUILD="$first/build" SCURRIK_DIST="$1" "$first/src/tools/release.sh" \
    --sign-key "$signing/key.pem" --sign-cert "$signing/cert.pem" >"$1.log" 2>&1 ||
    { tail -n 30 "$1.log"; return 1; }
}
check "the release is made signed" signed_release "$signing/dist"
check "the release says that it signed" grep -q "^release: signed the exe and the installer" "$signing/dist.log"
check "the unsigned release says that nothing was signed" grep -q "^release: nothing signed" "$first/build.log"
verifies() {
  osslsigncode verify -CAfile "$signing/cert.pem" -in "$1" >"$signing/verify.log" 2>&1 ||
    { tail -n 5 "$signing/verify.log"; return 1; }
}
signed_msi="$signing/dist/$release.msi"
unzip -p "$signing/dist/$release.zip" "Scurrik-$version/Scurrik.exe" >"$signing/zip.exe"
check "the exe in the signed zip verifies" verifies "$signing/zip.exe"
check "the signed installer verifies" verifies "$signed_msi"
installed_exe() {
  rm -rf "$signing/files" && mkdir -p "$signing/files" &&
    msiextract -C "$signing/files" "$signed_msi" >/dev/null &&
    find "$signing/files" -name Scurrik.exe -exec cp {} "$signing/msi.exe" \; &&
    verifies "$signing/msi.exe"
}
check "the exe in the signed installer verifies" installed_exe
check "the unsigned exe does not verify" bash -c "! osslsigncode verify -CAfile '$signing/cert.pem' -in '$first/build/bin/Scurrik.exe' >/dev/null 2>&1"
unsigned_again() {
  osslsigncode remove-signature -in "$signing/zip.exe" -out "$signing/unsigned.exe" >/dev/null &&
    cmp "$signing/unsigned.exe" "$first/build/bin/Scurrik.exe"
}
check "the signed exe is the program with a signature added" unsigned_again
check "the signed installer's tables are the unsigned one's" \
  bash -c "for t in Shortcut LaunchCondition Property Registry; do
    cmp <(msiinfo export '$signed_msi' \$t) <(msiinfo export '$msi' \$t) || exit 1; done"
check "the same key signs to the same bytes again" \
  bash -c "$(declare -f signed_release); signing='$signing' first='$first' signed_release '$signing/again' &&
    cmp '$signing/again/$release.msi' '$signed_msi' && cmp '$signing/again/$release.zip' '$signing/dist/$release.zip'"
check "the signed release's sums check out" bash -c "cd '$signing/dist' && sha256sum --quiet -c SHA256SUMS"

echo "$passed passed, $failed failed"
if ((failed == 0)); then
  rm -rf "$second" "$scratch/tables-a" "$scratch/tables-b" "$signing" "$scratch"/spoiled* \
    "$scratch"/miscounted*
  exit 0
fi
exit 1
