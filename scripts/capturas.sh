#!/usr/bin/env bash
# Photographs the program as a user sees it, into docs/capturas/: the window, the history
# chart, a failure's tooltip (the quote server stopped), the window and the history under
# a dark desktop theme (GTK's Adwaita dark through the toolkit's GTK theme), the window
# at twice the scale, a start without a network over the last prices known (and the
# prices' tooltip), and a journal that cannot be written, with current and with grey
# prices. The program runs on a private Xvfb display under openbox,
# against the local HTTPS quote server, with user folders of its own and a journal of
# some weeks made for the run. Usage: scripts/capturas.sh [program] (default: the
# release build, built first). Run it again after any change to the windows.
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)

. "$raiz/scripts/en_xvfb.sh"
EnXvfb "$0" "$@"

programa=$1
destino="$raiz/docs/capturas"
mkdir -p "$destino"
. "$raiz/scripts/servidor_local.sh"
PrepararTrabajo capturas
dir=$TRABAJO
CarpetasDeUsuario "$dir"
unset QT_QPA_PLATFORM QT_SCALE_FACTOR QT_QPA_PLATFORMTHEME GTK_THEME

# The prices the server gives, and a journal of the weeks before ending at them.
echo "1020 1065" >"$dir/precios"
mkdir -p "$XDG_DATA_HOME/korvex"
python3 - "$XDG_DATA_HOME/korvex/memo.txt" <<'EOF'
import datetime, random, sys
random.seed(7)
ahora = datetime.datetime.now().replace(second=0, microsecond=0)
compra, venta = 960, 1005
lineas = []
t = ahora - datetime.timedelta(days=34)
while True:
    t += datetime.timedelta(hours=random.choice([5, 9, 14, 20, 31]))
    if t >= ahora.replace(hour=0, minute=0):
        break
    paso = random.choice([-10, -5, 5, 10, 10, 15])
    nueva_compra, nueva_venta = compra + paso, venta + paso + random.choice([-5, 0, 5])
    lineas.append(f"{t:%d/%m %H:%M} COMPRA {compra} -> {nueva_compra}")
    lineas.append(f"{t:%d/%m %H:%M} VENTA {venta} -> {nueva_venta}")
    compra, venta = nueva_compra, nueva_venta
# Today's, every hour or two up to an hour ago, for the chart's "Hoy".
t = ahora.replace(hour=0, minute=5)
while t < ahora - datetime.timedelta(hours=1):
    paso = random.choice([-10, -5, 5, 10])
    nueva_compra, nueva_venta = compra + paso, venta + paso + random.choice([-5, 0, 5])
    lineas.append(f"{t:%d/%m %H:%M} COMPRA {compra} -> {nueva_compra}")
    lineas.append(f"{t:%d/%m %H:%M} VENTA {venta} -> {nueva_venta}")
    compra, venta = nueva_compra, nueva_venta
    t += datetime.timedelta(minutes=random.choice([50, 70, 110]))
t = ahora - datetime.timedelta(minutes=30)
lineas.append(f"{t:%d/%m %H:%M} COMPRA {compra} -> 1020")
lineas.append(f"{t:%d/%m %H:%M} VENTA {venta} -> 1065")
open(sys.argv[1], "w", newline="").write("\r\n".join(lineas) + "\r\n")
EOF
printf '[CONFIG]\r\nCOMPRA=1020\r\nVENTA=1065\r\n' >"$XDG_DATA_HOME/korvex/Cambiolo.ini"

Servidor() {
  IniciarServidorLocal "$dir" --precios "$dir/precios"
  export CAMBIOLO_URL="$SERVIDOR_URL" SSL_CERT_FILE="$SERVIDOR_CA"
}

# Arrancar [VAR=value...]: starts the program with those variables and waits for its
# window and for a refresh that gave both prices. Sets VENTANA.
Arrancar() {
  env "$@" "$programa" 2>>"$dir/programa.log" &
  PROCESO_PID=$!
  VENTANA=""
  for _ in $(seq 200); do
    VENTANA=$(xdotool search --onlyvisible --pid "$PROCESO_PID" 2>/dev/null | head -1 || true)
    [ -n "$VENTANA" ] && break
    sleep 0.05
  done
  [ -n "$VENTANA" ] || { echo "no window" >&2; cat "$dir/programa.log" >&2; return 1; }
  sleep 3  # the first refresh comes on the first one-second tick
  # Found again, the largest of the program's windows: the toolkit may show small
  # windows of its own first.
  local id mayor=0
  for id in $(xdotool search --onlyvisible --pid "$PROCESO_PID"); do
    eval "$(xdotool getwindowgeometry --shell "$id")"
    if [ $((WIDTH * HEIGHT)) -gt "$mayor" ]; then
      mayor=$((WIDTH * HEIGHT))
      VENTANA=$id
    fi
  done
  xdotool windowactivate --sync "$VENTANA" >/dev/null 2>&1 || true
  sleep 0.5
}

Terminar() {
  kill "$PROCESO_PID" 2>/dev/null || true
  wait "$PROCESO_PID" 2>/dev/null || true
  PROCESO_PID=""
}

Foto() {  # Foto <window> <file>: the window with its frame
  import -window "$1" -frame "$destino/$2"
  echo "$destino/$2"
}

# The history from the window's menu by keyboard (Shift+F10, the third entry), its
# readout moved by the arrow keys onto a change once a click has given the chart the
# focus.
AbrirHistorial() {
  xdotool key --window "$VENTANA" shift+F10
  sleep 0.5
  xdotool key Down Down Down Return
  HISTORIAL=""
  for _ in $(seq 100); do
    HISTORIAL=$(xdotool search --all --onlyvisible --pid "$PROCESO_PID" --name '^Historial$' 2>/dev/null |
      head -1 || true)
    [ -n "$HISTORIAL" ] && break
    sleep 0.05
  done
  [ -n "$HISTORIAL" ] || { echo "no history window" >&2; return 1; }
  xdotool windowactivate --sync "$HISTORIAL" >/dev/null 2>&1 || true
  sleep 1
  xdotool mousemove --window "$HISTORIAL" 360 200 click 1
  sleep 0.3
  xdotool mousemove --window "$HISTORIAL" 360 5
  xdotool key End Left Left Left
  sleep 1
}

Servidor
Arrancar
Foto "$VENTANA" ventana.png
AbrirHistorial
Foto "$HISTORIAL" historial.png
xdotool key Escape  # the history is the active window

# A failure: the server is gone, F5 refreshes at once, and the pointer rests on the
# status text until its tooltip shows.
kill "$SERVIDOR_PID"
wait "$SERVIDOR_PID" 2>/dev/null || true
SERVIDOR_PID=""
xdotool windowactivate --sync "$VENTANA" >/dev/null 2>&1 || true
xdotool key --window "$VENTANA" F5
sleep 2
eval "$(xdotool getwindowgeometry --shell "$VENTANA")"
xdotool mousemove --window "$VENTANA" 280 348
sleep 2.5
import -window root -crop "$((WIDTH + 560))x$((HEIGHT + 80))+$((X - 10))+$((Y - 40))" \
  "$destino/tooltip-fallo.png"
echo "$destino/tooltip-fallo.png"
Terminar

Servidor
Arrancar QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark
Foto "$VENTANA" ventana-tema-oscuro.png
AbrirHistorial
Foto "$HISTORIAL" historial-tema-oscuro.png
xdotool key Escape
# "Preferencias…" takes the desktop's theme, as the toolkit's dialogs do.
xdotool windowactivate --sync "$VENTANA" >/dev/null 2>&1 || true
xdotool key --window "$VENTANA" shift+F10
sleep 0.5
xdotool key Down Down Return
sleep 1.5
PREFERENCIAS=$(xdotool getactivewindow)
Foto "$PREFERENCIAS" preferencias-tema-oscuro.png
# An address it cannot use: the dialog grows for the error instead of cutting its notes.
xdotool type --delay 20 'ftp://x'
xdotool key Return
sleep 1
Foto "$PREFERENCIAS" preferencias-error-tema-oscuro.png
xdotool key Escape
Terminar

# Where the runs before left the window is a place on a screen half as large: the
# window goes where the desktop puts a new one instead.
rm -rf "$XDG_CONFIG_HOME/korvex"
Arrancar QT_SCALE_FACTOR=2
# Taken from the screen: the window's own picture may still be of its 1x size.
eval "$(xdotool getwindowgeometry --shell "$VENTANA")"
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" "$destino/ventana-2x.png"
echo "$destino/ventana-2x.png"
Terminar

# A start without a network: the last prices known are in the boxes at once, grey, with
# since when (the journal's last line, no record of a later confirmation) and why under
# them; the pointer on the selling price shows the whole sentence.
rm -f "$XDG_DATA_HOME/korvex/Cambiolo.estado"
Servidor
kill "$SERVIDOR_PID"
wait "$SERVIDOR_PID" 2>/dev/null || true
SERVIDOR_PID=""
Arrancar
Foto "$VENTANA" ventana-sin-red.png
eval "$(xdotool getwindowgeometry --shell "$VENTANA")"
xdotool mousemove --window "$VENTANA" 250 125
sleep 2.5
import -window root -crop "$((WIDTH + 400))x$((HEIGHT + 80))+$((X - 10))+$((Y - 40))" \
  "$destino/ventana-sin-red-motivo.png"
echo "$destino/ventana-sin-red-motivo.png"
xdotool mousemove 0 1000
Terminar

# A journal that cannot be written (a folder stands at its place): the start says so in
# a box, the change the server brings waits in memory, and the warning under the prices
# stays whole while the rest gives way; then a page without the prices greys them, with
# more to say in the same room.
mv "$XDG_DATA_HOME/korvex/memo.txt" "$dir/memo.txt"
mkdir "$XDG_DATA_HOME/korvex/memo.txt"
echo "1030 1075" >"$dir/precios"
Servidor
"$programa" 2>>"$dir/programa.log" &
PROCESO_PID=$!
CAJA=$(timeout 30 xdotool search --sync --onlyvisible --pid "$PROCESO_PID" | head -1)
sleep 0.5
xdotool windowactivate --sync "$CAJA" key Return >/dev/null 2>&1 || true
VENTANA=""
for _ in $(seq 100); do
  for id in $(xdotool search --onlyvisible --pid "$PROCESO_PID" 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$id")"
    [ "$WIDTH" -gt 300 ] && VENTANA=$id
  done
  [ -n "$VENTANA" ] && break
  sleep 0.1
done
[ -n "$VENTANA" ] || { echo "no window after the journal's box" >&2; exit 1; }
sleep 3  # the first refresh records the change, which waits
xdotool windowactivate --sync "$VENTANA" >/dev/null 2>&1 || true
Foto "$VENTANA" ventana-pendientes.png
echo mantenimiento >"$dir/precios"
xdotool key --window "$VENTANA" F5
sleep 2
Foto "$VENTANA" ventana-pendientes-gris.png
Terminar
rmdir "$XDG_DATA_HOME/korvex/memo.txt"
mv "$dir/memo.txt" "$XDG_DATA_HOME/korvex/memo.txt"
