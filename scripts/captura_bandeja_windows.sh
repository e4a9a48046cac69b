#!/usr/bin/env bash
# Photographs the Windows program as Wine shows it on a desktop of its own with a taskbar
# (Wine's explorer draws the notification area there itself), on a private Xvfb display
# under openbox, against the local HTTPS quote server, with a journal of some days made
# for the run, into docs/capturas/: the window with its prices, the day's move and the
# journal (ventana-windows.png), a change alert from the icon (aviso-windows.png), the
# pointer on the icon and its tooltip (bandeja-windows.png), and the icon's menu opened by
# a right click (bandeja-menu-windows.png). Real pointer input throughout: the icon Wine
# docks into an XEmbed tray such as trayer takes no clicks and is captured blank. Needs
# the mingw build; uses its Wine prefix (build/mingw/wine), leaving its data folder and
# store as they were. Usage: scripts/captura_bandeja_windows.sh
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
. "$raiz/scripts/en_xvfb.sh"
EnXvfbWindows "$0" cambiolo
programa=$raiz/build/mingw/bin/cambiolo.exe
trabajo=$(mktemp -d -t cambiolo-captura-bandeja-windows-XXXXXX)
# Wine in the locale the tests give it (code page 1252), whatever the shell's.
wine=$trabajo.wine
printf '#!/bin/sh\nLC_ALL=en_US.UTF-8 exec "%s" "$@"\n' "$wine64" >"$wine"
chmod +x "$wine"
# The data folder and the store of the run's own, the quote server, the waits.
. "$raiz/tests/programa/win/comun_win.sh"
escritorio_nombre=Cambiolo
limpiar() {
  "$wine" reg delete "HKCU\\Software\\Wine\\Explorer\\Desktops\\$escritorio_nombre" /f >/dev/null 2>&1 || true
  terminar
  rm -rf "$trabajo" "$wine"
}
trap limpiar EXIT

# A few days of moves and one of today's, ending at the known prices; the server one
# move on, so that the first refresh raises an alert.
python3 - "$datos" <<'FIN'
import datetime, random, sys
random.seed(11)
hoy = datetime.datetime.now().replace(hour=0, minute=0, second=0, microsecond=0)
compra, venta = 1000, 1045
lineas = []
t = hoy - datetime.timedelta(days=5)
while t < hoy:
    paso = random.choice([-10, -5, 5, 10, 15])
    nueva_compra, nueva_venta = compra + paso, venta + paso + random.choice([-5, 0, 5])
    lineas.append(f"{t:%d/%m %H:%M} COMPRA {compra} -> {nueva_compra}")
    lineas.append(f"{t:%d/%m %H:%M} VENTA {venta} -> {nueva_venta}")
    compra, venta = nueva_compra, nueva_venta
    t += datetime.timedelta(hours=random.choice([3, 7, 11]))
lineas.append(f"{hoy + datetime.timedelta(minutes=5):%d/%m %H:%M} VENTA {venta} -> {venta + 5}")
venta += 5
open(sys.argv[1] + "/memo.txt", "w", newline="").write("\r\n".join(lineas) + "\r\n")
open(sys.argv[1] + "/Cambiolo.ini", "w", newline="").write(
    f"[CONFIG]\r\nCOMPRA={compra}\r\nVENTA={venta}\r\n")
FIN
compra=$(awk -F= '/^COMPRA/ { print $2 }' "$datos/Cambiolo.ini" | tr -d '\r')
venta=$(awk -F= '/^VENTA/ { print $2 }' "$datos/Cambiolo.ini" | tr -d '\r')
IniciarServidor $((compra + 5)) $((venta + 10))
# A least move of 1 %: the selling price, 15 above the day's first, alerts and the alert
# says which rule sent it; the buying price's 5 does not.
"$wine" reg add 'HKCU\Software\korvex\Cambiolo' /v AvisoUmbral /t REG_SZ /d 1 /f >/dev/null

# Wine's explorer draws a taskbar on a desktop of its own when asked to.
"$wine" reg add "HKCU\\Software\\Wine\\Explorer\\Desktops\\$escritorio_nombre" /v EnableShell \
  /t REG_DWORD /d 1 /f >/dev/null
"$wine" explorer "/desktop=$escritorio_nombre,800x600" "$programa" >"$trabajo/salida.txt" 2>&1 &
lanzador=$!
pids+=("$lanzador")
escritorio=$(timeout 60 xdotool search --sync --onlyvisible --name "^$escritorio_nombre - Wine desktop\$" | head -1) ||
  falla "no Wine desktop"
geometria "$escritorio"
ex=$X ey=$Y eancho=$WIDTH ealto=$HEIGHT
ventana=$(timeout 60 env LC_ALL=C.UTF-8 xdotool search --sync --onlyvisible --name "$patron" | head -1) ||
  falla "no window captioned \"$titulo\""
esperar_linea 30 " VENTA $venta -> $((venta + 10))"

# Wine's own windows on the desktop (the alert, the tooltip), and the program's menu: the
# desktop's visible children of that process wider than a marker, but for the taskbar.
hijos() {
  local w
  for w in $(xwininfo -children -id "$escritorio" | awk -v p="(\"$1\" \"$1\")" -v ancho="$eancho" \
    'index($0, p) { split($(NF-1), g, "[x+]"); if (g[1] > 60 && g[1] < ancho) print $1 }'); do
    xwininfo -id "$w" | grep -q IsViewable && echo "$w"
  done
}
hay() { [ -n "$(hijos "$1")" ]; }
no_hay() { [ -z "$(hijos "$1")" ]; }
no_vive() { ! kill -0 "$1" 2>/dev/null; }
# The desktop's bottom-right corner, where the notification area is: file width height.
esquina() {
  import -window root "$trabajo/pantalla.png"
  convert "$trabajo/pantalla.png" -crop "$2x$3+$((ex + eancho - $2))+$((ey + ealto - $3))" +repage "$1"
  echo "$1"
}

esperar 30 "no alert after the move" hay explorer.exe
sleep 0.5 # its first paint
esquina "$destino/aviso-windows.png" 420 150

# The window, its frame as Wine draws it on that desktop.
esperar 60 "the alert never went" no_hay explorer.exe
import -window root "$trabajo/pantalla.png"
geometria "$ventana"
convert "$trabajo/pantalla.png" -crop "${WIDTH}x$HEIGHT+$X+$Y" +repage "$destino/ventana-windows.png"
echo "$destino/ventana-windows.png"

# The icon: what is not the taskbar's white at the right of its bottom row.
read -r ix iy iancho ialto < <(convert "$trabajo/pantalla.png" \
  -crop "60x20+$((ex + eancho - 60))+$((ey + ealto - 20))" -fuzz 10% -trim -format '%X %Y %w %h\n' info:)
[ "$iancho" -ge 10 ] && [ "$iancho" -le 40 ] || falla "no icon in the taskbar (${iancho}x$ialto)"
icono_x=$((ix + iancho / 2)) icono_y=$((iy + ialto / 2))

# The pointer on the icon: its tooltip.
xdotool mousemove $((icono_x - 1)) $((icono_y - 1)) sleep 0.2 mousemove "$icono_x" "$icono_y"
esperar 30 "no tooltip on the icon" hay explorer.exe
sleep 0.5
esquina "$destino/bandeja-windows.png" 420 110

# A right click: the icon's menu; the pointer then on its first entry, as a user's.
xdotool click 3
esperar 30 "no menu on a right click" hay cambiolo.exe
menu=$(hijos cambiolo.exe)
menu=${menu%%$'\n'*}
geometria "$menu"
xdotool mousemove $((X + 30)) $((Y + 10))
esperar 30 "the tooltip stayed over the menu" no_hay explorer.exe
sleep 0.5
esquina "$destino/bandeja-menu-windows.png" 420 $((ey + ealto - Y + 20))
xdotool key Escape

# Ended as Windows ends it from outside, from within that desktop; the desktop goes
# with its last program.
"$wine" explorer "/desktop=$escritorio_nombre" taskkill /im cambiolo.exe >/dev/null 2>&1
esperar 60 "the program did not end" no_vive "$lanzador"
