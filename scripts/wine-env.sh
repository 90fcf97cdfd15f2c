# shellcheck shell=bash
# wine-env.sh - sourced by the Windows scripts: Debian's 64-bit Wine (outside PATH) in a
# prefix of our own beside the dependency cache, quiet, without the Mono and Gecko
# installers; the prefix is made on first use.
export WINEPREFIX=${WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/velkaroshin/win64/wine}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export WINELOADER=/usr/lib/wine/wine64
WINE64=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver64
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "wine-env: making the Wine prefix $WINEPREFIX" >&2
  mkdir -p "$WINEPREFIX"
  DISPLAY='' "$WINE64" wineboot --init >/dev/null 2>&1 || true
  "$WINESERVER" -w
fi
