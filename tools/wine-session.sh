# Sourced by the test, run and bench scripts: a private X display and a fresh
# 32-bit Wine prefix for this run, prepared so that Wine neither hangs nor
# lies under tests, and torn down again by wine_session_end.
#
#   wine_session_begin DIR KEEPER  # prefix in DIR/prefix; exports DISPLAY,
#                                  # WINEPREFIX; KEEPER is WineKeeper.exe
#   wine_session_end         # stops wineserver (writing the registry), Xvfb
#
# SCURRIK_SCREEN (default 1024x768x24) sets the virtual screen.

wine_session_here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# A prepared prefix is kept as a template next to the build and copied for
# every run: booting a new one takes 6 to 12 seconds, a copy under one. The
# template holds no setting of the program, so every run starts with an empty
# Scurrik key in HKCU.
wine_template_make() {
  local template="$1"
  local version
  version="$(wine --version 2>/dev/null)"
  if [[ -f "$template/.ready" && "$(cat "$template/.ready")" == "$version" ]]; then
    return 0
  fi
  rm -rf "$template" "$template.tmp"
  mkdir -p "$template.tmp"
  (
    export WINEPREFIX="$template.tmp" WINEARCH=win32 WINEDEBUG=-all
    # No Mono or Gecko: nothing here needs them, and their installers would ask.
    export WINEDLLOVERRIDES="mscoree,mshtml="
    unset DISPLAY
    wineboot -i >/dev/null 2>&1 </dev/null
    # regedit reads a version 5 file as UTF-16 with a byte order mark.
    { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE "$wine_session_here/wine-prefix.reg.in"; } \
      >"$template.tmp/prefix.reg"
    wine regedit /S "$(winepath -w "$template.tmp/prefix.reg")" >/dev/null 2>&1 </dev/null
    wineserver -w
  )
  echo "$version" >"$template.tmp/.ready"
  mv "$template.tmp" "$template"
}

wine_session_begin() {
  local dir="$1"
  local keeper="$2"
  mkdir -p "$dir"
  WINE_SESSION_DIR="$(cd "$dir" && pwd)"
  local template="${SCURRIK_BUILD:-$WINE_SESSION_DIR/..}/wine-template"
  wine_template_make "$template"
  rm -rf "$WINE_SESSION_DIR/prefix"
  cp -a "$template" "$WINE_SESSION_DIR/prefix"

  export WINEPREFIX="$WINE_SESSION_DIR/prefix" WINEARCH=win32 WINEDEBUG=-all

  # A display of our own: Xvfb picks a free number and reports it.
  local screen="${SCURRIK_SCREEN:-1024x768x24}"
  local fifo="$WINE_SESSION_DIR/displayfd"
  rm -f "$fifo"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset \
    3>"$fifo" >/dev/null 2>&1 </dev/null &
  WINE_SESSION_XVFB=$!
  local number
  read -r number <"$fifo"
  rm -f "$fifo"
  export DISPLAY=":$number"

  # The first GUI process of a prefix starts explorer.exe, which inherits that
  # process's output pipe. Start the server and an idle GUI process of our own
  # first, detached from every pipe of the caller, so that no test waits on
  # explorer.
  wineserver -p >/dev/null 2>&1 </dev/null
  setsid wine "$keeper" >/dev/null 2>&1 </dev/null &
  WINE_SESSION_KEEPER_PID=$!
  local i
  for i in $(seq 1 100); do
    if wine_session_has_explorer; then break; fi
    sleep 0.1
  done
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

wine_session_end() {
  if [[ -n "${WINEPREFIX:-}" ]]; then
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
  fi
  if [[ -n "${WINE_SESSION_KEEPER_PID:-}" ]]; then
    kill "$WINE_SESSION_KEEPER_PID" >/dev/null 2>&1 || true
  fi
  if [[ -n "${WINE_SESSION_XVFB:-}" ]]; then
    kill "$WINE_SESSION_XVFB" >/dev/null 2>&1 || true
    wait "$WINE_SESSION_XVFB" 2>/dev/null || true
  fi
  WINE_SESSION_XVFB="" WINE_SESSION_KEEPER_PID=""
}
