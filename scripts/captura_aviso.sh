#!/usr/bin/env bash
# Photographs a change alert as a Linux desktop shows it into docs/capturas/aviso-linux.png:
# a private Xvfb display under openbox, a private session bus with dunst as its
# notification service, the local HTTPS quote server, and a least move of 1.5 % set in the
# registry, so that the selling price's rise alerts and says which rule sent it, and the
# buying price's fall shows its minus sign. Usage: scripts/captura_aviso.sh [program]
# (default: the release build, built first).
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)

. "$raiz/scripts/en_xvfb.sh"
EnXvfb "$0" "$@"

programa=$1
destino="$raiz/docs/capturas"
mkdir -p "$destino"
. "$raiz/scripts/servidor_local.sh"
PrepararTrabajo captura-aviso
dir=$TRABAJO
CarpetasDeUsuario "$dir"
unset QT_QPA_PLATFORM QT_SCALE_FACTOR QT_QPA_PLATFORMTHEME GTK_THEME

# The bus and its notification service, both ended with the run.
bus=$(dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1)
BUS_PID=$(sed -n 2p <<<"$bus")
export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$bus")
mkdir -p "$XDG_CONFIG_HOME/dunst"
cat >"$XDG_CONFIG_HOME/dunst/dunstrc" <<'INI'
[global]
    font = DejaVu Sans 10
    width = 440
    origin = top-right
    offset = 10x10
    frame_width = 1
    frame_color = "#888888"
    markup = no
    format = "<b>%s</b>\n%b"
[urgency_normal]
    background = "#2b303b"
    foreground = "#eeeeee"
    timeout = 0
INI
dunst -config "$XDG_CONFIG_HOME/dunst/dunstrc" >"$dir/dunst.log" 2>&1 &
DUNST_PID=$!
terminar() {
  kill "$DUNST_PID" "$BUS_PID" 2>/dev/null || true
  TerminarTrabajo
}
trap terminar EXIT

# Yesterday's prices, and the server's: the buying price down 1.0 %, the selling one up
# 1.9 %, past the least move.
echo "1010 1080" >"$dir/precios"
mkdir -p "$XDG_DATA_HOME/korvex" "$XDG_CONFIG_HOME/korvex/registry"
python3 - "$XDG_DATA_HOME/korvex/memo.txt" <<'PY'
import datetime, sys
ayer = datetime.datetime.now() - datetime.timedelta(days=1)
lineas = [f"{ayer:%d/%m} 16:40 COMPRA 1010 -> 1020", f"{ayer:%d/%m} 16:40 VENTA 1050 -> 1060"]
open(sys.argv[1], "w", newline="").write("\r\n".join(lineas) + "\r\n")
PY
printf '[CONFIG]\r\nCOMPRA=1020\r\nVENTA=1060\r\n' >"$XDG_DATA_HOME/korvex/Cambiolo.ini"
printf 'Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\korvex\\Cambiolo]\n"AvisoUmbral"="1.5"\n' \
  >"$XDG_CONFIG_HOME/korvex/registry/HKEY_CURRENT_USER.reg"

IniciarServidorLocal "$dir" --precios "$dir/precios"
export CAMBIOLO_URL="$SERVIDOR_URL" SSL_CERT_FILE="$SERVIDOR_CA"
"$programa" 2>>"$dir/programa.log" &
PROCESO_PID=$!

# dunst's window once the alert is drawn.
aviso=""
for _ in $(seq 150); do
  aviso=$(xdotool search --onlyvisible --class dunst 2>/dev/null | head -1 || true)
  [ -n "$aviso" ] && break
  sleep 0.1
done
[ -n "$aviso" ] || { echo "no alert shown; dunst: $(cat "$dir/dunst.log")" >&2; exit 1; }
sleep 0.5  # dunst maps its window before it paints the text
import -window "$aviso" "$destino/aviso-linux.png"
echo "$destino/aviso-linux.png"
kill "$PROCESO_PID" 2>/dev/null || true
wait "$PROCESO_PID" 2>/dev/null || true
PROCESO_PID=""
