#!/usr/bin/env bash
# extremo_win.sh <cambiolo.exe> <wine> <work folder>: the Windows program end to end
# under Wine, on the display con_xvfb.sh gives it (with openbox as window manager),
# against the local HTTPS quote server with a CA made for this run: the window found by
# its caption shows the journal of the data folder and the server's prices, both
# recorded in memo.txt; a change of price on the server is recorded at the next refresh;
# a second start is refused while it runs, closing the window ends it with exit code 0
# and its place is kept for the next start. Uses the Wine prefix of $WINEPREFIX.
set -euo pipefail
programa=$1 wine=$2 trabajo=$3
. "$(dirname "$0")/comun_win.sh"
printf '14/03 10:25 COMPRA 1010 -> 1020\r\n14/03 10:25 VENTA 1050 -> 1060\r\n15/03 09:02 VENTA 1060 -> 1075\r\n' >"$datos/memo.txt"
printf '[CONFIG]\r\nCOMPRA=1020\r\nVENTA=1075\r\n' >"$datos/Cambiolo.ini"
IniciarServidor 1030 1080

arrancar 1
primero=$pid

# The first refresh comes at the first tick: both prices recorded, the buying one first.
esperar_linea 30 ' VENTA 1075 -> 1080'
grep -qa ' COMPRA 1020 -> 1030'$'\r''$' "$datos/memo.txt" || falla "no buying line: $(cat "$datos/memo.txt")"
[ "$(grep -ac ' -> ' "$datos/memo.txt")" -eq 5 ] || falla "memo.txt: $(cat "$datos/memo.txt")"
grep -qa '^COMPRA=1030' "$datos/Cambiolo.ini" && grep -qa '^VENTA=1080' "$datos/Cambiolo.ini" ||
  falla "Cambiolo.ini: $(cat "$datos/Cambiolo.ini")"
sleep 1  # the labels and the journal box painted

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

# The progress bar advances on the screen at each tick, as the X server shows it: its
# part done (the selection's colour, blue here) is wider three ticks later.
relleno() { # columns of the bar's middle row, in the status bar's progress pane, that are blue
  convert "$1" -crop "98x1+$((X + 146))+$((Y + 347))" +repage txt:- |
    awk -F'[(),]' 'NR > 1 && $5 - $3 > 60 {n++} END {print n + 0}'
}
antes=$(relleno "$trabajo/pantalla.png")
sleep 3
import -window root "$trabajo/pantalla-barra.png"
despues=$(relleno "$trabajo/pantalla-barra.png")
echo "barra de progreso: $antes columnas hechas, $despues tres segundos después"
[ "$despues" -ge $((antes + 3)) ] || falla "the progress bar did not advance ($antes, then $despues)"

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
