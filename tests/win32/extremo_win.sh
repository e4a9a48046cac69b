#!/usr/bin/env bash
# extremo_win.sh <cambiolo.exe> <wine> <work folder>: the Windows program end to end
# under Wine, on the display con_xvfb.sh gives it (with openbox as window manager),
# against the local HTTPS quote server with a CA made for this run: the window found by
# its caption shows the journal of the data folder and the server's prices, both
# recorded in memo.txt; a change of price on the server is recorded at the next refresh;
# a second start is refused while it runs, closing the window ends it with exit code 0
# and its place is kept for the next start. Uses the Wine prefix of $WINEPREFIX.
set -euo pipefail
# xdotool reads the caption in the locale's character set: it must be UTF-8.
xdo() { LC_ALL=C.UTF-8 xdotool "$@"; }
programa=$1 wine=$2 trabajo=$3
titulo="Cotización del dólar"
patron='^Cotizaci.n del d.lar$'
[ -n "${DISPLAY:-}" ] || { echo "no display: run through con_xvfb.sh" >&2; exit 1; }
[ -n "${WINEPREFIX:-}" ] || { echo "no WINEPREFIX" >&2; exit 1; }
rm -rf "$trabajo" && mkdir -p "$trabajo"

pids=()
SERVIDOR_PID=""
terminar() {
  [ -n "$SERVIDOR_PID" ] && kill "$SERVIDOR_PID" 2>/dev/null || true
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  # The prefix is shared with the other tests: leave it as it was found.
  rm -rf "$datos"
  [ -d "$trabajo/korvex.antes" ] && mv "$trabajo/korvex.antes" "$datos"
  if [ "$habia_korvex" = si ]; then
    "$wine" reg delete 'HKCU\Software\korvex\Cambiolo\Main' /f >/dev/null 2>&1 || true
    "$wine" reg delete 'HKCU\Software\korvex\Cambiolo' /v AjustarRegional /f >/dev/null 2>&1 || true
  else
    "$wine" reg delete 'HKCU\Software\korvex' /f >/dev/null 2>&1 || true
  fi
  # Every start writes its regional settings: the user's own come back.
  if [ -s "$trabajo/internacional.reg" ]; then
    "$wine" reg delete 'HKCU\Control Panel\International' /f >/dev/null 2>&1 || true
    "$wine" reg import "$(winepath_w "$trabajo/internacional.reg")" >/dev/null 2>&1 || true
  fi
}
falla() { echo "FALLO: $*" >&2; exit 1; }

# The user's local application data inside the prefix, where the program keeps korvex.
usuario=$(id -un)
datos="$WINEPREFIX/drive_c/users/$usuario/AppData/Local/korvex"
[ -d "$(dirname "$datos")" ] || falla "no AppData\\Local in the prefix: $(dirname "$datos")"
winepath_w() { "$wine" winepath -w "$1" 2>/dev/null; }
habia_korvex=no
"$wine" reg query 'HKCU\Software\korvex' >/dev/null 2>&1 && habia_korvex=si
"$wine" reg export 'HKCU\Control Panel\International' "$(winepath_w "$trabajo/internacional.reg")" /y \
  >/dev/null 2>&1 || true
[ -d "$datos" ] && mv "$datos" "$trabajo/korvex.antes"
trap terminar EXIT
mkdir -p "$datos"
printf '14/03 10:25 COMPRA 1010 -> 1020\r\n14/03 10:25 VENTA 1050 -> 1060\r\n15/03 09:02 VENTA 1060 -> 1075\r\n' >"$datos/memo.txt"
printf '[CONFIG]\r\nCOMPRA=1020\r\nVENTA=1075\r\n' >"$datos/Cambiolo.ini"

# The quote server on loopback, serving the prices of a file the test rewrites. The
# program is a Windows one: it takes the CA's file by its Windows name (Wine's Z: drive).
. "$(dirname "$0")/../../scripts/servidor_local.sh"
echo "1030 1080" >"$trabajo/precios.txt"
IniciarServidorLocal "$trabajo" --precios "$trabajo/precios.txt" --duracion 600
export CAMBIOLO_URL=$SERVIDOR_URL
SSL_CERT_FILE=$(winepath_w "$SERVIDOR_CA")
export SSL_CERT_FILE
[ -n "$SSL_CERT_FILE" ] || falla "no Windows name for $SERVIDOR_CA"

# Waits up to $1 seconds for memo.txt to hold the line that ends with $2.
esperar_linea() {
  for _ in $(seq $(($1 * 10))); do
    grep -qa -- "$2"$'\r'"\$" "$datos/memo.txt" 2>/dev/null && return 0
    sleep 0.1
  done
  falla "no line \"$2\" in memo.txt: $(cat "$datos/memo.txt" 2>/dev/null)"
}

# Starts the program; sets `pid` and `ventana`.
arrancar() {
  "$wine" "$programa" >"$trabajo/salida$1.txt" 2>&1 &
  pid=$!
  pids+=("$pid")
  # Found by its caption. Wine writes WM_NAME, which xdotool searches, in the locale's
  # character set (plain ASCII when the locale is missing), _NET_WM_NAME always in UTF-8:
  # found by a pattern, then the whole caption checked.
  ventana=$(timeout 90 env LC_ALL=C.UTF-8 xdotool search --sync --name "$patron" | head -1) ||
    falla "no window captioned \"$titulo\""
  local nombre
  nombre=$(LC_ALL=C.UTF-8 xprop -id "$ventana" _NET_WM_NAME)
  [ "$nombre" = "_NET_WM_NAME(UTF8_STRING) = \"$titulo\"" ] || falla "caption: $nombre"
  # A moment for the first paint and tick.
  sleep 2
}

esperar_fin() {
  for _ in $(seq 300); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$1" 2>/dev/null && falla "the program did not end after its window closed"
  set +e
  wait "$1"
  local codigo=$?
  set -e
  [ "$codigo" -eq 0 ] || falla "exit code $codigo"
}

arrancar 1
primero=$pid

# The first refresh comes at the first tick: both prices recorded, the buying one first.
esperar_linea 30 ' VENTA 1075 -> 1080'
grep -qa ' COMPRA 1020 -> 1030'$'\r''$' "$datos/memo.txt" || falla "no buying line: $(cat "$datos/memo.txt")"
[ "$(grep -ac ' -> ' "$datos/memo.txt")" -eq 5 ] || falla "memo.txt: $(cat "$datos/memo.txt")"
grep -qa '^COMPRA=1030' "$datos/Cambiolo.ini" && grep -qa '^VENTA=1080' "$datos/Cambiolo.ini" ||
  falla "Cambiolo.ini: $(cat "$datos/Cambiolo.ini")"
sleep 1  # the labels and the journal box painted

# Where the window's client area is on the screen and its size (xdotool's own
# geometry counts the frame's offset twice under some window managers).
geometria() {
  local info
  info=$(xwininfo -id "$1")
  X=$(awk '/Absolute upper-left X/ { print $NF }' <<<"$info")
  Y=$(awk '/Absolute upper-left Y/ { print $NF }' <<<"$info")
  WIDTH=$(awk '/Width:/ { print $NF }' <<<"$info")
  HEIGHT=$(awk '/Height:/ { print $NF }' <<<"$info")
}

# The program file's icon on the window, at the sizes the system asks for.
iconos=$(xprop -id "$ventana" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | sort -u | tr '\n' ' ')
for lado in 16 32; do
  grep -q "Icon ($lado x $lado)" <<<"$iconos" || falla "no ${lado}-pixel icon on the window: $iconos"
done

# No maximise: the window manager is not offered it (openbox still draws its button,
# which then does nothing).
acciones=$(xprop -id "$ventana" _NET_WM_ALLOWED_ACTIONS)
grep -q '_NET_WM_ACTION_CLOSE' <<<"$acciones" || falla "allowed actions: $acciones"
grep -q 'MAXIMIZE' <<<"$acciones" && falla "maximise allowed: $acciones"

# The window's client area: white, the logo, the boxes' bevels, the journal's text.
geometria "$ventana"
[ "$WIDTH" = 352 ] && [ "$HEIGHT" = 357 ] || falla "client area ${WIDTH}x$HEIGHT, not 352x357"
import -window root "$trabajo/pantalla.png"
media() { # mean brightness (0 black .. 1 white) of a box of the client area: x y w h
  convert "$trabajo/pantalla.png" -crop "$3x$4+$((X + $1))+$((Y + $2))" +repage -colorspace Gray \
    -format '%[fx:mean]' info:
}
menor() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }
fondo=$(media 240 10 100 40)
logo=$(media 8 8 211 40)
bisel=$(media 44 168 113 1)
diario=$(media 14 188 300 40)
credito=$(media 2 340 140 15)
compra=$(media 46 100 109 60)
venta=$(media 198 100 109 60)
echo "brillo: fondo $fondo, logo $logo, bisel $bisel, diario $diario, crédito $credito," \
  "compra $compra, venta $venta"
menor 0.99 "$fondo" || falla "the window is not white ($fondo)"
menor "$logo" 0.95 || falla "no logo ($logo)"
menor "$bisel" 0.9 || falla "no bevel under the buying box ($bisel)"
menor "$diario" 0.98 || falla "the journal box shows nothing ($diario)"
menor "$credito" 0.98 || falla "no credit text ($credito)"
menor "$compra" 0.97 || falla "no buying price shown ($compra)"
menor "$venta" 0.97 || falla "no selling price shown ($venta)"

# A second start is refused at once, with exit code 0, and leaves the first alone.
set +e
timeout 60 "$wine" "$programa" >"$trabajo/salida2.txt" 2>&1
segundo=$?
set -e
[ "$segundo" -eq 0 ] || falla "the second start gave $segundo"
kill -0 "$primero" 2>/dev/null || falla "the first instance ended"
ventanas=$(xdo search --name "$patron" | wc -l)
[ "$ventanas" -eq 1 ] || falla "$ventanas windows after a second start"

# The regional settings: written by the start that nobody told otherwise; unticked in the
# preferences ("AjustarRegional" 0), the next start, refused here but after its set-up,
# leaves what the user set.
decimal() {
  "$wine" reg query 'HKCU\Control Panel\International' /v sDecimal 2>/dev/null |
    awk '/sDecimal/ { print $NF }' | tr -d '\r'
}
[ "$(decimal)" = . ] || falla "the first start left sDecimal \"$(decimal)\""
"$wine" reg add 'HKCU\Control Panel\International' /v sDecimal /t REG_SZ /d , /f >/dev/null 2>&1
"$wine" reg add 'HKCU\Software\korvex\Cambiolo' /v AjustarRegional /t REG_DWORD /d 0 /f \
  >/dev/null 2>&1
timeout 60 "$wine" "$programa" >"$trabajo/salida-regional.txt" 2>&1 || falla "a start without regional settings failed"
[ "$(decimal)" = , ] || falla "unticked, the start still wrote sDecimal \"$(decimal)\""
"$wine" reg delete 'HKCU\Software\korvex\Cambiolo' /v AjustarRegional /f >/dev/null 2>&1

# A status bar's question while it runs: the record its refresh left, read with no
# window, no marker and no set-up, on standard output as UTF-8 (a redirected GUI program).
set +e
timeout 60 "$wine" "$programa" --estado=json >"$trabajo/estado.json" 2>"$trabajo/estado.err"
codigo=$?
set -e
[ "$codigo" -eq 0 ] || falla "--estado=json gave $codigo: $(cat "$trabajo/estado.err")"
python3 -c 'import json, sys
d = json.load(open(sys.argv[1]))
assert (d["compra"], d["venta"], d["class"]) == (1030, 1080, "sube"), d
assert d["text"].startswith("COMPRA $1030 \u00b7 VENTA $1080 \u25b2 +5"), d' "$trabajo/estado.json" ||
  falla "--estado=json: $(cat "$trabajo/estado.json")"
kill -0 "$primero" 2>/dev/null || falla "the first instance ended"

# The prices move on the server: the next refresh, 60 ticks after the first, records it.
echo "1040 1080" >"$trabajo/precios.txt"
esperar_linea 90 ' COMPRA 1030 -> 1040'
[ "$(grep -ac ' -> ' "$datos/memo.txt")" -eq 6 ] || falla "memo.txt: $(cat "$datos/memo.txt")"
kill -0 "$primero" 2>/dev/null || falla "the program ended"

# Moved, then closed as the close button does (the window manager's close request).
xdo windowmove --sync "$ventana" 150 120 || true
sleep 1
geometria "$ventana"
antes_x=$X antes_y=$Y
xdo windowactivate --sync "$ventana" key --clearmodifiers alt+F4
esperar_fin "$primero"
"$wine" reg query 'HKCU\Software\korvex\Cambiolo\Main' >"$trabajo/posicion.txt" 2>&1 ||
  falla "no position stored: $(cat "$trabajo/posicion.txt")"
grep -q 'Left' "$trabajo/posicion.txt" && grep -q 'Top' "$trabajo/posicion.txt" ||
  falla "position incomplete: $(cat "$trabajo/posicion.txt")"

# The next start puts the window where it was.
arrancar 3
geometria "$ventana"
[ "$X" = "$antes_x" ] && [ "$Y" = "$antes_y" ] ||
  falla "the window came back at $X,$Y, not $antes_x,$antes_y"
import -window root "$trabajo/pantalla2.png"
xdo windowactivate --sync "$ventana" key --clearmodifiers alt+F4
esperar_fin "$pid"
echo "ok: $trabajo/pantalla.png"
