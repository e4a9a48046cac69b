#!/usr/bin/env bash
# Idle wake-ups of one build, thread by thread: the program is started against a loopback
# server, left 35 s past its first prices (the toolkit's pooled threads end 30 s after
# their last task), then the scheduler's switches away from each of its threads are
# recorded over a window of seconds (perf's sched_switch), threads that start and end in
# it included, as the fetch's thread does at every refresh. A wake-up is a switch where
# the thread went to sleep (voluntary); a thread taken off the processor while it could
# still run (the X server preempting it, on a busy machine) is counted apart.
#
# Usage: tests/soporte/con_xvfb.sh bench/medir_reposo.sh <cambiolo> [seconds, default 120]
#   (the default spans two refreshes at the default period)
set -euo pipefail
programa=$(realpath "$1")
segundos=${2:-120}
[ -n "${DISPLAY:-}" ] || { echo "hace falta una pantalla privada (con_xvfb.sh)" >&2; exit 2; }
command -v perf >/dev/null || { echo "hace falta perf" >&2; exit 2; }
. "$(dirname "$0")/../scripts/servidor_local.sh"
PrepararTrabajo reposo
dir=$TRABAJO
IniciarServidorLocal "$dir" --tamano 300000 --solo-tls12 --cada 100000 --duracion $((segundos + 120))
export CAMBIOLO_URL=$SERVIDOR_URL CANBERRA_DRIVER=null SSL_CERT_FILE=$SERVIDOR_CA
unset DBUS_SESSION_BUS_ADDRESS
CarpetasDeUsuario "$dir/usuario"
QT_QPA_PLATFORM=xcb "$programa" 2>/dev/null &
PROCESO_PID=$!
dosLineas() { [ -f "$1" ] && [ "$(grep -c . "$1")" -ge 2 ]; }
EsperarA 30 "$PROCESO_PID" "sin precios en 30 s" dosLineas "$XDG_DATA_HOME/korvex/memo.txt"
sleep 35
perf record -q -e sched:sched_switch -o "$dir/cambios.data" -p "$PROCESO_PID" -- sleep "$segundos" \
  2>/dev/null
# One line per switch away from a thread of the program: "<tid> <name> <state it left in>".
perf script -i "$dir/cambios.data" -F tid,trace 2>/dev/null |
  sed -E 's/^ *([0-9]+) +prev_comm=(.*) prev_pid=.* prev_state=([A-Z+]+).*/\1 \2 \3/' |
  awk -v s="$segundos" '
    {n = $2; for (i = 3; i < NF; i++) n = n "_" $i
     hilo[$1] = n; if ($NF ~ /^[SD]/) {v[$1]++; tv++} else {p[$1]++; tp++}}
    END {
      orden = "sort -n"
      for (t in hilo)
        printf "%s %s: %.2f despertares por segundo (%d desalojos)\n", t, hilo[t], v[t] / s, p[t] | orden
      close(orden)
      printf "total: %.2f despertares por segundo; %.2f desalojos por segundo\n", tv / s, tp / s
    }'
kill -TERM "$PROCESO_PID"
wait "$PROCESO_PID" 2>/dev/null || true
