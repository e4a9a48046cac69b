# Sourced by the scripts that photograph the program: EnXvfb <script> [program] runs the
# script again on a private Xvfb display under openbox (tests/soporte/con_xvfb.sh) with the
# program's path as its argument, and does not return; the program is the one named, or
# the release build, built first. Inside that display (CAMBIOLO_CAPTURAS_EN_XVFB set) it
# returns at once and the script goes on.
EnXvfb() {
  [ -n "${CAMBIOLO_CAPTURAS_EN_XVFB:-}" ] && return 0
  local script=$1 programa raiz
  shift
  raiz=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  "$raiz/scripts/dependencias.sh" pruebas
  if [ $# -ge 1 ]; then
    programa=$(realpath "$1")
  else
    cmake --preset release -S "$raiz" >/dev/null
    cmake --build "$raiz/build/release" --target cambiolo -j2
    programa="$raiz/build/release/bin/cambiolo"
  fi
  CAMBIOLO_CAPTURAS_EN_XVFB=1 exec "$raiz/tests/soporte/con_xvfb.sh" "$script" "$programa"
}

# EnXvfbWindows <script> <target>: the same for the Windows program: builds the mingw
# preset's target and runs the script again on a private display. Inside it, sets wine64
# to Wine's program, WINEPREFIX and the like to the build's own prefix, made if new, and
# destino to the screenshots' folder.
EnXvfbWindows() {
  local raiz
  raiz=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  if [ -z "${CAMBIOLO_CAPTURAS_EN_XVFB:-}" ]; then
    cmake --preset mingw -S "$raiz" >/dev/null
    cmake --build "$raiz/build/mingw" --target "$2" >/dev/null
    CAMBIOLO_CAPTURAS_EN_XVFB=1 exec "$raiz/tests/soporte/con_xvfb.sh" "$1"
  fi
  wine64=${WINE64:-/usr/lib/wine/wine64}
  [ -x "$wine64" ] || wine64=$(command -v wine64 || command -v wine)
  export WINEPREFIX=$raiz/build/mingw/wine WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
  [ -d "$WINEPREFIX/drive_c" ] || env LC_ALL=en_US.UTF-8 "$wine64" wineboot --init
  destino="$raiz/docs/capturas"
  mkdir -p "$destino"
}
