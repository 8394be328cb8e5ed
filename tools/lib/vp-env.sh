# Shared shell environment of ./poise, tools/wine-run and tools/poisehost: the project's Wine
# prefix, a private X display when none is given, and the shared-folder registry value.
# Source it; it defines functions and never runs anything by itself.

VP_ROOT=${VP_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
export WINEPREFIX=${VP_WINEPREFIX:-$VP_ROOT/build/wineprefix}
export WINEARCH=win32
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml="}
VP_DIST_WIN32=$VP_ROOT/build/win32/dist

vp_log() { printf '%s\n' "$*" >&2; }

# Starts Xvfb on a free display unless DISPLAY already names a live one. The display is ended
# by vp_cleanup, which callers run on exit.
VP_XVFB_PID=
vp_ensure_display() {
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then return 0; fi
  local n
  for n in $(seq 90 140); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1600x1200x24 -nolisten tcp >/dev/null 2>&1 &
    VP_XVFB_PID=$!
    export DISPLAY=":$n"
    local i
    for i in $(seq 1 100); do
      xdpyinfo >/dev/null 2>&1 && return 0
      kill -0 "$VP_XVFB_PID" 2>/dev/null || break
      sleep 0.1
    done
    kill "$VP_XVFB_PID" 2>/dev/null; VP_XVFB_PID=
  done
  vp_log "poise: could not start Xvfb"
  return 1
}

# Starts the prefix's Wine session (server and system services) detached from this shell's
# output, and keeps the server alive until vp_cleanup. Without this the first Windows program
# would start the services, which inherit its stdout and stderr and keep them open for as long
# as the server lives, so whoever waits for that program's output (CTest) waits for ever.
vp_start_wine_session() {
  wineserver -p </dev/null >/dev/null 2>&1
  wine cmd /c exit </dev/null >/dev/null 2>&1
}

# Ends what this shell started: the private display and, when this shell owns the session
# (VP_OWN_SERVER=1: ./poise), the Wine server of the project's prefix. A single program run
# leaves the server alone, since other programs of the same prefix may be running in parallel.
VP_OWN_SERVER=${VP_OWN_SERVER:-0}
vp_cleanup() {
  if [ -d "$WINEPREFIX" ] && [ "$VP_OWN_SERVER" = 1 ]; then
    wineserver -k >/dev/null 2>&1 || true
  fi
  if [ -n "$VP_XVFB_PID" ]; then kill "$VP_XVFB_PID" 2>/dev/null || true; wait "$VP_XVFB_PID" 2>/dev/null || true; fi
  VP_XVFB_PID=
}

# Creates the 32-bit prefix once, then keeps "Shared DLLs" pointing at build/win32/dist/Shared/.
vp_ensure_prefix() {
  vp_ensure_display || return 1
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    vp_log "poise: creating the Wine prefix in $WINEPREFIX"
    mkdir -p "$(dirname "$WINEPREFIX")"
    wineboot -i >/dev/null 2>&1 || { vp_log "poise: wineboot failed"; return 1; }
    wineserver -w
  fi
  local shared stamp
  shared="$(winepath -w "$VP_DIST_WIN32/Shared" 2>/dev/null)\\"
  stamp="$WINEPREFIX/.vp-shared-dlls"
  if [ "$(cat "$stamp" 2>/dev/null)" != "$shared" ]; then
    wine reg add 'HKCU\Software\Quorvia\Shared\Paths' /v 'Shared DLLs' /t REG_SZ /d "$shared" /f >/dev/null 2>&1 \
      || { vp_log "poise: could not write the registry of the prefix"; return 1; }
    wineserver -w
    printf '%s' "$shared" > "$stamp"
  fi
}
