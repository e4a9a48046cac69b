#!/usr/bin/env bash
# Builds the fuzz preset and runs every target for a bounded time (seconds, default
# 60 each) over a scratch copy of its seeds in fuzz/semillas/<target>/, so the seeds
# in the repository only change by hand. An input that breaks a target is kept in
# build/fuzz/hallazgos/<target>/ and the script fails. FUZZ_OBJETIVOS picks targets.
set -euo pipefail
cd "$(dirname "$0")/.."
segundos="${1:-60}"
[[ "$segundos" =~ ^[1-9][0-9]*$ ]] || { echo "uso: fuzz/ejecutar.sh [segundos]" >&2; exit 2; }

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

objetivos=(${FUZZ_OBJETIVOS:-extraccion perfil colmena diario linea_diario respuesta historial utf8})
trabajo="$(mktemp -d)"
trap 'rm -rf "$trabajo"' EXIT
fallos=()
for o in "${objetivos[@]}"; do
  corpus="$trabajo/$o"
  hallazgos="build/fuzz/hallazgos/$o"
  mkdir -p "$corpus" "$hallazgos"
  cp fuzz/semillas/"$o"/* "$corpus"/
  echo "== fuzz_$o: ${segundos} s"
  # One process, bounded in time and memory; inputs up to 64 KiB cover the parsers'
  # paths without spending the time on copying.
  if ! build/fuzz/fuzz/fuzz_"$o" "$corpus" -max_total_time="$segundos" -max_len=65536 \
      -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$hallazgos/" >"$trabajo/$o.log" 2>&1; then
    tail -n 40 "$trabajo/$o.log"
    fallos+=("$o")
  else
    grep -E '^stat::(number_of_executed_units|new_units_added)' "$trabajo/$o.log" | tr '\n' ' '
    echo
  fi
done
if ((${#fallos[@]})); then
  echo "Fallaron: ${fallos[*]} (entradas en build/fuzz/hallazgos/)" >&2
  exit 1
fi
