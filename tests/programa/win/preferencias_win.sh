#!/usr/bin/env bash
# preferencias_win.sh <cambiolo.exe> <wine> <work folder>: "Preferencias…" in the whole
# Windows program under Wine, on the display con_xvfb.sh gives it, as a user reaches it:
# started with the address of a first local quote server in its store, the window's
# menu opened with Shift+F10 and "Preferencias…" chosen by its access key, a second
# server's address typed into the dialog and accepted with Enter. The new address is
# in the store and is fetched at once, F5 fetches it again, and the next start uses it.
# (What the dialog shows and refuses is tested in its own process.)
set -euo pipefail
programa=$1 wine=$2 trabajo=$3
. "$(dirname "$0")/comun_win.sh"
printf '14/03 10:25 COMPRA 1010 -> 1020\r\n14/03 10:25 VENTA 1050 -> 1060\r\n' >"$datos/memo.txt"
printf '[CONFIG]\r\nCOMPRA=1020\r\nVENTA=1060\r\n' >"$datos/Cambiolo.ini"
IniciarServidor 1030 1080
primera=$CAMBIOLO_URL
IniciarSegundoServidor 1100 1150
# The address comes from the store, as a user's does: the variable would override it.
unset CAMBIOLO_URL
"$wine" reg add 'HKCU\Software\korvex\Cambiolo' /v URL /t REG_SZ /d "$primera" /f >/dev/null
url_guardada() {
  "$wine" reg query 'HKCU\Software\korvex\Cambiolo' /v URL 2>/dev/null | awk '/URL/ { print $NF }' | tr -d '\r'
}

arrancar 1
esperar_linea 30 ' VENTA 1060 -> 1080'

# The window's menu from the keyboard, then its entry by the access key.
xdo windowactivate --sync "$ventana" key --clearmodifiers shift+F10
esperar 10 "Shift+F10 opened no menu" menu_visible
xdo key p
dialogo=$(timeout 30 env LC_ALL=C.UTF-8 xdotool search --sync --onlyvisible --name '^Preferencias$' | tail -1) ||
  falla "the menu's \"p\" opened no Preferencias"
# Typed only once the dialog has the keyboard: the address field holds the focus then,
# its text selected, so that typing replaces it.
dialogo_activo() { [ "$(xdo getactivewindow 2>/dev/null)" = "$dialogo" ]; }
esperar 10 "the dialog never took the keyboard" dialogo_activo
xdo type --delay 20 "$SEGUNDO_URL"
xdo key Return
dialogo_cerrado() { ! xwininfo -id "$dialogo" 2>/dev/null | grep -q IsViewable; }
esperar 10 "Enter left the dialog open" dialogo_cerrado

# Saved, and the new page tried at once: its prices recorded.
[ "$(url_guardada)" = "$SEGUNDO_URL" ] || falla "the store holds \"$(url_guardada)\", not $SEGUNDO_URL"
esperar_linea 30 ' COMPRA 1030 -> 1100'
esperar_linea 5 ' VENTA 1080 -> 1150'

# Both pages move; a refresh asked for with F5 reads the new one only.
echo "1040 1090" >"$trabajo/precios.txt"
echo "1110 1160" >"$trabajo/precios2.txt"
xdo windowactivate --sync "$ventana" key --clearmodifiers F5
esperar_linea 30 ' COMPRA 1100 -> 1110'
grep -qa ' -> 1040'$'\r''$' "$datos/memo.txt" && falla "the old page was read: $(cat "$datos/memo.txt")"

xdo windowactivate --sync "$ventana" key --clearmodifiers alt+F4
esperar_fin "$pid"
[ "$(url_guardada)" = "$SEGUNDO_URL" ] || falla "after the close the store holds \"$(url_guardada)\""

# The next start reads the new page from the store.
echo "1120 1170" >"$trabajo/precios2.txt"
arrancar 2
esperar_linea 30 ' COMPRA 1110 -> 1120'
grep -qa ' -> 1040'$'\r''$' "$datos/memo.txt" && falla "the old page was read: $(cat "$datos/memo.txt")"
xdo windowactivate --sync "$ventana" key --clearmodifiers alt+F4
esperar_fin "$pid"
echo "ok: $(grep -ac ' -> ' "$datos/memo.txt") lines in memo.txt"
