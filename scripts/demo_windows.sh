#!/usr/bin/env bash
# The Windows program as `./run demo` shows the Linux one: builds the mingw preset's
# cambiolo.exe and runs it under Wine against a local HTTPS quote server with a
# throwaway test CA (prices that move every two minutes; CAMBIOLO_DEMO_CADA sets the
# seconds). Wine runs in the build's own prefix (build/mingw/wine), never the user's,
# so the demo's data folder is that prefix's %LOCALAPPDATA%\korvex.
#
# On the user's display when there is one. Without one, or with CAMBIOLO_DEMO_XVFB=1, on
# a private Xvfb display for CAMBIOLO_DEMO_SEGUNDOS seconds (default 15): the window is
# photographed into build/mingw/demo/pantalla.png and then closed.
set -euo pipefail
cd "$(dirname "$0")/.."
raiz=$PWD
if [ "${1:-}" != "--en-xvfb" ]; then
  scripts/dependencias.sh windows
  cmake --preset mingw >/dev/null
  cmake --build --preset mingw --target cambiolo
  if [ -z "${DISPLAY:-}" ] || [ "${CAMBIOLO_DEMO_XVFB:-0}" = 1 ]; then
    exec tests/soporte/con_xvfb.sh "$0" --en-xvfb
  fi
fi

wine64=${WINE64:-/usr/lib/wine/wine64}
[ -x "$wine64" ] || wine64=$(command -v wine64 || command -v wine)
export WINEPREFIX=$raiz/build/mingw/wine WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
# The ANSI code page follows the locale Wine starts in; this one gives 1252, as the
# tests. Only Wine's (the shell may lack that locale).
wine() { env LC_ALL=en_US.UTF-8 "$wine64" "$@"; }
[ -d "$WINEPREFIX/drive_c" ] || wine wineboot --init

. scripts/servidor_local.sh
PrepararTrabajo demo-windows
IniciarServidorLocal "$TRABAJO" --cada "${CAMBIOLO_DEMO_CADA:-120}"
echo "Servidor de demostración en $SERVIDOR_URL (precios cambian cada ${CAMBIOLO_DEMO_CADA:-120} s)"
echo "Datos en $WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/korvex"
# A Windows program opens the CA's file by its Windows name (Wine's Z: drive).
CAMBIOLO_URL=$SERVIDOR_URL SSL_CERT_FILE=$(wine winepath -w "$SERVIDOR_CA" 2>/dev/null) \
  wine build/mingw/bin/cambiolo.exe &
PROCESO_PID=$!
# Ending the demo closes the window in order (taskkill without /f asks the window to
# close), then waits for the program.
cerrar() {
  wine taskkill /im cambiolo.exe >/dev/null 2>&1 || true
  wait "$PROCESO_PID" 2>/dev/null || true
}
trap 'cerrar; exit 130' INT TERM

if [ "${1:-}" = "--en-xvfb" ]; then
  sleep "${CAMBIOLO_DEMO_SEGUNDOS:-15}"
  mkdir -p build/mingw/demo
  import -window root build/mingw/demo/pantalla.png
  echo "Captura: build/mingw/demo/pantalla.png"
  cerrar
  exit 0
fi
wait "$PROCESO_PID" || true
