#!/usr/bin/env bash
# Installs what is missing, builds, and starts Scurrik under Wine.
#
# With a usable X display ($DISPLAY), Scurrik runs there in a Wine prefix of
# its own (~/.local/share/scurrik/wine; your own Wine prefix is not touched)
# until it is ended: by its tray menu's Close, by the settings dialog's 退出
# (Exit), or by Ctrl+C or SIGTERM to this script, which end it the same
# orderly way and wait for it; a second Ctrl+C ends it at once. Where a
# window manager runs, the prefix lets it manage the program's dialogs. When
# Scurrik runs there already, this start hands over to it (it opens its
# settings dialog) and ends.
#
# Without a display, it plays a demo on a private virtual display (a plain
# desktop) for SCURRIK_RUN_SECONDS (default 40), in a prefix and with
# settings of its own, and leaves in build/run/ (SCURRIK_RUN_OUT) a
# screenshot, an animation at real speed and what the demo saw at each frame
# (desktop.png, desktop.gif, demo.log); then it closes the program the way
# the tray menu does. The animation stores each frame as what changed since
# the one before; SCURRIK_RUN_FRAMES=1 keeps every frame whole, in frames/:
# as the animation shows it (shown-*.png) and the screen it was cut from
# (frame-*.png).
#
# Exit status: 0 when Scurrik ended by itself (tray menu, dialog) or the demo
# ran; 130 after a Ctrl+C, 143 after SIGTERM; 1 when something failed.
# SCURRIK_RUN_PREPARED=1 skips the package check and the build (the tests
# run it on a build they have made).
#
# It builds only what it runs: the program, the helpers that start, ask and
# close it, and the demo (tools/run.sh --targets prints that list); the
# tests and benchmarks are built by tools/test.sh.
#
# tools/run.sh --hide and --pause are for a desktop's keyboard shortcut: the
# copy that runs in this script's prefix hides its herd for an hour or
# brings it back (--hide), pauses it or lets it go on (--pause), as its
# tray menu's items do; nothing is built or set up, and the script ends at
# once: 0 when a running copy was told, 1 when none runs.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
targets=(Scurrik ScurrikRemote WineKeeper ScurrikDemo ScurrikCovers)
if [[ "${1:-}" == --targets ]]; then
  echo "${targets[*]}"
  exit 0
fi
build="${SCURRIK_BUILD:-$root/build}"
export SCURRIK_BUILD="$build"

say() { echo "run: $*"; }

# Passes /hide or /pause to the copy that runs in the prefix of the user's
# display: a copy of the program started with it hands the toggle over and
# ends (with 1 when no copy runs).
toggle_running() {
  local prefix="${XDG_DATA_HOME:-$HOME/.local/share}/scurrik/wine"
  if [[ -f "$prefix/system.reg" && -f "$build/bin/Scurrik.exe" ]] &&
    WINEPREFIX="$prefix" WINEARCH=win32 WINEDEBUG=-all \
      wine "$build/bin/Scurrik.exe" "/$1" >/dev/null 2>&1 </dev/null; then
    return 0
  fi
  echo "run: Scurrik does not run in $prefix" >&2
  return 1
}
case "${1:-}" in
  --hide) toggle_running hide; exit ;;
  --pause) toggle_running pause; exit ;;
esac

if [[ "${SCURRIK_RUN_PREPARED:-}" != 1 ]]; then
  say "checking the packages it needs (tools/setup.sh)"
  "$root/tools/setup.sh"
  if [[ -f "$build/build.ninja" ]]; then
    say "building into $build"
  else
    say "building into $build (the first build takes about a minute)"
  fi
  # Ninja's own progress, one line a step; nothing when all is up to date.
  "$root/tools/build.sh" "${targets[@]}" | { grep -v '^ninja: no work to do' || true; } || {
    echo "run: the build failed" >&2
    exit 1
  }
fi
exe="$build/bin/Scurrik.exe"
remote="$build/bin/ScurrikRemote.exe"
source "$root/tools/wine-session.sh"

# A dot every two seconds while a long step runs.
ticker_start() {
  (while sleep 2; do printf .; done) &
  ticker=$!
}
ticker_stop() {
  kill "$ticker" 2>/dev/null || true
  wait "$ticker" 2>/dev/null || true
  echo
}

# ---- on the user's display
if [[ -n "${DISPLAY:-}" ]] && xdpyinfo >/dev/null 2>&1; then
  prefix="${XDG_DATA_HOME:-$HOME/.local/share}/scurrik/wine"
  # A Ctrl+C or SIGTERM while the prefix is set up ends the script once that
  # step is done, before the program starts (the step itself may not heed
  # it: Wine's tools carry on).
  early=""
  trap 'early=INT' INT
  trap 'early=TERM' TERM HUP
  if [[ -f "$prefix/system.reg" ]]; then
    printf 'run: setting up the Wine prefix %s for %s' "$prefix" "$DISPLAY"
  else
    printf 'run: making the Wine prefix %s (once; 10 to 30 s)' "$prefix"
  fi
  ticker_start
  # Made on the first run, brought up to date on a later one, and set on
  # every run for this display: managed by its window manager when one runs
  # (so that the settings dialog and the About box get frames and task bar
  # entries like any other program's), unmanaged when none does.
  # Under Wine the program's idle priority class does not reach Linux; the
  # scheduler's idle class gives it (and its own wineserver) only time that
  # nothing else wants, as Windows does. The preparation runs in that class
  # too: the wineserver that its registry edits start serves the program
  # when it starts a moment later.
  prepared=1
  chrt --idle 0 bash -c 'source "$1" && wine_user_prefix_prepare "$2"' prepare \
    "$root/tools/wine-session.sh" "$prefix" || prepared=0
  ticker_stop
  # A Ctrl+C reaches the preparation too, which may then fail.
  if [[ -n "$early" ]]; then
    say "stopped before Scurrik started"
    WINEPREFIX="$prefix" timeout 20 wineserver -w >/dev/null 2>&1 </dev/null || true
    [[ "$early" == INT ]] && exit 130
    exit 143
  fi
  if ((!prepared)); then
    echo "run: the Wine prefix $prefix could not be prepared" >&2
    exit 1
  fi
  export WINEPREFIX="$prefix" WINEARCH=win32 WINEDEBUG=-all

  # A second start: the running copy opens its settings dialog, and this
  # start ends at once.
  if wine "$remote" wait 0 >/dev/null 2>&1 </dev/null; then
    say "Scurrik already runs in $prefix: it opens its settings dialog."
    wine "$exe" >/dev/null 2>&1 </dev/null || true
    exit 0
  fi

  # The program in a session and process group of its own: a Ctrl+C in the
  # terminal reaches this script only, which then ends the program in order.
  # Beside it, the companion that tells it where the window manager's
  # windows are (tools/companion/covers.c), through a pipe from the
  # companion to the program's standard input that nothing else holds: the
  # herd takes those windows as cover. It ends when the program closes the
  # pipe; without a window manager it reports none.
  covers="$build/bin/scurrik-covers"
  covers_pid=""
  if [[ -x "$covers" ]]; then
    exec {covers_fd}< <(exec setsid chrt --idle 0 "$covers" </dev/null)
    covers_pid=$!
    SCURRIK_NATIVE_WINDOWS=stdin chrt --idle 0 setsid wine "$exe" <&"$covers_fd" &
    program=$!
    exec {covers_fd}<&-
  else
    chrt --idle 0 setsid wine "$exe" </dev/null &
    program=$!
  fi
  signal="" asked=0
  # The first Ctrl+C or SIGTERM asks for the orderly shutdown, as the tray
  # menu's Close does; a second one ends every process of the prefix at once.
  on_signal() {
    if [[ -n "$signal" ]]; then
      if kill -0 "$program" 2>/dev/null; then
        say "ending Scurrik at once"
      else
        say "ending the Wine processes of its prefix at once"
      fi
      # Not waited for any more: the shell says nothing of its end.
      disown "$program" 2>/dev/null || true
      timeout 20 wineserver -k >/dev/null 2>&1 </dev/null || true
      kill -9 "$program" 2>/dev/null || true
      if [[ -n "$covers_pid" ]]; then kill "$covers_pid" 2>/dev/null || true; fi
      [[ "$signal" == INT ]] && exit 130
      exit 143
    fi
    signal="$1"
    asked=$(date +%s%N)
    if [[ "$1" == INT ]]; then
      say "ending Scurrik as its tray menu's Close does (Ctrl+C again ends it at once)"
    else
      say "ending Scurrik as its tray menu's Close does (a second signal or a Ctrl+C ends it at once)"
    fi
    # A program still starting is asked once its main window is there.
    ( (wine "$remote" wait 30 && wine "$remote" close) >/dev/null 2>&1 </dev/null ||
      say "Scurrik has not ended within 10 s of the request; a second Ctrl+C or signal ends it at once") &
  }
  trap 'on_signal INT' INT
  trap 'on_signal TERM' TERM HUP

  if wine "$remote" wait 30 >/dev/null 2>&1 </dev/null && [[ -z "$signal" ]]; then
    say "Scurrik runs on $DISPLAY. End it with its tray menu's Close (under Wine"
    say "\"Close Alt+F4\"), the settings dialog's 退出 (Exit), or Ctrl+C here."
  elif [[ -z "$signal" ]] && ! kill -0 "$program" 2>/dev/null; then
    echo "run: Scurrik did not start" >&2
  fi
  # A trapped signal ends a wait early; the program is waited for again
  # until it has ended.
  status=0
  while :; do
    if wait "$program"; then status=0; else status=$?; fi
    kill -0 "$program" 2>/dev/null || break
  done
  if [[ -n "$signal" ]]; then
    say "Scurrik ended with exit code $status, $(((($(date +%s%N) - asked) / 1000000))) ms after it was asked."
  else
    say "Scurrik ended with exit code $status."
  fi
  # The companion has ended with the pipe; one that has not is ended here.
  if [[ -n "$covers_pid" ]]; then kill "$covers_pid" 2>/dev/null || true; fi
  # Wine's explorer and the prefix's wineserver end on their own a moment
  # after the program: the script ends when they have.
  timeout 20 wineserver -w >/dev/null 2>&1 </dev/null || true
  [[ "$signal" == INT ]] && exit 130
  [[ "$signal" == TERM ]] && exit 143
  ((status == 0)) || exit 1
  exit 0
fi

# ---- the demo, on a private display
out="${SCURRIK_RUN_OUT:-$build/run}"
seconds="${SCURRIK_RUN_SECONDS:-40}"
rm -rf "$out"
mkdir -p "$out"
trap 'wine_session_end' EXIT
say "no display: a demo of ${seconds}s on a private display"
printf 'run: starting the display and a Wine prefix of the demo'\''s own'
ticker_start
if ! wine_session_begin "$out/session" "$build/bin/WineKeeper.exe"; then
  ticker_stop
  echo "run: the private display or its Wine prefix could not be started" >&2
  exit 1
fi
ticker_stop

# The demo's own settings, in the session's prefix: a short interval, so
# that much happens in little time; creatures that rest under a window until
# it is lifted (ActiveBehindWnd off), and then may fly over the windows.
reg="$out/session/demo.reg"
{
  printf '\xff\xfe'
  iconv -f UTF-8 -t UTF-16LE <<'EOF'
Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\Fennacre\Scurrik\Settings]
"Interval"=dword:00000064
"NumberOfScurrik"=dword:0000000c
"ActiveBehindWnd"="No"
"FlyOverWindow"="Yes"
EOF
} >"$reg"
timeout 60 wine regedit /S "$(winepath -w "$reg")" >/dev/null 2>&1 </dev/null || {
  echo "run: the demo's settings could not be written" >&2
  exit 1
}

# A desktop in the colour of Windows's. The tray icon sits in Wine's own
# small tray window at the top left.
xsetroot -display "$DISPLAY" -solid '#3a6ea5' || true
# About six frames a second, each with the time of its capture, from before
# the program starts until the demo ends, so that the animation begins
# before the first hatching; the frames taken before the egg showed are
# dropped below, all but the last.
: >"$out/session/frames"
(
  n=0
  while [[ ! -e "$out/session/demo-ended" ]] && kill -0 $$ 2>/dev/null; do
    frame="$out/session/frame-$(printf %04d "$n").png"
    before=$(date +%s%3N)
    if import -window root -display "$DISPLAY" "$frame" 2>/dev/null; then
      echo "$frame $before $(date +%s%3N)" >>"$out/session/frames"
      n=$((n + 1))
    fi
    rest=$((before + 160 - $(date +%s%3N)))
    ((rest <= 0)) || sleep "0.$(printf %03d "$rest")"
  done
) &
capture=$!
# Each start waits for the one before it, however slow the machine: the
# program starts only once a frame has been taken and the demo has looked
# for the egg and found none, so that the first frame kept below is surely
# taken before the egg showed.
wait_for() {
  local i
  for ((i = 0; i < 600; ++i)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
wait_for test -s "$out/session/frames" || true
# The demo, which waits for the program's egg and looks from the moment it
# shows. At normal priority: the demo is short, and the idle class would
# leave the creatures standing on a busy machine.
wine "$build/bin/ScurrikDemo.exe" "$(winepath -w "$out/session/demo.log")" "$seconds" \
  >/dev/null 2>&1 </dev/null &
demo=$!
demo_looking() {
  grep -q ' event looking for the egg' "$out/session/demo.log" 2>/dev/null || ! kill -0 "$demo" 2>/dev/null
}
wait_for demo_looking || true
wine "$exe" >/dev/null 2>&1 </dev/null &
if ! wine "$remote" wait 30 >/dev/null 2>&1 </dev/null; then
  echo "run: Scurrik did not start" >&2
  touch "$out/session/demo-ended"
  wait "$capture" || true
  exit 1
fi
say "Scurrik runs on $DISPLAY; the demo lays the bread, opens a window, lifts it and clicks"
next=10
begin=$SECONDS
while kill -0 "$demo" 2>/dev/null; do
  if ((SECONDS - begin >= next)); then
    say "$((SECONDS - begin))s"
    next=$((next + 10))
  fi
  sleep 0.5
done
wait "$demo" || true
touch "$out/session/demo-ended"
wait "$capture" || true
say "closing Scurrik as its tray menu's Close does"
wine "$remote" close >/dev/null 2>&1 </dev/null || true

# The frames from the last one taken before the egg showed: its capture
# ended before the demo's last look that found the egg hidden.
hidden_at=$(tr -d '\r' <"$out/session/demo.log" | awk '$2 == "hidden" { print $1; exit }')
awk -v at="${hidden_at:-0}" '{ line[NR] = $0; if ($3 < at) first = NR }
  END { for (i = (first ? first : 1); i <= NR; i++) print line[i] }' "$out/session/frames" \
  >"$out/session/frames.kept"
mv "$out/session/frames.kept" "$out/session/frames"
mapfile -t frames < <(cut -d' ' -f1 "$out/session/frames")

if ((${#frames[@]} == 0)); then
  echo "run: no frame was captured" >&2
  exit 1
fi
# What the demo saw at each frame (the observation nearest the middle of its
# capture), then its events, in seconds from the first frame, how many
# frames show the death that the pictures are cut to, and the most it saw at
# any of its looks (ten a second, more than there are frames).
# Beside it, for each frame, where the demo had put the pointer by then, and
# whether it clicked within the last 0.4 s.
awk -v frames="$out/session/frames" -v pointers="$out/session/pointers" 'BEGIN { n = 0; m = 0; q = 0 }
  { sub(/\r$/, "") }
  $2 == "seen" {
    t[n] = $1; line[n] = substr($0, index($0, "visible=")); n++
    for (i = 3; i <= NF; i++) {
      split($i, kv, "=")
      if (!(kv[1] in most) || kv[2] + 0 > most[kv[1]]) most[kv[1]] = kv[2] + 0
      if (!(kv[1] in order)) { order[kv[1]] = ++keys; key[keys] = kv[1] }
    }
    next
  }
  $2 == "event" {
    et[m] = $1; ev[m] = substr($0, index($0, " event ") + 7); m++; next
  }
  $2 == "pointer" { pt[q] = $1; px[q] = $3; py[q] = $4; pc[q] = ($5 == "click"); q++; next }
  $2 == "back" { back = $1; next }
  $2 == "hidden" && hidden == "" { hidden = $1; next }
  END {
    dying = 0
    while ((getline f < frames) > 0) {
      split(f, p, " ")
      if (first == "") first = p[2]
      mid = (p[2] + p[3]) / 2
      best = -1
      for (i = 0; i < n; i++) if (best < 0 || (t[i] - mid) ^ 2 < (t[best] - mid) ^ 2) best = i
      name = p[1]; sub(/.*\//, "", name)
      # The second and a half on its back: from half a second before the note.
      if (back != "" && mid >= back - 500 && mid <= back + 1000) dying++
      if (hidden != "" && p[3] < hidden) seen = "the egg has not shown yet"
      else seen = (best < 0 ? "nothing seen" : line[best])
      printf "%s at %.1fs: %s\n", name, (mid - first) / 1000, seen
      x = "-"; y = "-"; click = 0
      for (i = 0; i < q && pt[i] <= mid; i++) {
        x = px[i]; y = py[i]
        if (pc[i] && mid - pt[i] <= 400) click = 1
      }
      print x, y, click > pointers
    }
    for (j = 0; j < m; j++) printf "event at %.1fs: %s\n", (et[j] - first) / 1000, ev[j]
    if (back != "") printf "on its back at %.1fs: %d frames\n", (back - first) / 1000, dying
    printf "looks: %d; the most at any look:", n
    for (k = 1; k <= keys; k++) printf " %s=%d", key[k], most[key[k]]
    printf "\n"
  }' "$out/session/demo.log" >"$out/demo.log"

# The pictures show the scene, the part of the screen where the demo plays,
# at twice its size with its pixels kept sharp, and the pointer where the
# demo put it (the screen's own pictures leave it out), with a ring where it
# clicked.
# The demo notes its scene twice; the last one holds the deaths too.
read -r left top right bottom < <(tr -d '\r' <"$out/session/demo.log" |
  awk '$2 == "scene" { s = $3 " " $4 " " $5 " " $6 } END { if (s != "") print s }') || true
if [[ -z "${left:-}" ]]; then
  left=0 top=0 right=$(identify -format %w "${frames[0]}") bottom=$(identify -format %h "${frames[0]}")
fi
zoom=2
mapfile -t pointer <"$out/session/pointers"
say "cutting the frames to the scene"
shown=()
for ((i = 0; i < ${#frames[@]}; i++)); do
  draw=()
  read -r x y click <<<"${pointer[i]:-- - 0}"
  if [[ "$x" != - ]] && ((x >= left && x < right && y >= top && y < bottom)); then
    sx=$(((x - left) * zoom)) sy=$(((y - top) * zoom))
    # An arrow pointer of the usual shape, its tip at the point.
    arrow="$sx,$sy $sx,$((sy + 25)) $((sx + 6)),$((sy + 19)) $((sx + 10)),$((sy + 29)) $((sx + 14)),$((sy + 27)) $((sx + 10)),$((sy + 18)) $((sx + 18)),$((sy + 18))"
    if ((click)); then
      draw+=(-fill none -stroke '#ffd000' -strokewidth 3 -draw "circle $sx,$sy $((sx + 18)),$sy")
    fi
    draw+=(-fill white -stroke black -strokewidth 1.5 -draw "polygon $arrow")
  fi
  picture="$out/session/shown-$(printf %04d "$i").png"
  convert "${frames[i]}" -crop "$((right - left))x$((bottom - top))+$left+$top" +repage \
    -scale "$((zoom * 100))%" "${draw[@]}" "$picture" && shown+=("$picture")
done
if ((${#shown[@]} == 0)); then
  echo "run: no frame could be cut to the scene" >&2
  exit 1
fi
if [[ "${SCURRIK_RUN_FRAMES:-}" == 1 ]]; then
  mkdir -p "$out/frames"
  cp "${frames[@]}" "${shown[@]}" "$out/frames/"
fi

# The screenshot: of the frames with a creature under the window, the one
# with the most creatures in the scene (the latest of those).
pick=$(grep -E '^frame-[0-9]+\.png ' "$out/demo.log" |
  awk '{ u = $0; sub(/.* under=/, "", u); n = $0; sub(/.* scene=/, "", n)
         score = (u + 0 > 0 ? 100 : 0) + n
         if (score >= best) { best = score; at = NR - 1 } } END { print at + 0 }')
cp "${shown[pick]:-${shown[-1]}}" "$out/desktop.png"

# The animation at real speed: each frame lasts until the next was taken.
# The frames are stored as what changed since the one before, in 64
# colours taken from a few of them; it is made in parts of 20 frames, which
# ImageMagick's memory limits allow, and the parts are joined. The short
# sequence beside it (sequence/) is a dozen of its frames as pictures of
# their own, for a viewer that cannot show an animation or split one.
mapfile -t taken < <(cut -d' ' -f2 "$out/session/frames")
say "making the animation"
convert "${shown[0]}" "${shown[${#shown[@]} / 2]}" "${shown[-1]}" "$out/desktop.png" -append \
  +dither -colors 64 "$out/session/palette.gif"
parts=()
for ((first = 0; first < ${#shown[@]}; first += 20)); do
  args=()
  for ((i = first; i < first + 20 && i < ${#shown[@]}; i++)); do
    if ((i + 1 < ${#shown[@]})); then
      delay=$(((taken[i + 1] - taken[i] + 5) / 10))
    else
      delay=100
    fi
    args+=(-delay "$delay" "${shown[i]}")
  done
  part="$out/session/part-$(printf %04d "$first").gif"
  convert "${args[@]}" +dither -remap "$out/session/palette.gif" -layers Optimize "$part" &&
    parts+=("$part")
done
convert "${parts[@]}" -loop 0 "$out/desktop.gif"
# The dozen: evenly spread over the run, the one nearest the death that the
# pictures are cut to show moved to the middle of it (the demo notes a
# creature on its back half a second into the second and a half that it lies
# there, and the last such note is the death it chose).
mkdir -p "$out/sequence"
count=12
back=$(tr -d '\r' <"$out/session/demo.log" | awk '$2 == "back" { t = $1 } END { if (t) printf "%.0f\n", t + 250 }')
dying=-1
if [[ -n "$back" ]]; then
  dying=$(awk -v at="$back" '{ d = ($2 + $3) / 2 - at; if (d < 0) d = -d
    if (NR == 1 || d < best) { best = d; i = NR - 1 } } END { print i + 0 }' "$out/session/frames")
fi
picked=()
for ((k = 0; k < count; k++)); do picked+=($((k * (${#shown[@]} - 1) / (count - 1)))); done
if ((dying >= 0)); then
  near=0
  for ((k = 1; k < count; k++)); do
    if (((picked[k] - dying) ** 2 < (picked[near] - dying) ** 2)); then near=$k; fi
  done
  picked[near]=$dying
fi
for ((k = 0; k < count; k++)); do
  i=${picked[k]}
  cp "${shown[i]}" "$out/sequence/$(printf %02d "$((k + 1))")-at-$(sed -n "$((i + 1))s/^frame-[0-9]*\.png at \([0-9.]*\)s:.*/\1/p" "$out/demo.log")s.png"
done
say "screenshot: $out/desktop.png  animation (real speed): $out/desktop.gif"
say "a dozen of its frames: $out/sequence/  what the demo saw: $out/demo.log"
