#!/usr/bin/env bash
# Runs Cambiolo against a local HTTPS quote server with a throwaway test CA, so the
# program can be seen working without the real site. Usage: scripts/demo.sh <program>
set -euo pipefail
programa=$(realpath "$1")
dir=$(mktemp -d -t cambiolo-demo-XXXXXX)
servidor=""
terminar() {
  [ -n "$servidor" ] && kill "$servidor" 2>/dev/null || true
  rm -rf "$dir"
}
trap terminar EXIT

# A CA made for this run only, and a certificate for 127.0.0.1 signed by it.
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=Cambiolo demo CA" \
  -keyout "$dir/ca.key" -out "$dir/ca.pem" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" \
  -keyout "$dir/srv.key" -out "$dir/srv.csr" 2>/dev/null
printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\n' >"$dir/ext.cnf"
openssl x509 -req -in "$dir/srv.csr" -CA "$dir/ca.pem" -CAkey "$dir/ca.key" -CAcreateserial \
  -days 1 -extfile "$dir/ext.cnf" -out "$dir/srv.pem" 2>/dev/null

puerto=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
python3 "$(dirname "$0")/servidor_demo.py" --puerto "$puerto" --cert "$dir/srv.pem" \
  --clave "$dir/srv.key" --cada "${CAMBIOLO_DEMO_CADA:-120}" &
servidor=$!
echo "Servidor de demostración en https://127.0.0.1:$puerto/ (precios cambian cada ${CAMBIOLO_DEMO_CADA:-120} s)"
# The demo keeps its prices, journal and settings apart from a real installation.
mkdir -p "$dir/data" "$dir/config" "$dir/runtime"
chmod 700 "$dir/runtime"
XDG_DATA_HOME="$dir/data" XDG_CONFIG_HOME="$dir/config" XDG_RUNTIME_DIR="$dir/runtime" \
  CAMBIOLO_URL="https://127.0.0.1:$puerto/" SSL_CERT_FILE="$dir/ca.pem" "$programa" &
programa_pid=$!
# Ending the demo ends the program too (it closes its window in an orderly way).
trap 'kill "$programa_pid" 2>/dev/null || true' TERM INT
wait "$programa_pid" || true
wait "$programa_pid" 2>/dev/null || true
