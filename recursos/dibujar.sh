#!/usr/bin/env bash
# Redraws every embedded picture into recursos/imagenes (needs a configured build),
# then the Windows icon recursos/windows/Cambiolo.ico from the drawn icons.
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
preset=${1:-dev}
cmake --preset "$preset" -S "$raiz" >/dev/null
cmake --build "$raiz/build/$preset" --target dibujar_recursos
QT_QPA_PLATFORM=offscreen "$raiz/build/$preset/recursos/dibujar_recursos" "$raiz/recursos/imagenes"
python3 "$raiz/recursos/herramientas/hacer_ico.py" "$raiz/recursos/imagenes" "$raiz/recursos/windows/Cambiolo.ico"
