#!/usr/bin/env bash
# Installs what is missing, builds, and starts Scurrik under Wine.
#
# With a usable X display ($DISPLAY), Scurrik runs there in a Wine prefix of
# its own (~/.local/share/scurrik/wine; your own Wine prefix is not touched)
# until you choose Close in its tray menu. Where a window manager runs, the
# prefix lets it manage the program's dialogs.
#
# Without one, it runs on a private virtual display (a plain desktop) for
# SCURRIK_RUN_SECONDS (default 40), leaves
# screenshots and an animation in build/run/ (desktop.png, desktop.gif), and
# closes again.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${SCURRIK_BUILD:-$root/build}"
export SCURRIK_BUILD="$build"

"$root/tools/setup.sh"
"$root/tools/build.sh" >/dev/null
exe="$build/bin/Scurrik.exe"
source "$root/tools/wine-session.sh"

if [[ -n "${DISPLAY:-}" ]] && xdpyinfo >/dev/null 2>&1; then
  prefix="${XDG_DATA_HOME:-$HOME/.local/share}/scurrik/wine"
  # Made on the first run, brought up to date on a later one, and set on
  # every run for this display: managed by its window manager when one runs
  # (so that the settings dialog and the About box get frames and task bar
  # entries like any other program's), unmanaged when none does.
  # Under Wine the program's idle priority class does not reach Linux; the
  # scheduler's idle class gives it (and its own wineserver) only time that
  # nothing else wants, as Windows does. The preparation runs in that class
  # too: the wineserver that its registry edits start serves the program
  # when it starts a moment later.
  if ! chrt --idle 0 bash -c 'source "$1" && wine_user_prefix_prepare "$2"' prepare \
    "$root/tools/wine-session.sh" "$prefix"; then
    echo "The Wine prefix $prefix could not be prepared" >&2
    exit 1
  fi
  export WINEPREFIX="$prefix" WINEARCH=win32 WINEDEBUG=-all
  echo "Scurrik runs on $DISPLAY; choose Close in its tray menu to end it."
  exec chrt --idle 0 wine "$exe"
fi

out="$build/run"
seconds="${SCURRIK_RUN_SECONDS:-40}"
rm -rf "$out"
mkdir -p "$out"
trap 'wine_session_end' EXIT
wine_session_begin "$out/session" "$build/bin/WineKeeper.exe"
echo "No display: Scurrik runs on the private display $DISPLAY for ${seconds}s."

# A desktop in the colour of Windows's. The tray icon sits in Wine's own
# small tray window at the top left.
xsetroot -display "$DISPLAY" -solid '#3a6ea5' || true
chrt --idle 0 wine "$exe" >/dev/null 2>&1 </dev/null &
wine "$build/bin/ScurrikRemote.exe" wait 30 >/dev/null 2>&1 </dev/null || {
  echo "Scurrik did not start" >&2
  exit 1
}

frames=()
for ((i = 0; i < seconds; i += 2)); do
  sleep 2
  frame="$out/frame-$(printf %03d "$i").png"
  import -window root -display "$DISPLAY" "$frame" 2>/dev/null && frames+=("$frame")
done
if ((${#frames[@]} > 0)); then
  cp "${frames[-1]}" "$out/desktop.png"
  convert -delay 50 -loop 0 "${frames[@]}" "$out/desktop.gif" 2>/dev/null || true
  rm -f "${frames[@]}"
fi
wine "$build/bin/ScurrikRemote.exe" close >/dev/null 2>&1 </dev/null || true
echo "Screenshot: $out/desktop.png  animation: $out/desktop.gif"
