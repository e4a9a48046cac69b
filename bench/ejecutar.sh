#!/usr/bin/env bash
# Builds the benchmarks on the release preset and runs them all: price extraction,
# the history chart over a long journal (on Linux, and in the Windows window under Wine
# where the mingw-w64 compiler is, with the Windows program's costs beside a Win32 window;
# CAMBIOLO_WINDOWS=0 skips those), one page fetch
# beside curl, the running program (start-up, memory, descriptors), the journal from
# 1,000 to 10,000,000 lines, the record
# that `cambiolo --estado` reads, the idle wake-ups, and the start (to the window on
# screen and to its first painted frame) and the memory after the first refresh beside
# a two-label Qt window.
# Usage: bench/ejecutar.sh   (from anywhere; installs what is missing first, as ./run does)
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
cd "$raiz"
scripts/dependencias.sh pruebas
cmake --preset release -DCAMBIOLO_BENCH=ON >/dev/null
cmake --build build/release --target cambiolo bench
b=build/release/bench

echo
echo "######## Extracción de precios (página de 1 MiB) ########"
"$b/bench_extraccion" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

echo
echo "######## Gráfico del historial sobre un diario de 1.000.000 de líneas ########"
QT_QPA_PLATFORM=offscreen "$b/bench_historial" 1000000

if command -v x86_64-w64-mingw32-g++-posix >/dev/null && [ "${CAMBIOLO_WINDOWS:-1}" != 0 ]; then
  echo
  echo "######## El mismo gráfico en la ventana de Windows, bajo Wine ########"
  bench/historial_windows.sh 1000000
  echo
  echo "######## La caja del diario de Windows sobre 10.000.000 de líneas, bajo Wine ########"
  bench/diario_windows.sh 10000000
  echo
  echo "######## El programa de Windows bajo Wine: memoria, arranque, obtención y reposo ########"
  cmake --build build/mingw --target cambiolo bench
  tests/soporte/con_xvfb.sh bench/medir_windows.sh build/mingw build/mingw build/release 10
fi

echo
echo "######## Una obtención de página: bench_obtener frente a curl ########"
bench/medir_obtencion.sh "$b/bench_obtener" 30

echo
echo "######## El programa en marcha ########"
bench/medir_programa.sh build/release/bin/cambiolo "$b/bench_refrescos" 5 1000

echo
echo "######## El diario de 1.000 a 10.000.000 de líneas ########"
bench/medir_diario.sh build/release/bin/cambiolo "$b/bench_diario" 3 300

echo
echo "######## El registro que lee cambiolo --estado, y su respuesta ########"
"$b/bench_estado"

echo
echo "######## En reposo: despertares por segundo, hilo por hilo ########"
tests/soporte/con_xvfb.sh bench/medir_reposo.sh build/release/bin/cambiolo 30

echo
echo "######## El arranque y la memoria junto a una ventana de dos etiquetas ########"
# This build on both sides: medir_costo.sh compares two builds.
tests/soporte/con_xvfb.sh bench/medir_arranque.sh build/release build/release 10
