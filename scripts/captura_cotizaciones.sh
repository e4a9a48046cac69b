#!/usr/bin/env bash
# Photographs the other quotes as a user sees them, into docs/capturas/: the
# "Cotizaciones" window (cotizaciones.png) and "Historial…" showing the gap with one of
# them (historial-brecha.png), and prints the status bars' line with them. The program
# runs on a private Xvfb display under openbox against three local HTTPS quote servers
# with other prices, with user folders of its own, a store that follows two other
# quotes, and journals of the day before. Usage: scripts/captura_cotizaciones.sh
# [program] (default: the release build, built first).
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)

. "$raiz/scripts/en_xvfb.sh"
EnXvfb "$0" "$@"

programa=$1
destino="$raiz/docs/capturas"
mkdir -p "$destino"
. "$raiz/scripts/servidor_local.sh"
PrepararTrabajo capturas-cotizaciones
dir=$TRABAJO
CarpetasDeUsuario "$dir"
unset QT_QPA_PLATFORM QT_SCALE_FACTOR QT_QPA_PLATFORMTHEME GTK_THEME

# Servir <name> <buying> <selling>: a server of its own for the quote; sets URL_<name>.
# The servers end with this shell.
Servir() {
  mkdir -p "$dir/$1"
  echo "$2 $3" >"$dir/$1/precios"
  IniciarServidorLocal "$dir/$1" --precios "$dir/$1/precios"
  cat "$SERVIDOR_CA" >>"$dir/ca.pem"
  printf -v "URL_$1" '%s' "$SERVIDOR_URL"
}
Servir principal 1020 1060
Servir oficial 910 950
Servir mep 1005 1040
export CAMBIOLO_URL="$URL_principal" SSL_CERT_FILE="$dir/ca.pem"

# The store follows two other quotes, as "Preferencias…" keeps them.
mkdir -p "$XDG_CONFIG_HOME/korvex/registry"
cat >"$XDG_CONFIG_HOME/korvex/registry/HKEY_CURRENT_USER.reg" <<REG
Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\\Software\\korvex\\Cambiolo\\Cotizaciones\\Oficial]
"URL"="$URL_oficial"
"Orden"=dword:00000001
"Avisar"=dword:00000000

[HKEY_CURRENT_USER\\Software\\korvex\\Cambiolo\\Cotizaciones\\MEP]
"URL"="$URL_mep"
"Orden"=dword:00000002
"Avisar"=dword:00000001
REG

# Each quote's journal of some days, ending the day before at other prices: the gap
# moves over them, and today's move shows.
python3 - "$XDG_DATA_HOME/korvex" <<'PY'
import datetime, os, random, sys
random.seed(3)
raiz = sys.argv[1]
ahora = datetime.datetime.now().replace(second=0, microsecond=0)
for carpeta, compra, venta, fin in (("", 980, 1015, (1010, 1045)),
                                    ("Oficial", 880, 915, (905, 945)),
                                    ("MEP", 960, 1000, (1000, 1045))):
    lineas = []
    t = ahora - datetime.timedelta(days=9)
    ayer = ahora.replace(hour=18, minute=0) - datetime.timedelta(days=1)
    while t < ayer - datetime.timedelta(hours=16):
        paso = random.choice([-10, -5, 5, 10, 15])
        lineas.append(f"{t:%d/%m %H:%M} COMPRA {compra} -> {compra + paso}")
        lineas.append(f"{t:%d/%m %H:%M} VENTA {venta} -> {venta + paso}")
        compra, venta = compra + paso, venta + paso
        t += datetime.timedelta(hours=random.choice([7, 11, 16]))
    lineas.append(f"{ayer:%d/%m %H:%M} COMPRA {compra} -> {fin[0]}")
    lineas.append(f"{ayer:%d/%m %H:%M} VENTA {venta} -> {fin[1]}")
    os.makedirs(os.path.join(raiz, carpeta), exist_ok=True)
    open(os.path.join(raiz, carpeta, "memo.txt"), "w", newline="").write("\r\n".join(lineas) + "\r\n")
    open(os.path.join(raiz, carpeta, "Cambiolo.ini"), "w", newline="").write(
        f"[CONFIG]\r\nCOMPRA={fin[0]}\r\nVENTA={fin[1]}\r\n")
PY

"$programa" 2>>"$dir/programa.log" &
PROCESO_PID=$!
VENTANA=""
for _ in $(seq 200); do
  VENTANA=$(xdotool search --onlyvisible --pid "$PROCESO_PID" --name 'dólar' 2>/dev/null | head -1 || true)
  [ -n "$VENTANA" ] && break
  sleep 0.05
done
[ -n "$VENTANA" ] || { echo "no window" >&2; cat "$dir/programa.log" >&2; exit 1; }
sleep 4  # the first refresh on the first tick, the other pages after it
xdotool windowactivate --sync "$VENTANA" >/dev/null 2>&1 || true

# Abrir <access key> <title>: an entry of the window's menu by keyboard; sets ABIERTA.
Abrir() {
  xdotool windowactivate --sync "$VENTANA" >/dev/null 2>&1 || true
  xdotool key --window "$VENTANA" shift+F10
  sleep 0.5
  xdotool key "$1"
  ABIERTA=""
  for _ in $(seq 100); do
    ABIERTA=$(xdotool search --all --onlyvisible --pid "$PROCESO_PID" --name "$2" 2>/dev/null |
      head -1 || true)
    [ -n "$ABIERTA" ] && break
    sleep 0.05
  done
  [ -n "$ABIERTA" ] || { echo "no window $2" >&2; return 1; }
  xdotool windowactivate --sync "$ABIERTA" >/dev/null 2>&1 || true
  sleep 1
}

Abrir o '^Cotizaciones$'
import -window "$ABIERTA" -frame "$destino/cotizaciones.png"
echo "$destino/cotizaciones.png"
xdotool key Escape

# The history, its choice (at its top left) opened by a click and moved to the gap with
# the first other quote, then "7 días": Tab reaches the ranges at the one chosen, and
# the arrows go along them.
Abrir h '^Historial$'
xdotool mousemove --window "$ABIERTA" 40 20 click 1
sleep 0.7
xdotool key Down Down Down Return
sleep 0.7
xdotool key Tab Right space
sleep 1
xdotool mousemove 0 1000
HISTORIAL=$(xdotool search --all --onlyvisible --pid "$PROCESO_PID" --name '^Historial' | head -1)
import -window "$HISTORIAL" -frame "$destino/historial-brecha.png"
echo "$destino/historial-brecha.png"
xdotool key Escape

echo "cambiolo --estado: $("$programa" --estado)"
kill "$PROCESO_PID" 2>/dev/null || true
wait "$PROCESO_PID" 2>/dev/null || true
PROCESO_PID=""
