#!/usr/bin/env bash
# Photographs, into docs/capturas/, a first start with no page set ("Preferencias…" opened
# by itself over the window: primer-arranque.png; the window once it is closed, saying how
# to set a page: sin-pagina.png) and "Calculadora…" converting at the local HTTPS quote
# server's prices (calculadora.png). The program runs on a private Xvfb display under
# openbox with user folders of its own; anything it fetched without a page set would go
# to a proxy on loopback that takes nothing. Usage: scripts/captura_inicio_y_calculadora.sh
# [program] (default: the release build, built first).
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)

. "$raiz/scripts/en_xvfb.sh"
EnXvfb "$0" "$@"

programa=$1
destino="$raiz/docs/capturas"
mkdir -p "$destino"
. "$raiz/scripts/servidor_local.sh"
PrepararTrabajo capturas-inicio
dir=$TRABAJO
CarpetasDeUsuario "$dir"
unset QT_QPA_PLATFORM QT_SCALE_FACTOR QT_QPA_PLATFORMTHEME GTK_THEME CAMBIOLO_URL
export https_proxy=http://127.0.0.1:9/ http_proxy=http://127.0.0.1:9/

# Esperar <name pattern>: the program's visible window of that name. Sets VENTANA.
Esperar() {
  VENTANA=""
  for _ in $(seq 200); do
    VENTANA=$(LC_ALL=C xdotool search --all --onlyvisible --pid "$PROCESO_PID" --name "$1" 2>/dev/null |
      head -1 || true)
    [ -n "$VENTANA" ] && return 0
    sleep 0.05
  done
  echo "no window named $1" >&2
  cat "$dir/programa.log" >&2
  return 1
}

# A first start: nothing in the user folders, no page set.
"$programa" 2>>"$dir/programa.log" &
PROCESO_PID=$!
Esperar '^Cotizaci'
principal=$VENTANA
Esperar '^Preferencias$'
dialogo=$VENTANA
sleep 1.5  # both painted, the address field's cursor on
FotoDe "$destino/primer-arranque.png" "$principal" "$dialogo"
xdotool windowactivate --sync "$dialogo" >/dev/null 2>&1 || true
xdotool key Escape
sleep 1
FotoDe "$destino/sin-pagina.png" "$principal"
kill "$PROCESO_PID"
wait "$PROCESO_PID" 2>/dev/null || true

# The calculator from the window's menu by its access key, an amount typed.
unset https_proxy http_proxy
echo "1020 1060" >"$dir/precios"
IniciarServidorLocal "$dir" --precios "$dir/precios"
CAMBIOLO_URL="$SERVIDOR_URL" SSL_CERT_FILE="$SERVIDOR_CA" "$programa" 2>>"$dir/programa.log" &
PROCESO_PID=$!
Esperar '^Cotizaci'
principal=$VENTANA
sleep 3  # the first refresh comes on the first one-second tick
xdotool windowactivate --sync "$principal" >/dev/null 2>&1 || true
xdotool key --window "$principal" shift+F10
sleep 0.5
xdotool key l
Esperar '^Calculadora$'
calculadora=$VENTANA
xdotool windowactivate --sync "$calculadora" >/dev/null 2>&1 || true
xdotool type --delay 30 '250,50'
sleep 1
FotoDe "$destino/calculadora.png" "$calculadora"
