#!/usr/bin/env bash
# The program's running cost beside its peers, for two builds side by side in one run
# (before and after a change, or one build twice): against a loopback HTTPS server
# (a 300 KB page, TLS 1.2, prices that do not move):
#  - one refresh inside a running process with the system's bundle of authorities (the
#    test CA added to a copy of it): CPU per fetch of bench_obtener after its first,
#    beside a whole curl process's CPU with the same bundle;
#  - one fetch as a whole process with the one-certificate CA file: CPU (task-clock)
#    of bench_obtener and of curl, runs taken in turns;
#  - a warm start: the program started a second time over the same user folders, run
#    until after its first refresh and closed: fsync calls, renames and bytes written
#    to files (strace);
#  - idle: wake-ups a second (switches to sleep of all its threads over 120 s, two
#    refreshes, threads that start and end included; medir_reposo.sh) on a private X
#    display;
#  - a warm start to the window on screen and to its first painted frame, the
#    instructions to both, and RSS and PSS 3 s after the first refresh, beside a Qt
#    window with two labels (bench_hola): medir_arranque.sh.
# Run it on a private display: tests/soporte/con_xvfb.sh bench/medir_costo.sh ...
# Usage: bench/medir_costo.sh <build before> <build after> [runs, default 20]
#   (each build folder a release build with its cambiolo, bench_obtener, bench_hola and
#   bench_pantalla)
set -euo pipefail
antes=$(realpath "$1")
despues=$(realpath "$2")
veces=${3:-20}
[ -n "${DISPLAY:-}" ] || { echo "hace falta una pantalla privada (con_xvfb.sh)" >&2; exit 2; }
for h in curl strace perf valgrind; do
  command -v "$h" >/dev/null || { echo "hace falta $h" >&2; exit 2; }
done
. "$(dirname "$0")/../scripts/servidor_local.sh"
PrepararTrabajo costo
dir=$TRABAJO
IniciarServidorLocal "$dir" --tamano 300000 --solo-tls12 --cada 100000 --duracion 3600
cat /etc/ssl/certs/ca-certificates.crt "$SERVIDOR_CA" >"$dir/sistema.pem"
export CAMBIOLO_URL=$SERVIDOR_URL CANBERRA_DRIVER=null
unset DBUS_SESSION_BUS_ADDRESS

mediana() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
# CPU milliseconds of one command as a whole process (perf's task-clock).
cpu() { perf stat -x, -e task-clock "$@" 2>&1 >/dev/null | awk -F, '/task-clock/ {print $1}'; }
proporcion() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

echo "== Una actualización dentro del programa, con el almacén del sistema (CPU, ms) =="
curlSistema=$(for _ in $(seq "$veces"); do
  cpu curl -s --tlsv1.2 --tls-max 1.2 --cacert "$dir/sistema.pem" "$SERVIDOR_URL" -o /dev/null
done | mediana)
echo "curl, proceso entero: $curlSistema"
for b in antes despues; do
  carpeta=${!b}
  linea=$(SSL_CERT_FILE="$dir/sistema.pem" "$carpeta/bench/bench_obtener" "$SERVIDOR_URL" $((veces + 1)))
  m=$(echo "$linea" | awk '{print $3}')
  echo "$b: $linea; proporción frente a curl $(proporcion "$m" "$curlSistema")"
done

echo
echo "== Una obtención como proceso entero, CA de un certificado (CPU, ms; $veces vueltas alternadas) =="
: >"$dir/c_antes"; : >"$dir/c_despues"; : >"$dir/c_curl"
for _ in $(seq "$veces"); do
  SSL_CERT_FILE=$SERVIDOR_CA cpu "$antes/bench/bench_obtener" "$SERVIDOR_URL" >>"$dir/c_antes"
  SSL_CERT_FILE=$SERVIDOR_CA cpu "$despues/bench/bench_obtener" "$SERVIDOR_URL" >>"$dir/c_despues"
  cpu curl -s --tlsv1.2 --tls-max 1.2 --cacert "$SERVIDOR_CA" "$SERVIDOR_URL" -o /dev/null >>"$dir/c_curl"
done
c=$(mediana <"$dir/c_curl")
echo "curl: $c"
for b in antes despues; do
  m=$(mediana <"$dir/c_$b")
  echo "$b: $m; proporción frente a curl $(proporcion "$m" "$c")"
done

# dosLineas <file>: true once the journal holds both first prices.
dosLineas() { [ -f "$1" ] && [ "$(grep -c . "$1")" -ge 2 ]; }
# cambiolo started and waited for until its first refresh recorded both prices.
export SSL_CERT_FILE=$SERVIDOR_CA
primerArranque() {
  CarpetasDeUsuario "$1"
  "$2" 2>/dev/null &
  PROCESO_PID=$!
  EsperarA 30 "$PROCESO_PID" "sin precios en 30 s" dosLineas "$XDG_DATA_HOME/korvex/memo.txt"
}
terminar() {
  kill -TERM "$PROCESO_PID"
  wait "$PROCESO_PID" 2>/dev/null || true
  PROCESO_PID=""
}

echo
echo "== Un arranque en caliente, hasta después de su primera actualización y su cierre =="
for b in antes despues; do
  carpeta=${!b}
  primerArranque "$dir/caliente_$b" "$carpeta/bin/cambiolo"
  terminar
  strace -f -qq -y -o "$dir/strace_$b" \
    -e trace=fsync,fdatasync,sync_file_range,rename,renameat,renameat2,write,pwrite64,writev \
    "$carpeta/bin/cambiolo" 2>/dev/null &
  rastreo=$!
  sleep 4  # the first refresh comes at the first one-second tick
  # The program itself is closed, as a user would; strace ends with it.
  PROCESO_PID=$(pgrep -P "$rastreo" | head -n 1)
  terminar
  wait "$rastreo" || true
  awk -v b="$b" -v raiz="$dir/caliente_$b" '
    /fsync\(|fdatasync\(/ {f++}
    /rename/ {r++}
    /(write|pwrite64|writev)\(/ && index($0, "<" raiz) {n = $NF; if (n ~ /^[0-9]+$/) bytes += n}
    END {printf "%s: fsync %d, renombres %d, bytes escritos en archivos %d\n", b, f, r, bytes}' \
    "$dir/strace_$b"
done

echo
echo "== En reposo: despertares por segundo (todos sus hilos, 120 s: dos actualizaciones) =="
for b in antes despues; do
  carpeta=${!b}
  echo "$b: $("$(dirname "$0")/medir_reposo.sh" "$carpeta/bin/cambiolo" 120 | tail -n 1)"
done

echo
# A start as a user waits for it, and the memory after the first refresh: its own script.
"$(dirname "$0")/medir_arranque.sh" "$antes" "$despues" $(( veces / 2 > 0 ? veces / 2 : 1 ))
