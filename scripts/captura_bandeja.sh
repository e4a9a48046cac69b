#!/usr/bin/env bash
# Photographs the tray icon as a panel shows it, with its tooltip, into
# docs/capturas/bandeja.png, and the window with the day's move under the prices into
# docs/capturas/ventana-movimiento.png, and the tooltip of a start without a network
# (grey prices, since when and why) into docs/capturas/bandeja-sin-confirmar.png: a private Xvfb display under openbox with trayer as the
# tray (24 pixels high, as most panels are), the local HTTPS quote server, and a journal
# of the day made for the run, so that the icon has a price and a move to show; and every
# state of the icon at every size, four times larger, into docs/capturas/iconos-bandeja.png
# (the tool hoja_iconos_bandeja, built beside the program). Usage:
# scripts/captura_bandeja.sh [program] (default: the release build, built first).
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)

. "$raiz/scripts/en_xvfb.sh"
EnXvfb "$0" "$@"

programa=$1
destino="$raiz/docs/capturas"
mkdir -p "$destino"
construccion=$(dirname "$(dirname "$programa")")
cmake --build "$construccion" --target hoja_iconos_bandeja -j2 >/dev/null
"$construccion/bin/hoja_iconos_bandeja" "$destino/iconos-bandeja.png"
echo "$destino/iconos-bandeja.png"
. "$raiz/scripts/servidor_local.sh"
PrepararTrabajo captura-bandeja
dir=$TRABAJO
CarpetasDeUsuario "$dir"
unset QT_QPA_PLATFORM QT_SCALE_FACTOR QT_QPA_PLATFORMTHEME GTK_THEME

# Yesterday's last price, this morning's moves, and the server's price one more move on.
echo "1020 1075" >"$dir/precios"
mkdir -p "$XDG_DATA_HOME/korvex"
python3 - "$XDG_DATA_HOME/korvex/memo.txt" <<'PY'
import datetime, sys
hoy = datetime.datetime.now()
ayer = hoy - datetime.timedelta(days=1)
lineas = [
    f"{ayer:%d/%m} 16:40 COMPRA 1005 -> 1010",
    f"{ayer:%d/%m} 16:40 VENTA 1050 -> 1060",
    f"{hoy:%d/%m} 00:01 VENTA 1060 -> 1080",
]
open(sys.argv[1], "w", newline="").write("\r\n".join(lineas) + "\r\n")
PY
printf '[CONFIG]\r\nCOMPRA=1010\r\nVENTA=1080\r\n' >"$XDG_DATA_HOME/korvex/Cambiolo.ini"

IniciarServidorLocal "$dir" --precios "$dir/precios"
export CAMBIOLO_URL="$SERVIDOR_URL" SSL_CERT_FILE="$SERVIDOR_CA"

trayer --edge top --align right --height 24 --widthtype request --transparent false \
  --tint 0x303030 >/dev/null 2>&1 &
BANDEJA_PID=$!
for _ in $(seq 100); do
  PANEL=$(xdotool search --onlyvisible --class trayer 2>/dev/null | head -1 || true)
  [ -n "$PANEL" ] && break
  sleep 0.1
done
[ -n "$PANEL" ] || { echo "trayer showed no panel" >&2; exit 1; }

# FotoDelIcono <file> <width>: the program started, the pointer on its icon until the
# tooltip shows, and the top right of the screen that wide taken; the program goes on.
FotoDelIcono() {
  "$programa" 2>>"$dir/programa.log" &
  PROCESO_PID=$!
  sleep 5  # the first refresh comes on the first one-second tick; the icon docks
  eval "$(xdotool getwindowgeometry --shell "$PANEL")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
  sleep 2.5
  import -window root png:- |
    convert - -crop "$2x120+$((X + WIDTH - $2))+0" +repage "$destino/$1"
  echo "$destino/$1"
  xdotool mousemove 0 1000
}

FotoDelIcono bandeja.png 360
# The window beside it, with the same move under the prices.
VENTANA=$(xdotool search --onlyvisible --pid "$PROCESO_PID" --name . 2>/dev/null | tail -1)
for id in $(xdotool search --onlyvisible --pid "$PROCESO_PID"); do
  eval "$(xdotool getwindowgeometry --shell "$id")"
  [ "$WIDTH" -gt 300 ] && VENTANA=$id
done
xdotool windowactivate --sync "$VENTANA" >/dev/null 2>&1 || true
sleep 0.5
import -window "$VENTANA" -frame "$destino/ventana-movimiento.png"
echo "$destino/ventana-movimiento.png"
kill "$PROCESO_PID" 2>/dev/null || true
wait "$PROCESO_PID" 2>/dev/null || true
PROCESO_PID=""

# Started again without a network: the icon and its tooltip show the last prices known,
# grey, with since when they are unconfirmed and why.
kill "$SERVIDOR_PID" 2>/dev/null || true
wait "$SERVIDOR_PID" 2>/dev/null || true
SERVIDOR_PID=""
FotoDelIcono bandeja-sin-confirmar.png 420
kill "$PROCESO_PID" 2>/dev/null || true
wait "$PROCESO_PID" 2>/dev/null || true
PROCESO_PID=""
kill "$BANDEJA_PID" 2>/dev/null || true
wait "$BANDEJA_PID" 2>/dev/null || true
