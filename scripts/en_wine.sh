# Sourced by the scripts that photograph the Windows program: EnWine <target> <script>
# builds that target of the mingw preset and runs the script again on a private Xvfb
# display under openbox (tests/soporte/con_xvfb.sh), and does not return. Inside that
# display (CAMBIOLO_CAPTURAS_EN_XVFB set) it returns at once with `raiz` the source tree,
# `destino` its docs/capturas, `wine64` Wine's loader and Wine set to the build's own
# prefix (build/mingw/wine), never the user's.
EnWine() {
  local objetivo=$1 script=$2
  raiz=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  if [ -z "${CAMBIOLO_CAPTURAS_EN_XVFB:-}" ]; then
    cmake --preset mingw -S "$raiz" >/dev/null
    cmake --build "$raiz/build/mingw" --target "$objetivo" >/dev/null
    CAMBIOLO_CAPTURAS_EN_XVFB=1 exec "$raiz/tests/soporte/con_xvfb.sh" "$script"
  fi
  destino="$raiz/docs/capturas"
  mkdir -p "$destino"
  wine64=${WINE64:-/usr/lib/wine/wine64}
  [ -x "$wine64" ] || wine64=$(command -v wine64 || command -v wine)
  export WINEPREFIX=$raiz/build/mingw/wine WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
  [ -d "$WINEPREFIX/drive_c" ] || wine wineboot --init
}

# Wine in the locale the tests start it in: its ANSI code page is then 1252. Only Wine's:
# the shell may lack that locale.
wine() { env LC_ALL=en_US.UTF-8 "$wine64" "$@"; }
