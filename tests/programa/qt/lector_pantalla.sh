#!/usr/bin/env bash
# lector_pantalla.sh <cambiolo>: the program as a screen reader meets it over AT-SPI.
# Run under con_xvfb.sh: a private display, and here a private session bus, on which
# the accessibility bus and its registry are started on demand and end with it. The
# program fetches from the local HTTPS quote server; lector_pantalla.py reads its tree.
set -euo pipefail
programa=$1
raiz=$(cd "$(dirname "$0")/../../.." && pwd)
. "$raiz/scripts/servidor_local.sh"
PrepararTrabajo lector
dir=$TRABAJO
BUS_PID=""
trap '[ -n "$BUS_PID" ] && kill "$BUS_PID" 2>/dev/null; TerminarTrabajo' EXIT
CarpetasDeUsuario "$dir"

echo "1020 1065" >"$dir/precios"
IniciarServidorLocal "$dir" --precios "$dir/precios"
mkdir -p "$XDG_DATA_HOME/korvex"
printf '13/03 09:00 COMPRA 1000 -> 1010\r\n13/03 09:00 VENTA 1050 -> 1060\r\n' \
  >"$XDG_DATA_HOME/korvex/memo.txt"
printf '[CONFIG]\r\nCOMPRA=1010\r\nVENTA=1060\r\n' >"$XDG_DATA_HOME/korvex/Cambiolo.ini"

dbus-daemon --session --nofork --print-address=3 3>"$dir/bus" 2>"$dir/bus.log" &
BUS_PID=$!
for _ in $(seq 200); do
  [ -s "$dir/bus" ] && break
  sleep 0.05
done
[ -s "$dir/bus" ] || { echo "no session bus" >&2; exit 1; }
export DBUS_SESSION_BUS_ADDRESS=$(head -1 "$dir/bus")

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 CAMBIOLO_URL="$SERVIDOR_URL" SSL_CERT_FILE="$SERVIDOR_CA" \
  "$programa" 2>"$dir/programa.log" &
PROCESO_PID=$!
# Debian's python3-pyatspi is for the system's Python, whatever python3 comes first.
set +e
/usr/bin/python3 "$raiz/tests/programa/qt/lector_pantalla.py" Cambiolo
codigo=$?
[ "$codigo" -eq 0 ] || cat "$dir/programa.log" >&2
# The program ends (closing in order, writing its place) before its folders go.
kill "$PROCESO_PID" 2>/dev/null
wait "$PROCESO_PID" 2>/dev/null
PROCESO_PID=""
kill "$BUS_PID" 2>/dev/null
wait "$BUS_PID" 2>/dev/null
BUS_PID=""
exit "$codigo"
