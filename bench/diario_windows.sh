#!/usr/bin/env bash
# The Windows journal box over a journal of 10,000,000 lines (or the number given), under
# Wine on a private display, built optimised by bench/windows.sh: shown, sent to its first
# line, back to its end, a thousand pages up, a line added.
# Usage: bench/diario_windows.sh [lines]   (after scripts/dependencias.sh windows)
set -euo pipefail
exec "$(dirname "$0")/windows.sh" bench_vista_diario_win "${1:-10000000}"
