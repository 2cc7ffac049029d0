# Sourced by the test launcher (tools/wine-exec) and by the run, stress and
# bench scripts: a private X display and a fresh 32-bit Wine prefix, prepared
# so that Wine neither hangs nor lies under tests, and torn down again by
# wine_session_end, or by the session's watchdog when the shell that opened
# it dies without doing so (kill -9, a test runner's time-out).
#
#   wine_session_begin DIR KEEPER [KIND]
#       A session in DIR (the prefix in DIR/prefix); exports DISPLAY and
#       WINEPREFIX. KEEPER is WineKeeper.exe. KIND, by default
#       $SCURRIK_SESSION or else plain:
#         plain           Xvfb with one screen of $SCURRIK_SCREEN (1024x768x24)
#         monitors-right  Xorg's dummy driver with two 640x480 monitors, the
#                         second right of the primary
#         monitors-left   the same with the second left of the primary, where
#                         Wine puts it at negative x
#         openbox         Xvfb with the openbox window manager; the prefix is
#                         set for a display with a window manager, as
#                         tools/run.sh sets the user's
#       With $SCURRIK_LOGPIXELS set (96 = 100 %, 144 = 150 %, 192 = 200 %,
#       288 = 300 %), the prefix's display scale, which every monitor of the
#       session shares.
#       With $SCURRIK_FONT_REPLACEMENTS=none, a prefix without the font
#       replacements of the registry file (no Chinese font in place of 宋体
#       and SimSun), as a prefix is that Wine makes for a user; by default
#       (yes) the prefix has them.
#       Answers non-zero when a step fails; the half-open session is still
#       for wine_session_end to tear down.
#   wine_session_end [DIR]
#       Ends every process of the session (wineserver -k for its own prefix
#       first, which writes the registry), its window manager and its X
#       server, and removes DIR. By default the session begun last.
#
# What a session started is recorded in DIR/session.state, so that a session
# can be ended from any shell, by its watchdog too.

wine_session_here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# The registry settings of every prefix made here.
WINE_SESSION_REG="${WINE_SESSION_REG:-$wine_session_here/wine-prefix.reg.in}"

# ---- prefixes

# What a prepared prefix was made from: the Wine version and the registry
# file. A prefix whose stamp differs is out of date.
wine_prefix_stamp() {
  printf '%s\n%s\n%s\n' "$(wine --version 2>/dev/null)" "$(sha256sum <"$WINE_SESSION_REG" | cut -d' ' -f1)" \
    "fonts: ${WINE_PREFIX_FONTS[*]}"
}

# Fonts of Wine's own that a prefix lacks. Wine draws the caption buttons and
# the menus' check marks and arrows with Marlett, a symbol font that maps
# "r" to the close cross. Debian's Wine ships it (fonts-wine) but does not
# look in that folder, so a fresh prefix has no Marlett: the font mapper
# takes a text font instead, and every title bar shows the letter "r" where
# the close button's cross belongs. A font in the prefix's own Fonts folder
# is found.
WINE_PREFIX_FONTS=(marlett.ttf)

# The folder of Wine's own fonts: beside the wine in $PATH, or a packaged one.
wine_fonts_dir() {
  local wine dir
  wine="$(command -v wine 2>/dev/null || true)"
  for dir in ${wine:+"$(dirname "$(readlink -f "$wine")")/../share/wine/fonts"} \
    /usr/share/wine/fonts /usr/local/share/wine/fonts /opt/wine-stable/share/wine/fonts; do
    if [[ -f "$dir/${WINE_PREFIX_FONTS[0]}" ]]; then
      echo "$dir"
      return 0
    fi
  done
  return 1
}

# Copies those fonts into the prefix $WINEPREFIX (where its Wine looks first).
wine_prefix_add_fonts() {
  local from to="$WINEPREFIX/drive_c/windows/Fonts" font
  if ! from="$(wine_fonts_dir)"; then
    echo "wine-session: Wine's own fonts (${WINE_PREFIX_FONTS[*]}) were not found; title bars show letters for their buttons" >&2
    return 0
  fi
  mkdir -p "$to" || return 1
  for font in "${WINE_PREFIX_FONTS[@]}"; do
    cp -f "$from/$font" "$to/$font" || return 1
  done
}

# Applies the registry file to the prefix $WINEPREFIX (bounded), and adds
# the fonts.
wine_prefix_apply_reg() {
  local reg="$WINEPREFIX/prefix.reg"
  # regedit reads a version 5 file as UTF-16 with a byte order mark.
  { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE "$WINE_SESSION_REG"; } >"$reg" || return 1
  timeout 60 wine regedit /S "$(timeout 30 winepath -w "$reg")" >/dev/null 2>&1 </dev/null &&
    wine_prefix_add_fonts
}

# Boots a new prefix in DIR and applies the registry file. No Mono or Gecko:
# nothing here needs them, and their installers would ask. Every step is
# bounded; on failure nothing of the prefix keeps running.
wine_prefix_boot() {
  (
    export WINEPREFIX="$1" WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    unset DISPLAY
    if timeout 180 wineboot -i >/dev/null 2>&1 </dev/null && wine_prefix_apply_reg &&
      timeout 60 wineserver -w; then
      exit 0
    fi
    timeout 20 wineserver -k >/dev/null 2>&1
    exit 1
  )
}

# A prepared prefix is kept as a template next to the build and copied for
# every session: booting a new one takes 6 to 12 seconds, a copy under one.
# The template holds no setting of the program, so every session starts with
# an empty Scurrik key in HKCU. It is made again when Wine or the registry
# file changed. Sessions that start together wait for each other here.
#
#   wine_template_make TEMPLATE [COPY]  # and copies it to COPY
wine_template_make() {
  local template="$1" copy="${2:-}" stamp lock status=0
  stamp="$(wine_prefix_stamp)"
  mkdir -p "$(dirname "$template")" || return 1
  exec {lock}>"$template.lock"
  if ! flock -w 300 "$lock"; then
    echo "wine-session: the template $template stayed locked" >&2
    exec {lock}>&-
    return 1
  fi
  if [[ ! -f "$template/.ready" || "$(cat "$template/.ready")" != "$stamp" ]]; then
    rm -rf "$template" "$template.tmp"
    # The lock is not handed to the prefix's wineserver.
    if wine_prefix_boot "$template.tmp" {lock}>&-; then
      echo "$stamp" >"$template.tmp/.ready"
      mv "$template.tmp" "$template"
    else
      echo "wine-session: making the prefix template $template failed" >&2
      rm -rf "$template.tmp"
      status=1
    fi
  fi
  if ((status == 0)) && [[ -n "$copy" ]]; then
    rm -rf "$copy"
    cp -a "$template" "$copy" || status=1
  fi
  exec {lock}>&-
  return "$status"
}

# Whether a window manager runs on $DISPLAY: one that follows the desktop
# conventions names its own check window on the root window, and that window
# names itself (a property left behind by a window manager that died does
# not).
wine_display_has_wm() {
  local root own
  root="$(xprop -root -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*# \(0x[0-9a-fA-F]*\).*/\1/p' || true)"
  [[ -n "$root" ]] || return 1
  own="$(xprop -id "$root" -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*# \(0x[0-9a-fA-F]*\).*/\1/p' || true)"
  [[ "$own" == "$root" ]]
}

# Sets the X11 driver of the prefix $WINEPREFIX for the display $DISPLAY.
# Where a window manager runs, Wine's default, managed mode: the window
# manager frames and stacks the dialogs, and windows that should not be
# managed (the creatures, the props) stay out of its hands anyway. With none,
# "Managed"="N": unmanaged windows keep DestroyWindow and the tray icon's
# delete from stalling for two seconds each, and Wine draws the captions.
wine_prefix_match_display() {
  local managed=N
  if wine_display_has_wm; then managed=Y; fi
  timeout 60 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d "$managed" /f \
    >/dev/null 2>&1 </dev/null
}

# The display scale of the prefix $WINEPREFIX: Wine reads LogPixels when its
# server starts, so the server that wrote it is ended before any program of
# the session runs.
wine_prefix_set_logpixels() {
  local dpi="$1"
  if [[ ! "$dpi" =~ ^[0-9]+$ ]] || ((dpi < 48 || dpi > 480)); then
    echo "wine-session: SCURRIK_LOGPIXELS must be a dpi from 48 to 480, not '$dpi'" >&2
    return 1
  fi
  (
    unset DISPLAY
    status=0
    timeout 60 wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
      >/dev/null 2>&1 </dev/null || status=1
    # Ending the server writes the registry to disk.
    timeout 20 wineserver -k >/dev/null 2>&1 </dev/null
    timeout 20 wineserver -w >/dev/null 2>&1 </dev/null || status=1
    exit "$status"
  )
}

# Takes the font replacements of the registry file out of the prefix
# $WINEPREFIX again. Each process reads them when it starts; the server is
# ended so that the change is on disk before any program of the session.
wine_prefix_drop_font_replacements() {
  (
    unset DISPLAY
    status=0
    timeout 60 wine reg delete 'HKCU\Software\Wine\Fonts\Replacements' /f \
      >/dev/null 2>&1 </dev/null || status=1
    timeout 20 wineserver -k >/dev/null 2>&1 </dev/null
    timeout 20 wineserver -w >/dev/null 2>&1 </dev/null || status=1
    exit "$status"
  )
}

# The display scale of the user's own Wine, where it knows one: LogPixels of
# the user's prefix ($WINEPREFIX, else ~/.wine), as winecfg sets it for a
# HiDPI screen, read from its registry file without starting Wine there.
# Prints nothing where there is none.
wine_user_logpixels() {
  local reg="${WINEPREFIX:-$HOME/.wine}/user.reg" hex
  [[ -f "$reg" ]] || return 0
  hex="$(sed -n '/^\[Control Panel\\\\Desktop\]/,/^\[/s/^"LogPixels"=dword:\([0-9a-fA-F]\{1,8\}\)$/\1/p' "$reg" | head -1)"
  [[ -n "$hex" ]] && echo "$((16#$hex))"
  return 0
}

# The user's own prefix for tools/run.sh: made once like a template, brought
# up to date (the registry file applied again, the program's settings kept)
# when it was made from an older registry file or by an older run, and set
# for the display of this run, at the user's display scale where one is
# known ($SCURRIK_LOGPIXELS, else that of the user's own Wine).
wine_user_prefix_prepare() {
  local prefix="$1" stamp dpi
  stamp="$(wine_prefix_stamp)"
  dpi="${SCURRIK_LOGPIXELS:-$(wine_user_logpixels)}"
  if [[ ! -f "$prefix/system.reg" ]]; then
    rm -rf "$prefix.tmp"
    mkdir -p "$(dirname "$prefix")" || return 1
    wine_prefix_boot "$prefix.tmp" || return 1
    echo "$stamp" >"$prefix.tmp/.ready"
    rm -rf "$prefix"
    mv "$prefix.tmp" "$prefix"
  fi
  (
    export WINEPREFIX="$prefix" WINEARCH=win32 WINEDEBUG=-all
    if [[ "$(cat "$prefix/.ready" 2>/dev/null)" != "$stamp" ]]; then
      wine_prefix_apply_reg || exit 1
      echo "$stamp" >"$prefix/.ready"
    fi
    wine_prefix_match_display || exit 1
    if [[ -n "$dpi" ]]; then wine_prefix_set_logpixels "$dpi" || exit 1; fi
  )
}

# ---- sessions

wine_session_record() {
  echo "$2=$3" >>"$1/session.state"
}

wine_session_value() {
  sed -n "s/^$2=//p" "$1/session.state" 2>/dev/null | tail -1
}

# A process as pid:start-time, so that a later kill never hits a process
# that got the pid after it ended. Builtins only: the watchdog asks once a
# second.
wine_session_tag() {
  local stat
  local -a fields
  read -r stat 2>/dev/null <"/proc/$1/stat" || return 1
  read -r -a fields <<<"${stat##*) }"
  [[ -n "${fields[19]:-}" ]] || return 1
  echo "$1:${fields[19]}"
}

wine_session_tag_alive() {
  local tag="$1" stat
  local -a fields
  [[ -n "$tag" ]] || return 1
  read -r stat 2>/dev/null <"/proc/${tag%%:*}/stat" || return 1
  read -r -a fields <<<"${stat##*) }"
  # A zombie has ended; only its parent's wait is missing.
  [[ "${fields[0]:-}" != Z && "${tag%%:*}:${fields[19]:-}" == "$tag" ]]
}

wine_session_kill_tag() {
  local tag="$1" i
  wine_session_tag_alive "$tag" || return 0
  kill "${tag%%:*}" 2>/dev/null
  for i in $(seq 1 20); do
    wine_session_tag_alive "$tag" || return 0
    sleep 0.1
  done
  kill -9 "${tag%%:*}" 2>/dev/null
}

# Every process whose environment names this session (its X server, window
# manager, keeper and what they started) or its prefix (every Wine process
# of the session, its wineserver too).
wine_session_processes() {
  local dir="$1" prefix="$2"
  grep -lzxF -e "SCURRIK_SESSION_DIR=$dir" -e "WINEPREFIX=${prefix:-$dir/prefix}" \
    /proc/[0-9]*/environ 2>/dev/null | sed 's|^/proc/\([0-9]*\)/environ$|\1|' |
    grep -vxF -e "$$" -e "${BASHPID:-$$}" || true
}

# Records a process that the session started (in the background, with
# SCURRIK_SESSION_DIR in its environment, detached from the caller's pipes:
# a test runner waits for every holder of its output pipe).
wine_session_note() {
  local dir="$1" key="$2" pid="$3"
  wine_session_record "$dir" "$key" "$(wine_session_tag "$pid" || echo "$pid:0")"
}

# The display: Xvfb picks a free number and reports it.
wine_session_start_xvfb() {
  local dir="$1" fifo="$1/displayfd" number=""
  mkfifo "$fifo" || return 1
  SCURRIK_SESSION_DIR="$dir" Xvfb -displayfd 3 -screen 0 "${SCURRIK_SCREEN:-1024x768x24}" \
    -nolisten tcp -noreset 3>"$fifo" >"$dir/x.log" 2>&1 </dev/null &
  WINE_SESSION_XVFB=$!
  wine_session_note "$dir" x "$WINE_SESSION_XVFB"
  read -r -t 30 number <"$fifo"
  rm -f "$fifo"
  [[ "$number" =~ ^[0-9]+$ ]] || return 1
  export DISPLAY=":$number"
}

# Two monitors: Xvfb cannot give Wine two, Xorg's dummy driver can. Its
# virtual screen holds both; RandR lays out the second output beside the
# primary. The server shares the current virtual terminal instead of taking
# one of its own, so that a run on a machine with a console never switches
# it.
wine_session_start_monitors() {
  local dir="$1" side="$2" fifo="$1/displayfd" number="" i
  mkdir -p "$dir/xorg.conf.d" || return 1
  cat >"$dir/xorg.conf" <<'EOF'
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 16384
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0 - 1000.0
  VertRefresh 5.0 - 200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 1280 480
  EndSubSection
EndSection
EOF
  mkfifo "$fifo" || return 1
  # The server itself, not the wrapper that lets only a console's user start
  # one: as any user it runs without a console.
  local xorg=/usr/lib/xorg/Xorg
  [[ -x "$xorg" ]] || xorg=Xorg
  SCURRIK_SESSION_DIR="$dir" "$xorg" -displayfd 3 -config "$dir/xorg.conf" -configdir "$dir/xorg.conf.d" \
    -logfile "$dir/xorg.log" -noreset -nolisten tcp -novtswitch -sharevts +extension RANDR \
    3>"$fifo" >"$dir/x.log" 2>&1 </dev/null &
  WINE_SESSION_XVFB=$!
  wine_session_note "$dir" x "$WINE_SESSION_XVFB"
  read -r -t 30 number <"$fifo"
  rm -f "$fifo"
  [[ "$number" =~ ^[0-9]+$ ]] || return 1
  export DISPLAY=":$number"
  # RandR answers a moment after the socket is there.
  for i in $(seq 1 100); do
    if xrandr --output DUMMY0 --primary --mode 640x480 --pos 0x0 >/dev/null 2>&1; then break; fi
    sleep 0.1
  done
  xrandr --addmode DUMMY1 640x480 >/dev/null 2>&1 &&
    xrandr --output DUMMY1 --mode 640x480 "--$side-of" DUMMY0 >/dev/null 2>&1 || return 1
  [[ "$(xrandr --listmonitors 2>/dev/null | sed -n 's/^Monitors: //p')" == 2 ]]
}

# A window manager: openbox with its packaged configuration, none of the
# user's, and nothing remembered in the user's home.
wine_session_start_openbox() {
  local dir="$1" i
  mkdir -p "$dir/xdg-config" "$dir/xdg-cache" "$dir/xdg-data" || return 1
  SCURRIK_SESSION_DIR="$dir" XDG_CONFIG_HOME="$dir/xdg-config" XDG_CACHE_HOME="$dir/xdg-cache" \
    XDG_DATA_HOME="$dir/xdg-data" openbox --sm-disable >"$dir/wm.log" 2>&1 </dev/null &
  WINE_SESSION_WM_PID=$!
  wine_session_note "$dir" wm "$WINE_SESSION_WM_PID"
  for i in $(seq 1 100); do
    if wine_display_has_wm; then return 0; fi
    sleep 0.1
  done
  return 1
}

wine_session_has_explorer() {
  local p
  for p in $(pgrep -u "$(id -u)" -f 'explorer.exe' || true); do
    if tr '\0' '\n' 2>/dev/null <"/proc/$p/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX"; then
      return 0
    fi
  done
  return 1
}

# Watches the shell that opened a session and ends the session when that
# shell is gone while the session is not; quits once the session is ended.
wine_session_watch() {
  local dir="$1" owner
  owner="$(wine_session_value "$dir" owner)"
  # A session begun afresh in the same folder (a run started again at once)
  # has an owner of its own and a watchdog of its own.
  mine() { [[ -f "$dir/session.state" && "$(wine_session_value "$dir" owner)" == "$owner" ]]; }
  while mine && wine_session_tag_alive "$owner"; do
    sleep 1
  done
  if mine; then wine_session_end "$dir"; fi
}

wine_session_begin() {
  local dir="$1" keeper="$2" kind="${3:-${SCURRIK_SESSION:-plain}}" i
  case "$kind" in
    plain | monitors-right | monitors-left | openbox) ;;
    *)
      echo "wine-session: no session kind '$kind'" >&2
      return 1
      ;;
  esac
  mkdir -p "$dir" || return 1
  WINE_SESSION_DIR="$(cd "$dir" && pwd)"
  dir="$WINE_SESSION_DIR"
  WINE_SESSION_XVFB="" WINE_SESSION_KEEPER_PID="" WINE_SESSION_WM_PID=""
  : >"$dir/session.state"
  wine_session_record "$dir" owner "$(wine_session_tag "$$")"
  # The watchdog belongs to no process group of the caller and to no process
  # tree under it: neither a Ctrl+C nor a test runner's kill of the tree
  # reaches it.
  setsid -f bash -c 'source "$1" && wine_session_watch "$2"' wine-session-watch \
    "$wine_session_here/wine-session.sh" "$dir" </dev/null >/dev/null 2>&1

  local template="${SCURRIK_BUILD:-$dir/..}/wine-template"
  wine_template_make "$template" "$dir/prefix" || return 1
  export WINEPREFIX="$dir/prefix" WINEARCH=win32 WINEDEBUG=-all
  export WINE_SESSION_PREFIX="$WINEPREFIX"
  wine_session_record "$dir" prefix "$WINEPREFIX"
  case "${SCURRIK_FONT_REPLACEMENTS:-yes}" in
    yes) ;;
    none) wine_prefix_drop_font_replacements || return 1 ;;
    *)
      echo "wine-session: SCURRIK_FONT_REPLACEMENTS must be yes or none, not '$SCURRIK_FONT_REPLACEMENTS'" >&2
      return 1
      ;;
  esac
  if [[ -n "${SCURRIK_LOGPIXELS:-}" ]]; then wine_prefix_set_logpixels "$SCURRIK_LOGPIXELS" || return 1; fi

  case "$kind" in
    plain) wine_session_start_xvfb "$dir" || return 1 ;;
    monitors-right) wine_session_start_monitors "$dir" right || return 1 ;;
    monitors-left) wine_session_start_monitors "$dir" left || return 1 ;;
    openbox)
      wine_session_start_xvfb "$dir" || return 1
      wine_session_start_openbox "$dir" || return 1
      wine_prefix_match_display || return 1
      ;;
  esac

  # The first GUI process of a prefix starts explorer.exe, which inherits
  # that process's output pipe. Start an idle GUI process of our own first,
  # detached from every pipe of the caller, so that no test waits on
  # explorer. It starts the prefix's wineserver, which ends by itself a few
  # seconds after its last process.
  SCURRIK_SESSION_DIR="$dir" setsid wine "$keeper" >/dev/null 2>&1 </dev/null &
  WINE_SESSION_KEEPER_PID=$!
  wine_session_note "$dir" keeper "$WINE_SESSION_KEEPER_PID"
  for i in $(seq 1 100); do
    if wine_session_has_explorer; then return 0; fi
    sleep 0.1
  done
  echo "wine-session: explorer did not start in $WINEPREFIX" >&2
  return 1
}

wine_session_end() {
  local dir="${1:-${WINE_SESSION_DIR:-}}" prefix=""
  [[ -n "$dir" && -d "$dir" ]] || return 0
  dir="$(cd "$dir" && pwd)"
  if [[ -f "$dir/session.state" ]]; then
    prefix="$(wine_session_value "$dir" prefix)"
    # In a subshell of its own, so that a caller's set -e cannot cut the
    # teardown short.
    (
      set +e
      wine_session_teardown "$dir" "$prefix"
    )
  fi
  if [[ "$dir" == "${WINE_SESSION_DIR:-}" ]]; then
    WINE_SESSION_DIR="" WINE_SESSION_XVFB="" WINE_SESSION_KEEPER_PID="" WINE_SESSION_WM_PID=""
    if [[ -n "$prefix" && "${WINEPREFIX:-}" == "$prefix" ]]; then unset WINEPREFIX WINE_SESSION_PREFIX; fi
  fi
  return 0
}

wine_session_teardown() {
  local dir="$1" prefix="$2" tag p
  if [[ -n "$prefix" && -d "$prefix" ]]; then
    WINEPREFIX="$prefix" timeout 20 wineserver -k >/dev/null 2>&1 </dev/null
    WINEPREFIX="$prefix" timeout 20 wineserver -w >/dev/null 2>&1 </dev/null
  fi
  for tag in $(wine_session_value "$dir" keeper) $(wine_session_value "$dir" wm) \
    $(wine_session_value "$dir" x); do
    wine_session_kill_tag "$tag"
  done
  # Whatever of the session outlived its server and its display.
  for p in $(wine_session_processes "$dir" "$prefix"); do kill -9 "$p" 2>/dev/null; done
  # The record goes last: a teardown cut short is done again by the
  # watchdog, which goes by the record.
  find "$dir" -mindepth 1 -maxdepth 1 ! -name session.state -exec rm -rf {} +
  rm -f "$dir/session.state"
  rmdir "$dir" 2>/dev/null
}
