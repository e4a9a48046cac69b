#!/usr/bin/env bash
# Runs Cambiolo against a local HTTPS quote server with a throwaway test CA, so the
# program can be seen working without the real site. Usage: scripts/demo.sh <program>
set -euo pipefail
programa=$(realpath "$1")
. "$(dirname "$0")/servidor_local.sh"
PrepararTrabajo demo
dir=$TRABAJO
IniciarServidorLocal "$dir" --cada "${CAMBIOLO_DEMO_CADA:-120}"
echo "Servidor de demostración en $SERVIDOR_URL (precios cambian cada ${CAMBIOLO_DEMO_CADA:-120} s)"
# The demo keeps its prices, journal and settings apart from a real installation.
mkdir -p "$dir/data" "$dir/config" "$dir/runtime"
chmod 700 "$dir/runtime"
XDG_DATA_HOME="$dir/data" XDG_CONFIG_HOME="$dir/config" XDG_RUNTIME_DIR="$dir/runtime" \
  CAMBIOLO_URL="$SERVIDOR_URL" SSL_CERT_FILE="$SERVIDOR_CA" "$programa" &
PROCESO_PID=$!
# Ending the demo ends the program too (it closes its window in an orderly way).
trap 'kill "$PROCESO_PID" 2>/dev/null || true' TERM INT
wait "$PROCESO_PID" || true
wait "$PROCESO_PID" 2>/dev/null || true
