#!/usr/bin/env bash
# The Windows main window over a long journal, docs/capturas/ventana-windows-diario.png:
# cambiolo.exe under Wine on a private display with openbox, over a journal of 20,000 lines
# (or the number given), against the local HTTPS quote server, after its first refresh
# recorded both prices at the journal's end; taken with its frame. Then the journal box sent
# to its top (Ctrl+Home) and its first line clicked, taken again
# (ventana-windows-diario-principio.png). Needs the mingw build (cmake --preset mingw &&
# cmake --build --preset mingw) and its Wine prefix (ctest made it); the prefix's data
# folder and store are put back as they were.
# Usage: tests/soporte/con_xvfb.sh scripts/captura_ventana_windows.sh [destination [lines]]
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
destino=${1:-$raiz/docs/capturas/ventana-windows-diario.png}
lineas=${2:-20000}
b=$raiz/build/mingw
programa=$b/bin/cambiolo.exe
wine=${WINE64:-$(command -v /usr/lib/wine/wine64 || command -v wine64 || command -v wine)}
trabajo=$b/captura_ventana
export WINEPREFIX="$b/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=en_US.UTF-8
. "$raiz/tests/programa/win/comun_win.sh"

# A change a minute, the two prices in turns, up to a minute ago, ending at the prices the
# settings keep.
python3 - "$lineas" "$datos/memo.txt" >"$trabajo/precios_finales.txt" <<'FIN'
import datetime, random, sys
random.seed(1)
n, destino = int(sys.argv[1]), sys.argv[2]
ahora = datetime.datetime.now().replace(second=0, microsecond=0)
base = {"COMPRA": 1000, "VENTA": 1040}
precios = dict(base)
with open(destino, "w", newline="") as f:
    for i in range(n):
        cuando = ahora - datetime.timedelta(minutes=n - i)
        que = "COMPRA" if i % 2 == 0 else "VENTA"
        antes = precios[que]
        paso = random.choice([-5, -4, -3, -2, -1, 1, 2, 3, 4, 5])  # never a move of 0
        if abs(antes + paso - base[que]) > 40:
            paso = -paso
        precios[que] = antes + paso
        f.write(f"{cuando:%d/%m %H:%M} {que} {antes} -> {precios[que]}\r\n")
print(precios["COMPRA"], precios["VENTA"])
FIN
read -r compra venta <"$trabajo/precios_finales.txt"
printf '[CONFIG]\r\nCOMPRA=%s\r\nVENTA=%s\r\n' "$compra" "$venta" >"$datos/Cambiolo.ini"
# No change alert over the window: the picture is of the window.
"$wine" reg add 'HKCU\Software\korvex\Cambiolo' /v Avisos /t REG_DWORD /d 0 /f >/dev/null
IniciarServidor $((compra + 10)) $((venta + 15))

xdo mousemove 0 0
arrancar 1
esperar_linea 30 " VENTA $venta -> $((venta + 15))"
sleep 1  # the journal box painted with the new lines
import -window "$ventana" -frame "$destino"

# The journal box's top: the first line, selected.
geometria "$ventana"
xdo mousemove $((X + 40)) $((Y + 250)) click 1
xdo key --window "$ventana" ctrl+Home
sleep 0.5
xdo mousemove $((X + 40)) $((Y + 190)) click 1
sleep 0.5
import -window "$ventana" -frame "${destino%.png}-principio.png"

"$wine" taskkill /im cambiolo.exe >/dev/null 2>&1 || true
esperar_fin "$pid"
echo "$destino"
