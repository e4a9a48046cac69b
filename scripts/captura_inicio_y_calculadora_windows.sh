#!/usr/bin/env bash
# Photographs the Windows program under Wine, into docs/capturas/: a first start with no
# page set ("Preferencias" opened by itself over the window: primer-arranque-windows.png;
# the window once it is closed, saying how to set a page: sin-pagina-windows.png) and
# "Calculadora…" converting at the local HTTPS quote server's prices
# (calculadora-windows.png), frames included, on a private Xvfb display under openbox.
# Anything fetched without a page set would go to a proxy on loopback that takes nothing.
# Needs the mingw build; uses its Wine prefix (build/mingw/wine), leaving its data folder
# and store as they were. Usage: scripts/captura_inicio_y_calculadora_windows.sh
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
. "$raiz/scripts/en_xvfb.sh"
EnXvfbWindows "$0" cambiolo
programa=$raiz/build/mingw/bin/cambiolo.exe
trabajo=$(mktemp -d -t cambiolo-captura-inicio-windows-XXXXXX)
# Wine in the locale the tests give it (code page 1252), whatever the shell's.
wine=$trabajo.wine
printf '#!/bin/sh\nLC_ALL=en_US.UTF-8 exec "%s" "$@"\n' "$wine64" >"$wine"
chmod +x "$wine"
. "$raiz/tests/programa/win/comun_win.sh"
limpiar() {
  terminar
  rm -rf "$trabajo" "$wine"
}
trap limpiar EXIT

visible() { # visible <name pattern>: the program's visible window of that caption
  timeout 60 env LC_ALL=C.UTF-8 xdotool search --sync --onlyvisible --name "$1" | tail -1
}

# A first start: no address anywhere, the build's stand-in.
unset CAMBIOLO_URL
export https_proxy=http://127.0.0.1:9/ http_proxy=http://127.0.0.1:9/
arrancar 1
dialogo=$(visible '^Preferencias$') || falla "no Preferencias opened by itself"
sleep 1
FotoDe "$destino/primer-arranque-windows.png" "$ventana" "$dialogo"
xdo windowactivate --sync "$dialogo" key --clearmodifiers Escape
sleep 1
FotoDe "$destino/sin-pagina-windows.png" "$ventana"
xdo windowactivate --sync "$ventana" key --clearmodifiers alt+F4
esperar_fin "$pid"

# The calculator from the window's menu by its access key, an amount typed.
unset https_proxy http_proxy
IniciarServidor 1020 1060
arrancar 2
esperar_linea 30 ' VENTA 0 -> 1060'
xdo windowactivate --sync "$ventana" key --clearmodifiers shift+F10
esperar 10 "Shift+F10 opened no menu" menu_visible
xdo key l
calculadora=$(visible '^Calculadora$') || falla "the menu's \"l\" opened no Calculadora"
calculadora_activa() { [ "$(xdo getactivewindow 2>/dev/null)" = "$calculadora" ]; }
esperar 10 "the calculator never took the keyboard" calculadora_activa
xdo type --delay 30 '250,50'
sleep 1
FotoDe "$destino/calculadora-windows.png" "$calculadora"
xdo windowactivate --sync "$ventana" key --clearmodifiers alt+F4
esperar_fin "$pid"
