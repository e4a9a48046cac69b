#!/usr/bin/env bash
# The journal at each size given (lines such as "13/03 09:00 COMPRA 1020 -> 1030", CR LF,
# buying and selling prices in turn, as both move in a real journal):
#  - bench_diario: from the start of its process to the painted window, the cost of
#    each recorded price change (apart, those whose line crosses a page boundary of the
#    file, and the bytes they wrote), and the resident memory;
#  - the real executable against a loopback HTTPS quote server whose prices differ from
#    the stored ones: time from start until memo.txt holds the first recorded line, and
#    the resident memory then.
# Each measurement is the median of several starts.
# Usage: bench/medir_diario.sh <cambiolo> <bench_diario> [starts, default 3]
#        [recordings, default 300] [sizes in lines, default "1000 100000 1000000 10000000"]
set -euo pipefail
programa=$(realpath "$1")
diario=$(realpath "$2")
arranques=${3:-3}
grabaciones=${4:-300}
tamanos=${5:-"1000 100000 1000000 10000000"}
. "$(dirname "$0")/../scripts/servidor_local.sh"
PrepararTrabajo diario
dir=$TRABAJO
# Prices that never move: only the first refresh records (from the stored ones).
IniciarServidorLocal "$dir" --tamano 300000 --solo-tls12 --duracion 3600

CarpetasNuevas() {
  rm -rf "${dir:?}/$1"
  CarpetasDeUsuario "$dir/$1"
  mkdir -p "$XDG_DATA_HOME/korvex"
  cp "$dir/memo-$2.txt" "$XDG_DATA_HOME/korvex/memo.txt"
  cp "$dir/ini-$2.txt" "$XDG_DATA_HOME/korvex/Cambiolo.ini"
}
export CAMBIOLO_URL=$SERVIDOR_URL SSL_CERT_FILE=$SERVIDOR_CA
export QT_QPA_PLATFORM=offscreen CANBERRA_DRIVER=null

# creciO <file> <size>: true once the file is larger than that.
creciO() { [ "$(stat -c %s "$1")" -gt "$2" ]; }
mediana() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
campo() { tr ' ' '\n' | awk -F= -v c="$1" '$1 == c {print $2}'; }

for n in $tamanos; do
  # Beside it, a settings file that agrees with its last values: nothing to recover at
  # the start, and the first line the program records is the first refresh's.
  awk -v n="$n" 'BEGIN {
    for (i = 0; i < n; i++)
      printf "%02d/%02d %02d:%02d %s %d -> %d\r\n", i % 28 + 1, i % 12 + 1, i % 24, i % 60,
        i % 2 ? "VENTA" : "COMPRA", 1000 + i % 50, 1010 + i % 50
    printf "[CONFIG]\r\nCOMPRA=%d\r\nVENTA=%d\r\n", 1010 + (n - 1 - (n - 1) % 2) % 50,
      1010 + (n - 2 + (n - 1) % 2) % 50 >"'"$dir/ini-$n.txt"'"
  }' >"$dir/memo-$n.txt"
  echo "== $n líneas ($(stat -c %s "$dir/memo-$n.txt") bytes) =="

  : >"$dir/pintada"
  : >"$dir/rss_pintada"
  : >"$dir/cruce"
  for a in $(seq "$arranques"); do
    CarpetasNuevas "proceso" "$n"
    salida=$("$diario" "$EPOCHREALTIME" "$grabaciones")
    echo "$salida" | sed 's/^/  /'
    echo "$salida" | head -1 | campo ventana_pintada_ms >>"$dir/pintada"
    echo "$salida" | head -1 | campo rss_kib >>"$dir/rss_pintada"
    echo "$salida" | grep '^cruces' | campo maximo_ms >>"$dir/cruce"
  done
  echo "mediana: ventana pintada $(mediana <"$dir/pintada") ms," \
    "rss $(mediana <"$dir/rss_pintada") KiB," \
    "grabación que cruza una página (la más lenta de cada arranque) $(mediana <"$dir/cruce") ms"

  : >"$dir/primera"
  : >"$dir/rss_primera"
  for a in $(seq "$arranques"); do
    CarpetasNuevas "programa" "$n"
    memo="$XDG_DATA_HOME/korvex/memo.txt"
    antes=$(stat -c %s "$memo")
    t0=$EPOCHREALTIME
    "$programa" &
    pid=$!
    PROCESO_PID=$pid
    EsperarA 120 "$pid" "ninguna línea nueva en 120 s" creciO "$memo" "$antes"
    t1=$EPOCHREALTIME
    ms=$(awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.0f", (b - a) * 1000}')
    # The second line follows at once; the memory is read once both are in.
    sleep 1
    r=$(rss "$pid")
    echo "  programa: ${ms} ms hasta la primera línea; rss_kib=$r"
    echo "$ms" >>"$dir/primera"
    echo "$r" >>"$dir/rss_primera"
    kill -TERM "$pid"
    wait "$pid" || true
    PROCESO_PID=""
  done
  echo "mediana: primera línea $(mediana <"$dir/primera") ms, rss $(mediana <"$dir/rss_primera") KiB"
  rm -f "$dir/memo-$n.txt" "$dir/ini-$n.txt"
done
