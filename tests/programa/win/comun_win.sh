# Sourced by the Windows program's end-to-end tests under Wine, with `programa` (the
# cambiolo.exe), `wine` and `trabajo` (a work folder) set: a data folder and a store of
# the test's own in the prefix, put back as they were at the end, the local HTTPS quote
# server, and the steps every such test takes (start, wait for a journal line, wait
# for the end).
# xdotool reads the caption in the locale's character set: it must be UTF-8.
xdo() { LC_ALL=C.UTF-8 xdotool "$@"; }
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
  "$wine" reg delete 'HKCU\Software\korvex' /f >/dev/null 2>&1 || true
  if [ -s "$trabajo/korvex.reg" ]; then
    "$wine" reg import "$(winepath_w "$trabajo/korvex.reg")" >/dev/null 2>&1 || true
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
"$wine" reg export 'HKCU\Software\korvex' "$(winepath_w "$trabajo/korvex.reg")" /y >/dev/null 2>&1 || true
# The test's own store: none of what an earlier run or another test left in it.
"$wine" reg delete 'HKCU\Software\korvex' /f >/dev/null 2>&1 || true
"$wine" reg export 'HKCU\Control Panel\International' "$(winepath_w "$trabajo/internacional.reg")" /y \
  >/dev/null 2>&1 || true
[ -d "$datos" ] && mv "$datos" "$trabajo/korvex.antes"
trap terminar EXIT
mkdir -p "$datos"

# The quote server on loopback, serving the prices of a file the test rewrites ("$1 $2"
# at first). The program is a Windows one: it takes the CA's file by its Windows name
# (Wine's Z: drive).
. "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/servidor_local.sh"
IniciarServidor() {
  echo "$1 $2" >"$trabajo/precios.txt"
  IniciarServidorLocal "$trabajo" --precios "$trabajo/precios.txt" --duracion 600
  export CAMBIOLO_URL=$SERVIDOR_URL
  SSL_CERT_FILE=$(winepath_w "$SERVIDOR_CA")
  export SSL_CERT_FILE
  [ -n "$SSL_CERT_FILE" ] || falla "no Windows name for $SERVIDOR_CA"
}

# A second quote server, serving the prices of precios2.txt ("$1 $2" at first), for the
# tests that move the program from one page to another: sets SEGUNDO_URL and makes
# SSL_CERT_FILE a bundle that trusts both servers' CAs. The address is left to the test.
IniciarSegundoServidor() {
  pids+=("$SERVIDOR_PID")
  local primera=$SERVIDOR_CA
  mkdir -p "$trabajo/segundo"
  echo "$1 $2" >"$trabajo/precios2.txt"
  IniciarServidorLocal "$trabajo/segundo" --precios "$trabajo/precios2.txt" --duracion 600
  SEGUNDO_URL=$SERVIDOR_URL
  cat "$primera" "$SERVIDOR_CA" >"$trabajo/autoridades.pem"
  SSL_CERT_FILE=$(winepath_w "$trabajo/autoridades.pem")
  export SSL_CERT_FILE
  [ -n "$SSL_CERT_FILE" ] || falla "no Windows name for $trabajo/autoridades.pem"
}

# Waits up to $1 seconds for the command that follows to succeed; fails with $2.
esperar() {
  local segundos=$1 mensaje=$2
  shift 2
  for _ in $(seq $((segundos * 10))); do
    "$@" && return 0
    sleep 0.1
  done
  falla "$mensaje"
}

# The refresh record (Cambiolo.estado) is replaced by a rename at every refresh that
# gave both prices: a new inode says one has ended.
inodo_estado() { stat -c %i "$datos/Cambiolo.estado" 2>/dev/null || echo ninguno; }
estado_cambio() { [ "$(inodo_estado)" != "$1" ]; }

# The popup menus the program shows: its visible top-level windows without a caption.
menu_visible() {
  local w
  for w in $(xwininfo -root -children | awk '/\("cambiolo.exe" "cambiolo.exe"\)/ && /has no name/ { print $1 }'); do
    xwininfo -id "$w" | grep -q 'IsViewable' && return 0
  done
  return 1
}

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

