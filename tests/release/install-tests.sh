#!/usr/bin/env bash
# The installer as a user meets it, in a fresh Wine prefix of a session of
# the launcher's: an older version installed quietly (the program under the
# user's local programs folder, a Start-menu shortcut to it, an entry in the
# list of installed programs with the install location and the read-me as
# its help, nothing in the Run key, no copy started), started from its
# shortcut; start at log-on written as the program writes it; the release's
# version installed over it quietly while it runs (the running copy ends
# first, one entry of the newer version, the settings kept, the Run value
# byte for byte as it was, the newer version running again since a copy
# ran before); removed while it runs (the copy ends in order with code 0,
# and the files, the folders the package made, the shortcut, the entry and
# the start at log-on go, the user's settings stay); installed as a
# double-click installs it (the program runs when it is done); the older
# version refused over it, with the package's own message; installed
# quietly with LAUNCH=1 (the program runs). Everything is looked at after
# every step. The release is release-tests.sh's (a CTest fixture).
#
#   tools/wine-exec bash install-tests.sh BUILD     (CTest runs it)
set -uo pipefail
build="$(cd "$1" && pwd)"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
scratch="$build/install-tests"
rm -rf "$scratch"
mkdir -p "$scratch"

source "$root/tests/session/check.sh"

if [[ -z "${WINEPREFIX:-}" || -z "${DISPLAY:-}" ]]; then
  echo "install-tests.sh runs in a session: tools/wine-exec bash $0 BUILD" >&2
  exit 2
fi

made="$build/release-tests/a"
version="$(cat "$made/build/version.txt" 2>/dev/null)"
new_msi="$made/dist/Scurrik-$version-win32.msi"
remote="$build/bin/ScurrikRemote.exe"
if [[ ! -s "$new_msi" ]]; then
  echo "not ok - the release of release-tests.sh is there ($new_msi)"
  exit 1
fi

# An older version: a copy of the sources with a lower version, released the
# same way.
export SOURCE_DATE_EPOCH SCURRIK_RELEASE_COMMIT SCURRIK_RELEASE_JOBS=2
SOURCE_DATE_EPOCH="$(git -C "$root" log -1 --format=%ct 2>/dev/null || echo 1700000000)"
SCURRIK_RELEASE_COMMIT="$(git -C "$root" rev-parse HEAD 2>/dev/null || echo unknown)"
old_version=0.9.0
make_old() {
  local part
  mkdir -p "$scratch/old/src"
  for part in CMakeLists.txt LICENSE cmake platform settings sim ui app res tools; do
    cp -a "$root/$part" "$scratch/old/src/"
  done
  sed -i "s/^project(Scurrik VERSION $version /project(Scurrik VERSION $old_version /" \
    "$scratch/old/src/CMakeLists.txt"
  SCURRIK_RELEASE_BUILD="$scratch/old/build" SCURRIK_DIST="$scratch/old/dist" \
    "$scratch/old/src/tools/release.sh" >"$scratch/old.log" 2>&1 || { tail -n 30 "$scratch/old.log"; return 1; }
}
check "an older version is released" make_old
old_msi="$scratch/old/dist/Scurrik-$old_version-win32.msi"

product_code() { msiinfo export "$1" Property | tr -d '\r' | sed -n 's/^ProductCode\t//p'; }
old_code="$(product_code "$old_msi")"
new_code="$(product_code "$new_msi")"
check "each version is a product of its own" test -n "$old_code" -a "$old_code" != "$new_code"

wine_run() { timeout 120 wine "$@" </dev/null 2>>"$scratch/wine.log"; }
unix_folder() { winepath -u "$(wine_run cmd /c echo "%$1%" | tr -d '\r')" 2>/dev/null; }
local_programs="$(unix_folder LOCALAPPDATA)/Programs"
start_menu="$(unix_folder APPDATA)/Microsoft/Windows/Start Menu/Programs"
program="$local_programs/Scurrik/Scurrik.exe"
shortcut="$start_menu/Scurrik.lnk"
uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall'
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
settings_key='HKCU\Software\Fennacre\Scurrik\Settings'

# The Run key as reg exports it (the value's data spelled out, quotes and
# all): compared before and after, byte for byte.
run_export() {
  rm -f "$scratch/run.reg"
  wine_run reg export "$run_key" "$(winepath -w "$scratch/run.reg")" /y >/dev/null || return 1
  iconv -f utf-16 -t utf-8 "$scratch/run.reg" | tr -d '\r' | grep -a '^"Scurrik"='
}
running_key='HKCU\Software\Fennacre\Scurrik\Running'
# reg's view of a value: its data, or nothing when there is none.
reg_value() { wine_run reg query "$1" /v "$2" | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"; }
# The entry of a product in the list of installed programs: Windows keeps a
# per-user package's under HKCU, Wine under HKLM; either counts.
entry_value() {
  local hive value
  for hive in HKCU HKLM; do
    value="$(reg_value "$hive\\$uninstall_key\\$1" "$2")"
    if [[ -n "$value" ]]; then echo "$value"; return; fi
  done
}
has_entry() { [[ -n "$(entry_value "$1" DisplayName)" ]]; }
no_entry() { ! has_entry "$1"; }

# The program's processes in this session's prefix.
copies() {
  local p
  for p in $(grep -lzE "^WINEPREFIX=$WINEPREFIX\$" /proc/[0-9]*/environ 2>/dev/null |
    sed 's|^/proc/\([0-9]*\)/environ$|\1|'); do
    [[ "$(cat "/proc/$p/comm" 2>/dev/null)" == Scurrik.exe ]] && echo "$p"
  done
}
# No copy runs. A process that Windows reports ended (the request that the
# uninstaller made waited for that) may take a moment more to leave Linux's
# process table: it is given up to half a minute.
no_copy() {
  local i
  for ((i = 0; i < 300; ++i)); do
    [[ -z "$(copies)" ]] && return 0
    sleep 0.1
  done
  return 1
}
# A copy runs from the installed file, its main window exists and its egg
# is on the screen.
runs_installed() {
  local p
  timeout 90 wine "$remote" wait 60 </dev/null || { echo "    no main window"; return 1; }
  local p command
  p="$(copies | head -n 1)"
  command="$(tr '\0' ' ' <"/proc/$p/cmdline")"
  [[ "$command" == *'AppData\Local\Programs\Scurrik\Scurrik.exe'* ]] ||
    { echo "    runs as: $command"; return 1; }
  local i
  for ((i = 0; i < 300; ++i)); do
    if xdotool search --onlyvisible --name '^ScurrikEgg$' >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  echo "    no egg on the screen"
  return 1
}
# The link's target, as its text gives it (the whole path is in it).
shortcut_names_the_program() {
  local text
  [[ -f "$shortcut" ]] || return 1
  text="$(strings -a "$shortcut"; strings -a -el "$shortcut")"
  [[ "$text" == *"$(winepath -w "$program")"* ]]
}
# The icon of the entry: Windows Installer keeps it with the product's
# registration (under the packed product code) and the list shows it.
packed_code() {
  python3 -c 'import sys; g = sys.argv[1].strip("{}").replace("-", "")
print(g[7::-1] + g[11:7:-1] + g[15:11:-1] + "".join(g[i + 1] + g[i] for i in range(16, 32, 2)))' "$1"
}
has_icon() {
  local key icon
  key="HKCU\Software\Microsoft\Installer\Products\\$(packed_code "$1")"
  icon="$(reg_value "$key" ProductIcon)"
  [[ -n "$icon" && -s "$(winepath -u "$icon")" ]] || { echo "    icon: '$icon'"; return 1; }
}
installed() {
  local code="$1" version="$2"
  check "$version: the program is under the local programs folder" test -f "$program"
  check "$version: the Start menu has its shortcut, to the installed program" shortcut_names_the_program
  check "$version: the installed programs list it" has_entry "$code"
  check "$version: its entry names it" test "$(entry_value "$code" DisplayName)" == Scurrik
  check "$version: its entry gives the version" test "$(entry_value "$code" DisplayVersion)" == "$version"
  check "$version: its entry gives the publisher" test "$(entry_value "$code" Publisher)" == Fennacre
  check "$version: its entry has the program's icon" has_icon "$code"
}

# ---- nothing yet
check "a fresh prefix has no program" test ! -e "$local_programs/Scurrik"
check "a fresh prefix has no entry" no_entry "$old_code"
programs_folder_was_there=no
[[ -e "$local_programs" ]] && programs_folder_was_there=yes

# ---- the older version, started from its shortcut
check "the older version installs quietly" wine_run msiexec /i "$(winepath -w "$old_msi")" /qn
installed "$old_code" "$old_version"
folder_w="$(winepath -w "$local_programs/Scurrik")\\"
check "$old_version: its entry gives the install location" \
  test "$(entry_value "$old_code" InstallLocation)" == "$folder_w"
check "$old_version: its entry's help is the installed read-me" \
  bash -c "test '$(entry_value "$old_code" HelpLink)' == '${folder_w}README.txt' && test -s '$local_programs/Scurrik/README.txt'"
check "$old_version: nothing starts at log-on" test -z "$(reg_value "$run_key" Scurrik)"
check "$old_version: a quiet installation starts no copy" no_copy
check "the shortcut starts the program" wine_run start "$(winepath -w "$shortcut")"
check "$old_version: the copy from the shortcut runs, its windows shown" runs_installed
check "$old_version: the running copy says so, with its path" \
  test "$(reg_value "$running_key" Program)" == "$(winepath -w "$program")"

# ---- start at log-on and settings, as the settings dialog writes them
wine_run reg add "$settings_key" /v NumberOfScurrik /t REG_DWORD /d 3 /f >/dev/null
wine_run reg add "$run_key" /v Scurrik /d "\"$(winepath -w "$program")\"" /f >/dev/null
run_before="$(run_export)"
quoted_path() { [[ "$run_before" == '"Scurrik"="\"'*'Scurrik.exe\""' ]]; }
check "the start at log-on is set, the path in quotes" quoted_path

# ---- the newer version over it, quietly, while it runs
older_copies="$(copies)"
check "the newer version installs over it quietly" \
  wine_run msiexec /i "$(winepath -w "$new_msi")" /qn /l*v "$(winepath -w "$scratch/upgrade.log")"
older_ended() {
  local p i
  for ((i = 0; i < 300; ++i)); do
    for p in $older_copies; do
      [[ -d "/proc/$p" ]] && { sleep 0.1; continue 2; }
    done
    return 0
  done
  return 1
}
check "$version: the older copy has ended" older_ended
# The installer's log: the older copy was asked to close, and the request
# had returned (the copy ended), before the package looked for files in use.
closed_before_validation() {
  local closed validate
  closed="$(grep -n 'Action ended .*: CloseOlderCopy\.' "$scratch/upgrade.log" | cut -d: -f1)"
  validate="$(grep -n 'Action start .*: InstallValidate\.' "$scratch/upgrade.log" | cut -d: -f1)"
  [[ -n "$closed" && -n "$validate" ]] && ((closed < validate))
}
check "$version: the older copy was closed before the files in use were looked for" \
  closed_before_validation
installed "$new_code" "$version"
check "$version: the program is the release's" cmp -s "$program" "$made/build/bin/Scurrik.exe"
check "$version: the older version's entry is gone" no_entry "$old_code"
check "$version: the user's settings are kept" test "$(reg_value "$settings_key" NumberOfScurrik)" == 0x3
run_after="$(run_export)"
same_run_value() {
  [[ "$run_after" == "$run_before" ]] || { echo "    before: $run_before"; echo "    after:  $run_after"; return 1; }
}
check "$version: the start at log-on is byte for byte as it was" same_run_value
check "$version: the note that an upgrade was removing the older version is gone" \
  test -z "$(reg_value 'HKCU\Software\Fennacre\Scurrik\Installer' Upgrading)"
check "$version: the newer version runs again, as a copy ran before" runs_installed
a_new_copy() {
  local p
  for p in $(copies); do
    [[ " $(echo $older_copies) " == *" $p "* ]] && return 1
  done
  return 0
}
check "$version: the running copy is a new one" a_new_copy
check "$version: the restarted copy says so" test -n "$(reg_value "$running_key" Program)"
check "$version: the restarted copy is ended" timeout 60 wine "$remote" close </dev/null
check "$version: a copy ended in order takes its mark with it" test -z "$(reg_value "$running_key" Program)"

# ---- removed while it runs
wine "$(winepath -w "$program")" </dev/null 2>>"$scratch/wine.log" &
running=$!
check "$version: the installed program runs" runs_installed
check "it is removed quietly" wine_run msiexec /x "$(winepath -w "$new_msi")" /qn
ended_in_order() {
  local status
  no_copy || { echo "    a copy still runs"; return 1; }
  kill -0 "$running" 2>/dev/null && sleep 5
  kill -0 "$running" 2>/dev/null && { echo "    wine still runs"; return 1; }
  wait "$running"
  status=$?
  [[ "$status" == 0 ]] || { echo "    exit status $status"; return 1; }
}
check "the running copy ended first, in order" ended_in_order
removed() {
  check "removed: the program's folder is gone" test ! -e "$local_programs/Scurrik"
  if [[ "$programs_folder_was_there" == no ]]; then
    check "removed: the local programs folder, which the package made, is gone" test ! -e "$local_programs"
  fi
  check "removed: the shortcut is gone" test ! -e "$shortcut"
  check "removed: the entry is gone" no_entry "$new_code"
  check "removed: nothing starts at log-on" test -z "$(reg_value "$run_key" Scurrik)"
  check "removed: no mark of a running copy" test -z "$(reg_value "$running_key" Program)"
  check "removed: the user's settings are the user's" test "$(reg_value "$settings_key" NumberOfScurrik)" == 0x3
}
removed

# ---- installed as a double-click installs it: the full user interface
check "the newer version installs with its user interface" \
  wine_run msiexec /i "$(winepath -w "$new_msi")"
installed "$new_code" "$version"
check "$version: the program runs when the installation is done" runs_installed

# ---- the older version over the newer one: refused, with the message
wine msiexec /i "$(winepath -w "$old_msi")" </dev/null 2>>"$scratch/wine.log" &
downgrade=$!
# Wine shows a refusing launch condition in a message box of this title.
timeout 90 wine "$remote" message "Install Failed" 60 </dev/null >"$scratch/downgrade.txt" 2>>"$scratch/wine.log"
check "the older version is refused with the package's message" \
  grep -qx "已经安装了更新版本的 Scurrik。" "$scratch/downgrade.txt"
wait "$downgrade"
downgrade_status=$?
check "the refused installation fails" test "$downgrade_status" != 0
check "$version: still the newer version's program" cmp -s "$program" "$made/build/bin/Scurrik.exe"
newer_alone() { has_entry "$new_code" && ! has_entry "$old_code"; }
check "$version: still the newer version's entry alone" newer_alone
check "$version: the copy that ran still runs" runs_installed
check "it is removed quietly again" wine_run msiexec /x "$(winepath -w "$new_msi")" /qn
check "the copy ended" no_copy
removed

# ---- quietly, asked to start the program
check "the newer version installs quietly with LAUNCH=1" \
  wine_run msiexec /i "$(winepath -w "$new_msi")" /qn LAUNCH=1
check "$version: the program runs as asked" runs_installed
check "it is removed quietly once more" wine_run msiexec /x "$(winepath -w "$new_msi")" /qn
check "the copy ended once more" no_copy

echo "$passed passed, $failed failed"
if ((failed == 0)); then
  rm -rf "$scratch"
  exit 0
fi
exit 1
