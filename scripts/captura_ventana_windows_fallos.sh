#!/usr/bin/env bash
# Photographs the Windows main window as Wine draws it, frame included, into docs/capturas/:
# a start without a network over the last prices known (ventana-windows-sin-red.png, and
# the prices' tooltip in ventana-windows-sin-red-motivo.png), and a journal that cannot be
# written, with current and with grey prices (ventana-windows-pendientes.png,
# ventana-windows-pendientes-gris.png). The program of the mingw build runs on a private
# Xvfb display under openbox, in the build's own Wine prefix, whose data folder and store
# are set aside and put back as the end-to-end tests do, against the local HTTPS quote
# server. Usage: scripts/captura_ventana_windows_fallos.sh
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
. "$raiz/scripts/en_xvfb.sh"
EnXvfbWindows "$0" cambiolo
programa=$raiz/build/mingw/bin/cambiolo.exe
# The end-to-end tests' steps start Wine by this name, in the locale the tests use.
wine=$wine64
export LC_ALL=en_US.UTF-8
trabajo=$(mktemp -d -t cambiolo-captura-ventana-windows-XXXXXX)
. "$raiz/tests/programa/win/comun_win.sh"
trap 'terminar; rm -rf "$trabajo"' EXIT

# foto <file>: the window and its frame, cut out of the whole screen.
foto() {
  local marco izquierda derecha arriba abajo
  marco=$(xprop -id "$ventana" _NET_FRAME_EXTENTS | grep -o '[0-9, ]*$' | tr -d ' ')
  IFS=, read -r izquierda derecha arriba abajo <<<"${marco:-0,0,0,0}"
  geometria "$ventana"
  import -window root "$trabajo/pantalla.png"
  convert "$trabajo/pantalla.png" -crop \
    "$((WIDTH + izquierda + derecha))x$((HEIGHT + arriba + abajo))+$((X - izquierda))+$((Y - arriba))" \
    +repage "$1"
  echo "$1"
}

# Answers the message box captioned "Cambiolo" that the program shows, as Return does.
responder_caja() {
  local caja=""
  for _ in $(seq 100); do
    caja=$(xdo search --onlyvisible --name '^Cambiolo$' 2>/dev/null | head -1 || true)
    [ -n "$caja" ] && break
    sleep 0.1
  done
  [ -n "$caja" ] || falla "no message box"
  sleep 0.5
  xdo windowactivate --sync "$caja" key --clearmodifiers Return
}

# A journal of the day ending half an hour ago at the prices the settings file keeps.
python3 - "$datos/memo.txt" <<'EOF'
import datetime, sys
t = datetime.datetime.now() - datetime.timedelta(minutes=30)
lineas = [f"{t:%d/%m %H:%M} COMPRA 1010 -> 1020", f"{t:%d/%m %H:%M} VENTA 1075 -> 1065"]
open(sys.argv[1], "w", newline="").write("\r\n".join(lineas) + "\r\n")
EOF
printf '[CONFIG]\r\nCOMPRA=1020\r\nVENTA=1065\r\n' >"$datos/Cambiolo.ini"

# Without a network: nothing listens at the address.
export CAMBIOLO_URL=https://127.0.0.1:9/
arrancar 1
foto "$destino/ventana-windows-sin-red.png"
geometria "$ventana"
xdo mousemove $((X + 250)) $((Y + 125))
sleep 2.5
import -window root -crop "$((WIDTH + 400))x$((HEIGHT + 80))+$((X - 10))+$((Y - 40))" \
  "$destino/ventana-windows-sin-red-motivo.png"
echo "$destino/ventana-windows-sin-red-motivo.png"
xdo mousemove 0 1000
xdo windowactivate --sync "$ventana" key --clearmodifiers alt+F4
esperar_fin "$pid"

# A folder where the journal goes: the start says so in a box, the change the server
# brings waits in memory, and so does the warning under the prices; then a page without
# the prices greys them. Closing lists the lines it could not write, in a box.
rm "$datos/memo.txt"
mkdir "$datos/memo.txt"
# Without a tray here, the change's alert would float over the window.
"$wine" reg add 'HKCU\Software\korvex\Cambiolo' /v Avisos /t REG_DWORD /d 0 /f >/dev/null
IniciarServidor 1030 1075
"$wine" "$programa" >"$trabajo/salida2.txt" 2>&1 &
pid=$!
pids+=("$pid")
responder_caja
ventana=$(timeout 90 env LC_ALL=C.UTF-8 xdotool search --sync --onlyvisible --name "$patron" | head -1) ||
  falla "no window captioned \"$titulo\""
sleep 3  # the first refresh records the change, which waits
foto "$destino/ventana-windows-pendientes.png"
echo mantenimiento >"$trabajo/precios.txt"
xdo windowactivate --sync "$ventana" key --clearmodifiers F5
sleep 2
foto "$destino/ventana-windows-pendientes-gris.png"
xdo windowactivate --sync "$ventana" key --clearmodifiers alt+F4
responder_caja
esperar_fin "$pid"
