# wine-env.sh - sourced by the Windows scripts: Debian's 64-bit Wine (outside PATH) in a
# prefix of our own, made on first use, quiet, without the Mono and Gecko installers.
export WINEPREFIX=${WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/velkaroshin/win64/wine}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export WINELOADER=/usr/lib/wine/wine64
WINE64=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver64
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "wine-env: making the Wine prefix $WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  DISPLAY= "$WINE64" wineboot --init >/dev/null 2>&1 || true
  "$WINESERVER" -w
fi
"$WINESERVER" -p 60 2>/dev/null || true   # one server for the run, gone a minute after its last use
