#!/usr/bin/env bash
# The Windows history window over a journal of 1,000,000 lines (or the number given),
# under Wine on a private display, built optimised by bench/windows.sh. Compare with
# bench_historial's figures.
# Usage: bench/historial_windows.sh [lines]   (after scripts/dependencias.sh windows)
set -euo pipefail
exec "$(dirname "$0")/windows.sh" bench_historial_win "${1:-1000000}"
