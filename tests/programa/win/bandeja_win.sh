#!/usr/bin/env bash
# bandeja_win.sh <cambiolo.exe> <wine> <work folder>: the Windows program's icon in the
# notification area, under Wine on the display con_xvfb.sh gives it, with a real XEmbed
# tray (trayer) into which Wine docks the icons: the icon docks; a move from a known
# price raises a balloon; with "Al cerrar, seguir en la bandeja" the user's close hides
# the window and the program goes on; an end asked from outside still ends it, closing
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
# A least move of 1.5 %: the selling price's +1.9 % alerts and says so, the buying
# price's -1.0 % does not.
"$wine" reg add 'HKCU\Software\korvex\Cambiolo' /v AvisoUmbral /t REG_SZ /d 1.5 /f >/dev/null
IniciarServidor 1010 1080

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

# The move from the known prices: one balloon, the alert's.
esperar_linea 30 ' VENTA 1060 -> 1080'
globo=""
for _ in $(seq 100); do
  [ "$(ventanas_explorer | wc -l)" -gt "$antes" ] && { globo=$(ventanas_explorer | tail -1); break; }
  sleep 0.1
done
[ -n "$globo" ] || falla "no balloon after a move"
import -window root "$trabajo/globo.png"
# The balloon alone, with a margin, for a person to look at (docs/capturas/aviso-windows.png).
read -r gx gy gw gh < <(xwininfo -id "$globo" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF } /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }')
convert "$trabajo/globo.png" -crop "$((gw + 20))x$((gh + 20))+$((gx > 10 ? gx - 10 : 0))+$((gy > 10 ? gy - 10 : 0))" +repage "$trabajo/aviso.png"

# The user's close hides the window; the program goes on in the tray.
xdo windowactivate --sync "$ventana" key --clearmodifiers alt+F4
for _ in $(seq 100); do
  xwininfo -id "$ventana" | grep -q 'IsViewable' || break
  sleep 0.1
done
xwininfo -id "$ventana" | grep -q 'IsViewable' && falla "the window still shows after the close"
kill -0 "$pid" 2>/dev/null || falla "closing ended the program"
[ "$(xwininfo -root -tree | grep -c '"panel": ("panel" "trayer")')" -eq 1 ] || falla "the tray went"

# An end asked from outside (WM_CLOSE, as an installer or taskkill sends it) still ends
# it, with its closing steps, though the window is in the tray.
"$wine" taskkill /im cambiolo.exe >"$trabajo/taskkill.txt" 2>&1 || falla "taskkill: $(cat "$trabajo/taskkill.txt")"
esperar_fin "$pid"
"$wine" reg query 'HKCU\Software\korvex\Cambiolo\Main' >"$trabajo/posicion.txt" 2>&1 ||
  falla "the end kept no position: $(cat "$trabajo/posicion.txt")"
echo "ok: $trabajo/globo.png"
