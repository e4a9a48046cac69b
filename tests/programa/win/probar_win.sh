#!/usr/bin/env bash
# probar_win.sh <cambiolo.exe> <wine> <work folder>: the Windows program under Wine, on
# the display con_xvfb.sh gives it, where a new user meets it. `cambiolo.exe --probar`
# against the local HTTPS quote server, its answer on standard output as a redirected GUI
# program writes it: both prices, a page without a marker, a refused connection, an
# address that is none, each with its exit code, and the data folder and the store left
# as they were. Then a first start with no page set: no connection tried (a listener
# named as the proxy would see any), "Preferencias" over the window with the address
# focused, and the address typed there and Enter saved and fetched at once.
set -euo pipefail
programa=$1 wine=$2 trabajo=$3
. "$(dirname "$0")/comun_win.sh"
IniciarServidor 1020 1060
servidor=$CAMBIOLO_URL
unset CAMBIOLO_URL

# What --probar leaves behind must be nothing: the data folder and the store as they were.
foto() {
  if [ -e "$datos" ]; then find "$datos" -printf '%p %s %T@\n' | sort; else echo "no $datos"; fi
  "$wine" reg query 'HKCU\Software\korvex' /s 2>&1 | tr -d '\r' || true
}
rmdir "$datos"
antes=$(foto)
probar() { # probar <expected exit code> <argument>: sets SALIDA and ERROR
  local codigo
  set +e
  timeout 60 "$wine" "$programa" "$2" >"$trabajo/probar.out" 2>"$trabajo/probar.err"
  codigo=$?
  set -e
  SALIDA=$(tr -d '\r' <"$trabajo/probar.out")
  ERROR=$(tr -d '\r' <"$trabajo/probar.err")
  [ "$codigo" -eq "$1" ] || falla "$2 gave $codigo, not $1: $SALIDA $ERROR"
  [ "$(foto)" = "$antes" ] || falla "$2 left something behind: $(foto)"
}
marca_venta='<div class="venta"><div class="label">Venta</div><div class="val">$'

probar 0 "--probar=$servidor"
[ "$SALIDA" = $'COMPRA $1020\nVENTA $1060' ] || falla "both prices: $SALIDA"

printf '<html><body><div class="compra"><div class="label">Compra</div><div class="val">$1025</div></div>\n</body></html>\n' \
  >"$trabajo/pagina.html"
probar 1 "--probar=$servidor"
[ "$SALIDA" = "COMPRA \$1025"$'\n'"VENTA: la página no tiene la marca $marca_venta" ] ||
  falla "a page without the selling price's marker: $SALIDA"
rm "$trabajo/pagina.html"

cerrado=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
probar 1 "--probar=https://127.0.0.1:$cerrado/"
[ "$SALIDA" = "No se pudo conectar con 127.0.0.1: ¿hay conexión a Internet?" ] ||
  falla "a refused connection: $SALIDA"
grep -q '^cambiolo: ErrorSocket' <<<"$ERROR" || falla "no technical detail: $ERROR"

probar 2 "--probar=ftp://127.0.0.1/dolar"
[ -z "$SALIDA" ] && [ "$ERROR" = "cambiolo: «ftp://127.0.0.1/dolar» no es una dirección http:// ni https://" ] ||
  falla "not an address: $SALIDA $ERROR"
[ ! -e "$datos" ] || falla "a data folder was made"
mkdir -p "$datos"

# ---- The first start with no page set ----
# A listener named as the proxy: any fetch, whatever its host, would connect to it first.
puerto=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
python3 - "$puerto" "$trabajo/proxy.log" <<'FIN' &
import os, socket, sys, time
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", int(sys.argv[1])))
s.listen(5)
s.settimeout(1)
padre, fin = os.getppid(), time.monotonic() + 300
while time.monotonic() < fin and os.getppid() == padre:
    try:
        c, _ = s.accept()
    except socket.timeout:
        continue
    c.settimeout(2)
    try:
        linea = c.recv(200).split(b"\r\n")[0].decode("latin-1")
    except OSError:
        linea = "?"
    # A connection that says nothing is the script's own check that it listens.
    if linea:
        with open(sys.argv[2], "a") as f:
            f.write(linea + "\n")
    c.close()
FIN
pids+=("$!")
export https_proxy=http://127.0.0.1:$puerto/
: >"$trabajo/proxy.log"
esperar 10 "the listener did not start" python3 -c "import socket; socket.create_connection(('127.0.0.1',$puerto),1).close()"

arrancar 1
dialogo=$(timeout 60 env LC_ALL=C.UTF-8 xdotool search --sync --onlyvisible --name '^Preferencias$' | tail -1) ||
  falla "no Preferencias opened by itself"
dialogo_activo() { [ "$(xdo getactivewindow 2>/dev/null)" = "$dialogo" ]; }
esperar 10 "the dialog never took the keyboard" dialogo_activo
import -window root "$trabajo/primer-arranque.png"
# Over the window: centred on it, as far as the screen's edge lets it be.
geometria "$ventana"
cx=$((X + WIDTH / 2)) cy=$((Y + HEIGHT / 2))
geometria "$dialogo"
[ "$X" -le "$cx" ] && [ "$cx" -le $((X + WIDTH)) ] && [ "$Y" -le "$cy" ] && [ "$cy" -le $((Y + HEIGHT)) ] ||
  falla "the dialog at $X,$Y (${WIDTH}x$HEIGHT) is not over the window's centre $cx,$cy"
# Longer than the first tick, which fetches on any other start.
sleep 2.5
[ ! -s "$trabajo/proxy.log" ] || falla "a fetch was tried: $(cat "$trabajo/proxy.log")"
if grep -qa ' -> ' "$datos/memo.txt" 2>/dev/null; then falla "prices recorded: $(cat "$datos/memo.txt")"; fi

# Typed where the focus is, the address field; Enter saves it and it is fetched at once.
xdo type --delay 20 "$servidor"
xdo key Return
url_guardada() {
  "$wine" reg query 'HKCU\Software\korvex\Cambiolo' /v URL 2>/dev/null | awk '/URL/ { print $NF }' | tr -d '\r'
}
guardada() { [ "$(url_guardada)" = "$servidor" ]; }
esperar 10 "the store holds \"$(url_guardada)\", not $servidor" guardada
intentado() { [ -s "$trabajo/proxy.log" ]; }
esperar 30 "the typed page was not fetched" intentado
grep -q "^CONNECT 127.0.0.1:" "$trabajo/proxy.log" || falla "fetched: $(cat "$trabajo/proxy.log")"
[ "$(wc -l <"$trabajo/proxy.log")" -eq 1 ] || falla "more than one fetch: $(cat "$trabajo/proxy.log")"
xdo windowactivate --sync "$ventana" key --clearmodifiers alt+F4
esperar_fin "$pid"
echo "ok: $trabajo/primer-arranque.png"
