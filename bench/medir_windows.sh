#!/usr/bin/env bash
# The Windows program's cost under Wine, each figure beside its reference in one run,
# runs taken in turns, medians; for two builds side by side (before and after a change,
# or one build twice):
#  - memory: RSS 3 s after the first refresh, beside a Win32 window with two labels
#    (bench_hola_win, built with the program's compiler and flags) 3 s after its start;
#  - start: from the start to the window mapped (the X server's map event), wall time and
#    CPU time to it (the process, and Wine's server for it), beside the same window;
#  - one fetch of a 300 KB page over TLS 1.2 in a running process, after its first:
#    CPU of the process and of Wine's server, and context switches, beside the Linux
#    build's bench_obtener over the same server;
#  - idle: wake-ups a second of the program's threads (switches to sleep) over the
#    seconds given, which at the default period span refreshes, thread by thread, and
#    those of Wine's server meanwhile.
# Warm starts: Wine's server runs for the whole run, and each build has started once
# beforehand. The machine's load falls on all alike, but wall times stay noisy where
# others build: the CPU times are the steadier figures.
#
# Usage: tests/soporte/con_xvfb.sh bench/medir_windows.sh <mingw build before> \
#          <mingw build after> <Linux release build> [runs, default 10] [idle seconds, 120]
#   (each mingw build folder with bin/cambiolo.exe, the after one with bench/bench_hola_win.exe
#   and bench/bench_obtener.exe; the Linux one with bench/bench_obtener. A before build
#   without bench/bench_obtener.exe has no fetch figure. CAMBIOLO_MEDIR picks parts of
#   "arranque obtencion reposo", all by default.)
set -euo pipefail
antes=$(realpath "$1")
despues=$(realpath "$2")
linux=$(realpath "$3")
veces=${4:-10}
reposo=${5:-120}
[ -n "${DISPLAY:-}" ] || { echo "hace falta una pantalla privada (con_xvfb.sh)" >&2; exit 2; }
for h in perf xev; do
  command -v "$h" >/dev/null || { echo "hace falta $h" >&2; exit 2; }
done
wine64=${WINE64:-/usr/lib/wine/wine64}
[ -x "$wine64" ] || wine64=$(command -v wine64 || command -v wine)
servidorWine=$(dirname "$wine64")/wineserver
[ -x "$servidorWine" ] || servidorWine=$(command -v wineserver)
# A prefix of the run's own, never the user's; the locale gives code page 1252, as the tests.
export WINEPREFIX=$despues/wine-medir WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine() { LC_ALL=en_US.UTF-8 "$wine64" "$@"; }

. "$(dirname "$0")/../scripts/servidor_local.sh"
PrepararTrabajo windows
dir=$TRABAJO
observador=""
terminarTodo() {
  [ -n "$observador" ] && kill "$observador" 2>/dev/null || true
  # The prefix's server, which this run started, ends with it.
  LC_ALL=en_US.UTF-8 "$servidorWine" -k 2>/dev/null || true
  TerminarTrabajo
}
trap terminarTodo EXIT
IniciarServidorLocal "$dir" --tamano 300000 --solo-tls12 --cada 100000 --duracion 7200
export CAMBIOLO_URL=$SERVIDOR_URL

[ -d "$WINEPREFIX/drive_c" ] || wine wineboot --init >/dev/null 2>&1
# One server for the whole run, as a user's session has one. It works in a folder named
# after the prefix's device and inode, by which its process is found.
LC_ALL=en_US.UTF-8 "$servidorWine" -p 2>/dev/null || true
carpetaServidor=$(stat -c 'server-%D-' "$WINEPREFIX")$(printf '%x' "$(stat -c %i "$WINEPREFIX")")
SERVIDOR_WINE=""
for p in /proc/[0-9]*; do
  case $(readlink "$p/cwd" 2>/dev/null) in */"$carpetaServidor") SERVIDOR_WINE=${p#/proc/} ;; esac
done
[ -n "$SERVIDOR_WINE" ] || { echo "no se encontró el servidor de Wine ($carpetaServidor)" >&2; exit 1; }
# The server's CPU nanoseconds (one thread) and its context switches.
nsServidor() { awk '{print $1}' "/proc/$SERVIDOR_WINE/schedstat"; }
cambiosServidor() { awk '/ctxt_switches/ {n += $2} END {print n}' "/proc/$SERVIDOR_WINE/status"; }
# A process's CPU ticks, its threads that ended included, and the context switches of the
# threads it has now.
tics() { awk '{print $14 + $15}' "/proc/$1/stat"; }
cambios() { cat /proc/"$1"/task/*/status | awk '/ctxt_switches/ {n += $2} END {print n}'; }
# The CPU nanoseconds of the threads a process has now.
ns() { cat /proc/"$1"/task/*/schedstat | awk '{n += $1} END {print n}'; }
nsMs() { awk -v t="$1" -v n="${2:-1}" 'BEGIN {printf "%.2f", t / 1e6 / n}'; }
hz=$(getconf CLK_TCK)
ms() { awk -v t="$1" -v hz="$hz" -v n="${2:-1}" 'BEGIN {printf "%.2f", t * 1000 / hz / n}'; }
partes=" ${CAMBIOLO_MEDIR:-arranque obtencion reposo} "
parte() { [[ $partes == *" $1 "* ]]; }
mediana() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
proporcion() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

caWindows=$(wine winepath -w "$SERVIDOR_CA" 2>/dev/null)
datos="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/korvex"
programa() {
  case $1 in
    hola) echo "$despues/bench/bench_hola_win.exe" ;;
    *) echo "${!1}/bin/cambiolo.exe" ;;
  esac
}
# Closes the window as a user would (WM_CLOSE) and waits for the process.
cerrar() {
  wine taskkill /im "$(basename "$(programa "$1")")" >/dev/null 2>&1 || kill "$PROCESO_PID" 2>/dev/null || true
  wait "$PROCESO_PID" 2>/dev/null || true
  PROCESO_PID=""
}
# Past the first refresh that gave both prices: the program replaces Cambiolo.estado then.
refrescado() { [ "$datos/Cambiolo.estado" -nt "$dir/inicio" ]; }

mkfifo "$dir/eventos"
stdbuf -oL xev -root -event substructure >"$dir/eventos" &
observador=$!
exec 5<"$dir/eventos"
# arrancar <build>: starts it and waits for its window to be mapped; prints the wall
# milliseconds, the CPU milliseconds of the process's threads and the server's to that moment.
arrancar() {
  while read -r -t 0.05 -u 5 _; do :; done # what came before
  local s0 t0 linea
  s0=$(nsServidor)
  touch "$dir/inicio"
  t0=$EPOCHREALTIME
  SSL_CERT_FILE=$caWindows LC_ALL=en_US.UTF-8 "$wine64" "$(programa "$1")" 2>/dev/null &
  PROCESO_PID=$!
  while read -r -u 5 linea; do
    case $linea in MapNotify*) break ;; esac
  done
  local t1=$EPOCHREALTIME
  echo "$(awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.1f", (b - a) * 1000}') $(nsMs "$(ns "$PROCESO_PID")") $(nsMs $(($(nsServidor) - s0)))"
}
columna() { awk -v c="$1" '{print $c}' "$2" | mediana; }
if parte arranque; then
echo "== Memoria y arranque frente a una ventana Win32 con dos etiquetas ($veces arranques en caliente) =="
for b in antes despues; do # the data folder made, and the first start's costs paid
  arrancar "$b" >/dev/null
  EsperarA 60 "$PROCESO_PID" "sin precios en 60 s" refrescado
  cerrar "$b"
done
for b in hola antes despues; do : >"$dir/arranque_$b"; : >"$dir/rss_$b"; done
for _ in $(seq "$veces"); do
  for b in hola antes despues; do
    arrancar "$b" >>"$dir/arranque_$b"
    [ "$b" = hola ] || EsperarA 60 "$PROCESO_PID" "sin precios en 60 s" refrescado
    sleep 3
    rss "$PROCESO_PID" >>"$dir/rss_$b"
    cerrar "$b"
  done
done
rHola=$(mediana <"$dir/rss_hola")
tHola=$(columna 1 "$dir/arranque_hola")
cHola=$(columna 2 "$dir/arranque_hola")
for b in hola antes despues; do
  r=$(mediana <"$dir/rss_$b")
  t=$(columna 1 "$dir/arranque_$b")
  c=$(columna 2 "$dir/arranque_$b")
  echo "$b: RSS $r kB ($(proporcion "$r" "$rHola")×); hasta en pantalla $t ms ($(proporcion "$t" "$tHola")×)," \
    "CPU $c ms ($(proporcion "$c" "$cHola")×) y del servidor de Wine $(columna 3 "$dir/arranque_$b") ms"
done

fi
if parte obtencion; then
echo
rondas=$(( veces / 2 > 0 ? veces / 2 : 1 ))
echo "== Una obtención dentro del proceso, tras la primera (CPU y cambios de contexto por obtención; $rondas rondas alternadas) =="
# obtener <command...>: the command is a bench_obtener with --pausas; prints per fetch
# the process's CPU ms, the server's CPU ms, the process's and the server's switches.
obtener() {
  local n=$1
  shift
  coproc BENCH { exec "$@" "$SERVIDOR_URL" $((n + 1)) --pausas 2>&1; }
  local pid=$BENCH_PID linea
  read -r -u "${BENCH[0]}" linea
  linea=${linea%$'\r'} # a Windows program's line ends in CR LF
  [ "$linea" = listo ] || { echo "bench_obtener: $linea" >&2; return 1; }
  local t0 s0 c0 k0
  t0=$(tics "$pid") s0=$(nsServidor) c0=$(cambios "$pid") k0=$(cambiosServidor)
  echo >&"${BENCH[1]}"
  read -r -u "${BENCH[0]}" linea
  linea=${linea%$'\r'}
  [ "$linea" = hecho ] || { echo "bench_obtener: $linea" >&2; return 1; }
  echo "$(ms $(($(tics "$pid") - t0)) "$n") $(nsMs $(($(nsServidor) - s0)) "$n")" \
    "$(awk -v a=$(($(cambios "$pid") - c0)) -v n="$n" 'BEGIN {printf "%.1f", a / n}')" \
    "$(awk -v a=$(($(cambiosServidor) - k0)) -v n="$n" 'BEGIN {printf "%.1f", a / n}')"
  echo >&"${BENCH[1]}"
  wait "$pid" 2>/dev/null || true
}
clientes=(linux)
for b in antes despues; do [ -x "${!b}/bench/bench_obtener.exe" ] && clientes+=("$b"); done
for b in "${clientes[@]}"; do : >"$dir/obtener_$b"; done
for _ in $(seq "$rondas"); do
  for b in "${clientes[@]}"; do
    if [ "$b" = linux ]; then
      # Linux fetches cost a few milliseconds: more of them, for the ticks' resolution.
      # No Wine there: its server's figures are left out.
      SSL_CERT_FILE=$SERVIDOR_CA obtener 200 "$linux/bench/bench_obtener" |
        awk '{print $1, 0, $3, 0}' >>"$dir/obtener_$b"
    else
      SSL_CERT_FILE=$caWindows LC_ALL=en_US.UTF-8 obtener 20 "$wine64" "${!b}/bench/bench_obtener.exe" \
        >>"$dir/obtener_$b"
    fi
  done
done
cLinux=$(columna 1 "$dir/obtener_linux")
for b in "${clientes[@]}"; do
  c=$(columna 1 "$dir/obtener_$b")
  s=$(columna 2 "$dir/obtener_$b")
  total=$(awk -v a="$c" -v b="$s" 'BEGIN {printf "%.2f", a + b}')
  echo "$b: CPU $c ms del proceso + $s ms del servidor de Wine = $total ms" \
    "($(proporcion "$total" "$cLinux")× Linux); cambios de contexto $(columna 3 "$dir/obtener_$b")" \
    "del proceso, $(columna 4 "$dir/obtener_$b") del servidor"
done

fi
if parte reposo; then
echo
echo "== En reposo: despertares por segundo ($reposo s, pasada la primera actualización) =="
# Switches away from each thread of the program while it went to sleep, threads that
# start and end in the window included (the fetch's, at each refresh).
for b in antes despues; do
  arrancar "$b" >/dev/null
  EsperarA 60 "$PROCESO_PID" "sin precios en 60 s" refrescado
  sleep 5
  perf record -q -e sched:sched_switch -o "$dir/servidor_$b.data" -p "$SERVIDOR_WINE" -- sleep "$reposo" \
    2>/dev/null &
  perfServidor=$!
  perf record -q -e sched:sched_switch -o "$dir/cambios_$b.data" -p "$PROCESO_PID" -- sleep "$reposo" \
    2>/dev/null
  wait "$perfServidor" || true
  echo "$b:"
  for f in cambios servidor; do
    perf script -i "$dir/${f}_$b.data" -F tid,trace 2>/dev/null |
      sed -E 's/^ *([0-9]+) +prev_comm=(.*) prev_pid=.* prev_state=([A-Z+]+).*/\1 \2 \3/' |
      awk -v s="$reposo" -v quien="$f" '
        {n = $2; for (i = 3; i < NF; i++) n = n "_" $i
         hilo[$1] = n; if ($NF ~ /^[SD]/) {v[$1]++; tv++} else {p[$1]++; tp++}}
        END {
          if (quien == "cambios") {
            orden = "sort -n"
            for (t in hilo)
              printf "  %s %s: %.2f despertares por segundo (%d desalojos)\n", t, hilo[t], v[t] / s, p[t] | orden
            close(orden)
            printf "  total del programa: %.2f despertares por segundo; %.2f desalojos por segundo\n", tv / s, tp / s
          } else
            printf "  servidor de Wine: %.2f despertares por segundo\n", tv / s
        }'
  done
  cerrar "$b"
done
fi
