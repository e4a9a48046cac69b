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
