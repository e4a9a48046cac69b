#!/usr/bin/env bash
# The running program against a loopback HTTPS quote server (a 300 KB page, TLS 1.2):
#  - the real executable, started with fresh user folders: time from start until
#    memo.txt holds both first prices, and its resident memory and open descriptors
#    then (median time of several starts);
#  - bench_refrescos: the window's refresh cycle driven 1,000 times (60,000 ticks),
#    every refresh a real fetch and the prices moving every few requests, with
#    resident memory and open descriptors before, after the first and after the last.
# Usage: bench/medir_programa.sh <cambiolo> <bench_refrescos> [starts, default 5]
#        [refreshes, default 1000]
set -euo pipefail
programa=$(realpath "$1")
refrescos=$(realpath "$2")
arranques=${3:-5}
actualizaciones=${4:-1000}
. "$(dirname "$0")/../scripts/servidor_local.sh"
PrepararTrabajo programa
dir=$TRABAJO
# Prices move every 7th request, so that about one refresh in seven records changes.
IniciarServidorLocal "$dir" --tamano 300000 --solo-tls12 --cada-peticiones 7 --duracion 1800

export CAMBIOLO_URL=$SERVIDOR_URL SSL_CERT_FILE=$SERVIDOR_CA
export QT_QPA_PLATFORM=offscreen CANBERRA_DRIVER=null

# dosLineas <file>: true once the journal holds both first prices.
dosLineas() { [ -f "$1" ] && [ "$(grep -c . "$1")" -ge 2 ]; }

echo "== El programa: del arranque a los primeros precios ($arranques arranques) =="
: >"$dir/tiempos"
for n in $(seq "$arranques"); do
  CarpetasDeUsuario "$dir/arranque$n"
  memo="$XDG_DATA_HOME/korvex/memo.txt"
  t0=$EPOCHREALTIME
  "$programa" &
  pid=$!
  PROCESO_PID=$pid
  EsperarA 30 "$pid" "sin precios en 30 s" dosLineas "$memo"
  t1=$EPOCHREALTIME
  ms=$(awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.0f", (b - a) * 1000}')
  echo "$ms" >>"$dir/tiempos"
  echo "arranque $n: ${ms} ms hasta los dos precios; rss_kib=$(rss "$pid") fds=$(fds "$pid")"
  kill -TERM "$pid"
  wait "$pid" || true
  PROCESO_PID=""
done
sort -n "$dir/tiempos" | awk '{v[NR] = $1} END {printf "mediana: %s ms\n", v[int((NR + 1) / 2)]}'

echo
echo "== La ventana: $actualizaciones actualizaciones seguidas (bench_refrescos) =="
CarpetasDeUsuario "$dir/refrescos"
"$refrescos" "$SERVIDOR_URL" "$actualizaciones"
