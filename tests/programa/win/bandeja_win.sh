#!/usr/bin/env bash
# bandeja_win.sh <cambiolo.exe> <wine> <work folder>: the Windows program's icon in the
# notification area, under Wine on the display con_xvfb.sh gives it, with a real XEmbed
# tray (trayer) into which Wine docks the icons: the icon docks; refreshes that give the
# known prices again raise no balloon, a move from them raises one; with "Al cerrar,
# seguir en la bandeja" the user's close hides the window and the program goes on, and a
# second start then shows it again; an end asked from outside still ends it, closing
# steps and all. (Wine's docked icon takes no pointer clicks from the test's X server:
# what a click and the icon's menu do is tested in the program's own process.)
set -euo pipefail
programa=$1 wine=$2 trabajo=$3
. "$(dirname "$0")/comun_win.sh"
command -v trayer >/dev/null || falla "trayer is not installed"
trayer --edge top --align right --height 32 --widthtype request >"$trabajo/trayer.log" 2>&1 &
pids+=("$!")
for _ in $(seq 100); do xdo search --onlyvisible --class trayer >/dev/null 2>&1 && break; sleep 0.1; done
xdo search --onlyvisible --class trayer >/dev/null || falla "trayer showed no panel"

printf '14/03 10:25 COMPRA 1010 -> 1020\r\n14/03 10:25 VENTA 1050 -> 1060\r\n' >"$datos/memo.txt"
printf '[CONFIG]\r\nCOMPRA=1020\r\nVENTA=1060\r\n' >"$datos/Cambiolo.ini"
"$wine" reg add 'HKCU\Software\korvex\Cambiolo' /v SeguirEnBandeja /t REG_DWORD /d 1 /f >/dev/null
# The server gives the known prices at first.
IniciarServidor 1020 1060

# The top-level windows of Wine's explorer that are larger than its hidden ones.
ventanas_explorer() {
  xwininfo -root -children | awk '/"explorer.exe"/ { split($(NF-1), g, "[x+]"); if (g[1] > 60 && g[2] > 30) print $1 }'
}
antes=$(ventanas_explorer | wc -l)

arrancar 1
# Docked: a window of Wine's explorer inside the tray's panel.
icono=""
for _ in $(seq 100); do
  arbol=$(xwininfo -root -tree)
  icono=$(awk '/"panel": \("panel" "trayer"\)/ { dentro = 1; next } dentro && /"explorer.exe"/ { print $1; exit }' <<<"$arbol")
  [ -n "$icono" ] && break
  sleep 0.1
done
[ -n "$icono" ] || falla "no icon docked in the tray: $(xwininfo -root -tree | grep -A3 panel)"

# Two refreshes that confirm the known prices, the start's and one asked for with F5,
# each over when its record is replaced. Wine's explorer shows a balloon about two
# seconds after it is asked for, so none is watched for a while after them; the move's
# balloon below then tells how long one takes here, and a watch shorter than twice that
# is no proof and fails.
ahora() { date +%s.%N; }
esperar 30 "the first refresh recorded nothing" test -s "$datos/Cambiolo.estado"
inodo=$(inodo_estado)
xdo windowactivate --sync "$ventana" key --clearmodifiers F5
esperar 30 "F5 brought no refresh" estado_cambio "$inodo"
vigilado=$(ahora)
for _ in $(seq 80); do
  [ "$(ventanas_explorer | wc -l)" -eq "$antes" ] || falla "a balloon without a move"
  sleep 0.1
done
vigilado=$(awk -v a="$vigilado" -v b="$(ahora)" 'BEGIN { print b - a }')
[ "$(grep -ac ' -> ' "$datos/memo.txt")" -eq 2 ] || falla "memo.txt: $(cat "$datos/memo.txt")"

# The prices move: one balloon, the alert's, at the next refresh.
echo "1030 1080" >"$trabajo/precios.txt"
xdo windowactivate --sync "$ventana" key --clearmodifiers F5
esperar_linea 30 ' VENTA 1060 -> 1080'
anotada=$(ahora)
globo=""
for _ in $(seq 300); do
  [ "$(ventanas_explorer | wc -l)" -gt "$antes" ] && { globo=$(ventanas_explorer | tail -1); break; }
  sleep 0.1
done
[ -n "$globo" ] || falla "no balloon after a move"
tardanza=$(awk -v a="$anotada" -v b="$(ahora)" 'BEGIN { print b - a }')
echo "balloon after ${tardanza} s; none watched for ${vigilado} s"
awk -v t="$tardanza" -v v="$vigilado" 'BEGIN { exit !(2 * t < v) }' ||
  falla "a balloon takes ${tardanza} s here: ${vigilado} s without one proves nothing"
import -window root "$trabajo/globo.png"

a_la_vista() { xwininfo -id "$ventana" | grep -q 'IsViewable'; }
# Closes the window as the user does and waits for it to be hidden.
cerrar_a_la_bandeja() {
  xdo windowactivate --sync "$ventana" key --clearmodifiers alt+F4
  for _ in $(seq 100); do
    a_la_vista || return 0
    sleep 0.1
  done
  falla "the window still shows after the close"
}

# The user's close hides the window; the program goes on in the tray.
cerrar_a_la_bandeja
kill -0 "$pid" 2>/dev/null || falla "closing ended the program"
[ "$(xwininfo -root -tree | grep -c '"panel": ("panel" "trayer")')" -eq 1 ] || falla "the tray went"

# A second start while the window is in the tray: it ends at once, with exit code 0, and
# the running instance shows its window again.
set +e
timeout 60 "$wine" "$programa" >"$trabajo/salida-segundo.txt" 2>&1
segundo=$?
set -e
[ "$segundo" -eq 0 ] || falla "the second start gave $segundo"
for _ in $(seq 100); do
  a_la_vista && break
  sleep 0.1
done
a_la_vista || falla "a second start left the window in the tray"
[ "$(xdo search --onlyvisible --name "$patron" | wc -l)" -eq 1 ] || falla "more than one window"
import -window root "$trabajo/segundo.png"

# Hidden in the tray again for the end below.
cerrar_a_la_bandeja

# An end asked from outside (WM_CLOSE, as an installer or taskkill sends it) still ends
# it, with its closing steps, though the window is in the tray.
"$wine" taskkill /im cambiolo.exe >"$trabajo/taskkill.txt" 2>&1 || falla "taskkill: $(cat "$trabajo/taskkill.txt")"
esperar_fin "$pid"
"$wine" reg query 'HKCU\Software\korvex\Cambiolo\Main' >"$trabajo/posicion.txt" 2>&1 ||
  falla "the end kept no position: $(cat "$trabajo/posicion.txt")"
echo "ok: $trabajo/globo.png"
