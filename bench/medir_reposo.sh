#!/usr/bin/env bash
# Idle wake-ups of one build, thread by thread: the program is started against a loopback
# server, left 35 s past its first prices (the toolkit's pooled threads end 30 s after
# their last task), then the context switches of each of its threads are counted over a
# window of seconds (voluntary ones, all in brackets).
#
# Usage: tests/soporte/con_xvfb.sh bench/medir_reposo.sh <cambiolo> [seconds, default 30]
set -euo pipefail
programa=$(realpath "$1")
segundos=${2:-30}
[ -n "${DISPLAY:-}" ] || { echo "hace falta una pantalla privada (con_xvfb.sh)" >&2; exit 2; }
. "$(dirname "$0")/../scripts/servidor_local.sh"
PrepararTrabajo reposo
dir=$TRABAJO
IniciarServidorLocal "$dir" --tamano 300000 --solo-tls12 --cada 100000 --duracion 600
export CAMBIOLO_URL=$SERVIDOR_URL CANBERRA_DRIVER=null SSL_CERT_FILE=$SERVIDOR_CA
unset DBUS_SESSION_BUS_ADDRESS
CarpetasDeUsuario "$dir/usuario"
QT_QPA_PLATFORM=xcb "$programa" 2>/dev/null &
PROCESO_PID=$!
dosLineas() { [ -f "$1" ] && [ "$(grep -c . "$1")" -ge 2 ]; }
EsperarA 30 "$PROCESO_PID" "sin precios en 30 s" dosLineas "$XDG_DATA_HOME/korvex/memo.txt"
sleep 35
# cambios: "<tid> <name> <voluntary> <all>" for each thread.
cambios() {
  for t in /proc/"$PROCESO_PID"/task/*; do
    awk -v t="$(basename "$t")" -v n="$(tr ' ' _ <"$t/comm")" \
      '/^voluntary_ctxt_switches/ {v = $2} /ctxt_switches/ {s += $2} END {print t, n, v, s}' \
      "$t/status"
  done 2>/dev/null | sort
}
cambios >"$dir/c0"
sleep "$segundos"
cambios >"$dir/c1"
# Threads present at both ends; one that ended in between is named.
join "$dir/c0" "$dir/c1" | awk -v s="$segundos" '
  {printf "%s %s: %.2f (%.2f)\n", $1, $2, ($6 - $3) / s, ($7 - $4) / s; v += $6 - $3; a += $7 - $4}
  END {printf "total: %.2f (%.2f) por segundo\n", v / s, a / s}'
join -v1 "$dir/c0" "$dir/c1" | awk '{print "terminó en la ventana:", $1, $2}'
kill -TERM "$PROCESO_PID"
wait "$PROCESO_PID" 2>/dev/null || true
