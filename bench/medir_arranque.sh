#!/usr/bin/env bash
# A start as a user waits for it, for two builds of the program beside a Qt Widgets
# window with two labels (bench_hola), every figure taken in turns in one run: hello,
# before, after, hello, before, after... Warm starts, as a user's are (each build's
# folders made by a first start beforehand), against a loopback HTTPS server (a 300 KB
# page, TLS 1.2, prices that do not move).
#  - wall time from the start to the window mapped (the X server's MapNotify, the
#    window manager's frame going on screen) and to the window's first painted frame,
#    the prices in it (the first DAMAGE event on the window): bench_pantalla, medians;
#  - user instructions to the map request (the first xcb_map_window) and to the first
#    paint (the first xcb_put_image or xcb_shm_put_image): valgrind's callgrind, which
#    counts the same on a busy machine as on an idle one;
#  - RSS and PSS 3 s after the first refresh (the status record the refresh leaves is
#    replaced), the hello-world's 4 s after its map, with private copies of every library
#    and font they map, so that no other process on the machine shares their pages.
# Run it on a private display: tests/soporte/con_xvfb.sh bench/medir_arranque.sh ...
# Usage: bench/medir_arranque.sh <build before> <build after> [rounds, default 10]
#   (each build folder a release build with its bin/cambiolo, its fetch module and
#   bench/bench_hola and bench/bench_pantalla; the hello-world and the tool are the
#   "after" build's)
set -euo pipefail
antes=$(realpath "$1")
despues=$(realpath "$2")
vueltas=${3:-10}
[ -n "${DISPLAY:-}" ] || { echo "hace falta una pantalla privada (con_xvfb.sh)" >&2; exit 2; }
command -v valgrind >/dev/null || { echo "hace falta valgrind" >&2; exit 2; }
pantalla=$despues/bench/bench_pantalla
[ -x "$pantalla" ] || { echo "falta $pantalla" >&2; exit 2; }
. "$(dirname "$0")/../scripts/servidor_local.sh"
PrepararTrabajo arranque
dir=$TRABAJO
IniciarServidorLocal "$dir" --tamano 300000 --solo-tls12 --cada 100000 --duracion 3600
export CAMBIOLO_URL=$SERVIDOR_URL SSL_CERT_FILE=$SERVIDOR_CA CANBERRA_DRIVER=null
export QT_QPA_PLATFORM=xcb
unset DBUS_SESSION_BUS_ADDRESS

mediana() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
proporcion() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.3f", a / b}'; }
programa() { if [ "$1" = hola ]; then echo "$despues/bench/bench_hola"; else echo "${!1}/bin/cambiolo"; fi; }
carpetas() { [ "$1" = hola ] || CarpetasDeUsuario "$dir/usuario_$1"; }
estado() { echo "$dir/usuario_$1/data/korvex/Cambiolo.estado"; }
# Ends the program (PROGRAMA_PID), and with it the bench_pantalla or valgrind that
# started it (PROCESO_PID).
PROGRAMA_PID=""
terminar() {
  if [ -n "$PROGRAMA_PID" ]; then
    kill -TERM "$PROGRAMA_PID" 2>/dev/null || true
  elif [ -n "$PROCESO_PID" ]; then
    kill -TERM "$PROCESO_PID" 2>/dev/null || true
  fi
  if [ -n "$PROCESO_PID" ]; then wait "$PROCESO_PID" 2>/dev/null || true; fi
  PROCESO_PID="" PROGRAMA_PID=""
}
trap 'terminar; TerminarTrabajo' EXIT
# lanzar <build> <output file>: starts the program under bench_pantalla, which writes
# "pid <n> mapa <ms> pintura <ms>" once the window is painted; waits for that line.
propias=()
lanzar() {
  rm -f "$2"
  "$pantalla" "${propias[@]}" "$(programa "$1")" >"$2" 2>/dev/null &
  PROCESO_PID=$!
  EsperarA 30 "$PROCESO_PID" "sin ventana pintada en 30 s" test -s "$2"
  PROGRAMA_PID=$(awk '{print $2}' "$2")
}
# After the hello-world's map, or the program's first refresh since `marca` was made.
despuesDeActualizar() {
  if [ "$1" = hola ]; then
    sleep 4
  else
    EsperarA 30 "$PROCESO_PID" "sin actualización en 30 s" test "$(estado "$1")" -nt "$dir/marca"
    sleep 3
  fi
}

# Each build's user folders, made by a first start that ran past its first refresh.
for b in antes despues; do
  carpetas "$b"
  touch "$dir/marca"
  lanzar "$b" "$dir/primera"
  despuesDeActualizar "$b"
  terminar
done

echo "== Del arranque a la ventana en pantalla y a su primer cuadro pintado ($vueltas vueltas alternadas, ms) =="
for b in hola antes despues; do : >"$dir/mapa_$b"; : >"$dir/pintura_$b"; done
for _ in $(seq "$vueltas"); do
  for b in hola antes despues; do
    carpetas "$b"
    lanzar "$b" "$dir/salida"
    awk '{print $4}' "$dir/salida" >>"$dir/mapa_$b"
    awk '{print $6}' "$dir/salida" >>"$dir/pintura_$b"
    sleep 0.3
    terminar
  done
done
for b in hola antes despues; do
  m=$(mediana <"$dir/mapa_$b") p=$(mediana <"$dir/pintura_$b")
  m0=$(mediana <"$dir/mapa_hola") p0=$(mediana <"$dir/pintura_hola")
  echo "$b: en pantalla $m ms ($(proporcion "$m" "$m0")×), pintada $p ms ($(proporcion "$p" "$p0")×)"
done

echo
echo "== Instrucciones de usuario hasta pedir el mapa y hasta el primer cuadro (callgrind, 3 vueltas) =="
# Each dump holds what ran since the one before: the first, the start to the map
# request; the second, from there to the first image sent to the server.
for b in hola antes despues; do : >"$dir/imapa_$b"; : >"$dir/ipintura_$b"; done
for _ in 1 2 3; do
  for b in hola antes despues; do
    carpetas "$b"
    rm -rf "$dir/cg" && mkdir "$dir/cg"
    valgrind --tool=callgrind --callgrind-out-file="$dir/cg/c.%p" --dump-before=xcb_map_window \
      --dump-before=xcb_put_image --dump-before=xcb_shm_put_image "$(programa "$b")" \
      >/dev/null 2>&1 &
    PROCESO_PID=$!
    EsperarA 120 "$PROCESO_PID" "callgrind no llegó al primer cuadro" \
      sh -c "ls '$dir'/cg/c.*.2 >/dev/null 2>&1"
    terminar
    # Under valgrind the start is slow enough that the one-second tick could come before
    # the first paint: a run whose fetch ran by then does not count.
    if grep -q 'SSL_do_handshake' "$dir"/cg/c.*.1 "$dir"/cg/c.*.2; then
      echo "$b: la primera actualización llegó antes del primer cuadro; vuelta descartada"
      continue
    fi
    uno=$(awk '/^summary:/ {print $2}' "$dir"/cg/c.*.1)
    dos=$(awk '/^summary:/ {print $2}' "$dir"/cg/c.*.2)
    echo "$uno" >>"$dir/imapa_$b"
    echo $((uno + dos)) >>"$dir/ipintura_$b"
  done
done
i0=$(mediana <"$dir/imapa_hola") j0=$(mediana <"$dir/ipintura_hola")
for b in hola antes despues; do
  i=$(mediana <"$dir/imapa_$b") j=$(mediana <"$dir/ipintura_$b")
  printf '%s: %.1f M hasta el mapa (%s×), %.1f M hasta el primer cuadro (%s×)\n' "$b" \
    "$(awk -v x="$i" 'BEGIN {print x / 1e6}')" "$(proporcion "$i" "$i0")" \
    "$(awk -v x="$j" 'BEGIN {print x / 1e6}')" "$(proporcion "$j" "$j0")"
done

echo
echo "== Memoria 3 s después de la primera actualización, con bibliotecas y fuentes propias ($vueltas vueltas alternadas, kB) =="
# Every library and Qt plugin the three programs map, copied: found from the maps of a
# run past its first refresh (the fetch module's TLS libraries included).
privadas=$dir/privadas
mkdir -p "$privadas/lib" "$privadas/plugins" "$privadas/fuentes" "$privadas/cache"
plugins=$(dirname "$(find /usr/lib -path '*/qt6/plugins/platforms' -type d | head -n 1)")
for b in hola antes despues; do
  carpetas "$b"
  touch "$dir/marca"
  lanzar "$b" "$dir/salida"
  despuesDeActualizar "$b"
  awk '$6 ~ /\.so/ {print $6}' "/proc/$PROGRAMA_PID/maps" | sort -u >>"$dir/mapeadas"
  terminar
done
while read -r archivo; do
  case $archivo in
    "$antes"/* | "$despues"/* | */ld-linux*) ;;  # the builds' own; the loader cannot move
    "$plugins"/*)
      destino=$privadas/plugins/${archivo#"$plugins"/}
      mkdir -p "$(dirname "$destino")"
      cp "$archivo" "$destino"
      ;;
    *)
      # Found by the name the programs ask for, the library's SONAME.
      nombre=$(objdump -p "$archivo" | awk '$1 == "SONAME" {print $2}')
      cp "$archivo" "$privadas/lib/${nombre:-$(basename "$archivo")}"
      ;;
  esac
done < <(sort -u "$dir/mapeadas")
cp -r /usr/share/fonts/. "$privadas/fuentes/"
cat >"$privadas/fonts.conf" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>$privadas/fuentes</dir>
  <cachedir>$privadas/cache</cachedir>
  <include ignore_missing="yes">/etc/fonts/conf.d</include>
</fontconfig>
EOF
# Only for the programs measured: bench_pantalla keeps the system's.
propias=(env "LD_LIBRARY_PATH=$privadas/lib" "QT_PLUGIN_PATH=$privadas/plugins"
         "FONTCONFIG_FILE=$privadas/fonts.conf")
"${propias[@]}" fc-cache "$privadas/fuentes" >/dev/null 2>&1 || true
for b in hola antes despues; do : >"$dir/rss_$b"; : >"$dir/pss_$b"; done
for _ in $(seq "$vueltas"); do
  for b in hola antes despues; do
    carpetas "$b"
    touch "$dir/marca"
    lanzar "$b" "$dir/salida"
    despuesDeActualizar "$b"
    awk '/^Rss:/ {print $2}' "/proc/$PROGRAMA_PID/smaps_rollup" >>"$dir/rss_$b"
    awk '/^Pss:/ {print $2}' "/proc/$PROGRAMA_PID/smaps_rollup" >>"$dir/pss_$b"
    # RSS by what is mapped, for the difference below; and what is shared with another
    # process all the same (the loader, the locale's files), for the record.
    awk '/^[0-9a-f]+-/ {f = ($6 == "") ? "[anon]" : $6; sub(/.*\//, "", f)} /^Rss:/ {r[f] += $2}
      END {for (k in r) print k, r[k]}' "/proc/$PROGRAMA_PID/smaps" >"$dir/por_archivo_$b"
    [ "$b" = despues ] && awk '/^[0-9a-f]+-/ {f = $6} /^Shared_(Clean|Dirty):/ && $2 > 0 {c[f] += $2}
      END {for (k in c) printf "  compartido con otro proceso: %s %d kB\n", k, c[k]}' \
      "/proc/$PROGRAMA_PID/smaps" >"$dir/compartido"
    terminar
  done
done
r0=$(mediana <"$dir/rss_hola") s0=$(mediana <"$dir/pss_hola")
for b in hola antes despues; do
  r=$(mediana <"$dir/rss_$b") s=$(mediana <"$dir/pss_$b")
  echo "$b: RSS $r kB ($(proporcion "$r" "$r0")×), PSS $s kB ($(proporcion "$s" "$s0")×)"
done
cat "$dir/compartido"
echo "Lo que «despues» tiene de más que «hola», por lo que está mapeado (última vuelta, kB de RSS):"
awk 'FNR == NR {hola[$1] = $2; next} {d = $2 - hola[$1]; delete hola[$1]; if (d >= 40) printf "%8d %s\n", d, $1}
     END {for (k in hola) if (hola[k] >= 40) printf "%8d %s\n", -hola[k], k}' \
  "$dir/por_archivo_hola" "$dir/por_archivo_despues" | sort -rn
