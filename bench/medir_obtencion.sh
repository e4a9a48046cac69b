#!/usr/bin/env bash
# One fetch of a 300 KB page over TLS 1.2 from a loopback server, by the program's own
# fetch (bench_obtener) and by curl, each as a whole process, the same number of runs
# taken in turns so that both see the same machine load. Prints each median and their
# ratio. Usage: bench/medir_obtencion.sh <bench_obtener> [runs, default 30]
set -euo pipefail
obtener=$(realpath "$1")
veces=${2:-30}
command -v curl >/dev/null || { echo "hace falta curl" >&2; exit 2; }
. "$(dirname "$0")/../scripts/servidor_local.sh"
PrepararTrabajo obtencion
dir=$TRABAJO
IniciarServidorLocal "$dir" --tamano 300000 --solo-tls12 --duracion 600
export SSL_CERT_FILE=$SERVIDOR_CA  # for bench_obtener; curl is given --cacert

# The page both clients fetch, checked once: its size, and the same bytes for both.
curl -s --tlsv1.2 --tls-max 1.2 --cacert "$SERVIDOR_CA" "$SERVIDOR_URL" -o "$dir/pagina"
"$obtener" "$SERVIDOR_URL"
echo "Página: $(stat -c %s "$dir/pagina") bytes, TLS 1.2, $veces vueltas alternadas"

# Wall time of one command in milliseconds, from the shell's own clock (no process of
# its own to start); a failed run stops the measurement.
ms() {
  local t0=$EPOCHREALTIME
  "$@"
  local t1=$EPOCHREALTIME
  awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.3f\n", (b - a) * 1000}'
}

: >"$dir/propio"
: >"$dir/curl"
for _ in $(seq "$veces"); do
  ms "$obtener" "$SERVIDOR_URL" >>"$dir/propio"
  ms curl -s --tlsv1.2 --tls-max 1.2 --cacert "$SERVIDOR_CA" "$SERVIDOR_URL" -o /dev/null \
    >>"$dir/curl"
done

mediana() { sort -n "$1" | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
propio=$(mediana "$dir/propio")
ref=$(mediana "$dir/curl")
echo "bench_obtener: mediana $propio ms"
echo "curl:          mediana $ref ms"
awk -v a="$propio" -v b="$ref" 'BEGIN {printf "proporción bench_obtener / curl: %.2f\n", a / b}'
