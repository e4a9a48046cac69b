# Sourced by the demo and the benchmark scripts: a local HTTPS quote server on
# 127.0.0.1 with a CA made for this run only.
#
# PrepararTrabajo <name> makes a new temporary folder, TRABAJO, and sets the shell to
# end, when it exits, the server and the process in PROCESO_PID (if any), and to remove
# the folder.
#
# IniciarServidorLocal <folder> [servidor_demo.py options...] makes the CA and a
# certificate for 127.0.0.1 in <folder>, starts the server in the background and waits
# until it accepts connections. It sets SERVIDOR_PID, SERVIDOR_URL and SERVIDOR_CA (the
# CA's PEM file, for SSL_CERT_FILE or curl --cacert). The server stops by itself when
# the calling shell ends; the caller may also end it by SERVIDOR_PID.
PrepararTrabajo() {
  TRABAJO=$(mktemp -d -t "cambiolo-$1-XXXXXX")
  SERVIDOR_PID=""
  PROCESO_PID=""
  trap TerminarTrabajo EXIT
}

TerminarTrabajo() {
  local p
  for p in "$PROCESO_PID" "$SERVIDOR_PID"; do
    [ -n "$p" ] && kill "$p" 2>/dev/null || true
  done
  rm -rf "$TRABAJO"
}

IniciarServidorLocal() {
  local dir=$1
  shift
  openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=Cambiolo local CA" \
    -keyout "$dir/ca.key" -out "$dir/ca.pem" 2>/dev/null
  openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" \
    -keyout "$dir/srv.key" -out "$dir/srv.csr" 2>/dev/null
  printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\n' >"$dir/ext.cnf"
  openssl x509 -req -in "$dir/srv.csr" -CA "$dir/ca.pem" -CAkey "$dir/ca.key" -CAcreateserial \
    -days 1 -extfile "$dir/ext.cnf" -out "$dir/srv.pem" 2>/dev/null

  local puerto
  puerto=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  python3 "$(dirname "${BASH_SOURCE[0]}")/servidor_demo.py" --puerto "$puerto" \
    --cert "$dir/srv.pem" --clave "$dir/srv.key" "$@" &
  SERVIDOR_PID=$!
  SERVIDOR_URL="https://127.0.0.1:$puerto/"
  SERVIDOR_CA="$dir/ca.pem"
  local i
  for i in $(seq 100); do
    if python3 -c "import socket,sys; socket.create_connection(('127.0.0.1',$puerto),1).close()" \
      2>/dev/null; then
      return 0
    fi
    sleep 0.1
  done
  echo "El servidor local no arrancó" >&2
  return 1
}

# CarpetasDeUsuario <folder>: fresh user folders below it (home, data, config, runtime),
# exported as HOME and the XDG variables for what runs next.
CarpetasDeUsuario() {
  local raiz=$1
  mkdir -p "$raiz/home" "$raiz/data" "$raiz/config" "$raiz/runtime"
  chmod 700 "$raiz/runtime"
  export HOME="$raiz/home" XDG_DATA_HOME="$raiz/data" XDG_CONFIG_HOME="$raiz/config"
  export XDG_RUNTIME_DIR="$raiz/runtime"
}

# EsperarA <seconds> <pid> <message> <command...>: checks the command every 5 ms until
# it succeeds; fails with the message when the seconds pass or the process has ended.
EsperarA() {
  local limite=$((SECONDS + $1)) pid=$2 mensaje=$3
  shift 3
  until "$@"; do
    if [ $SECONDS -ge $limite ] || ! kill -0 "$pid" 2>/dev/null; then
      echo "$mensaje" >&2
      return 1
    fi
    sleep 0.005
  done
}

# The resident memory (KiB) and the open descriptors of a process.
rss() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }
fds() { find "/proc/$1/fd" -mindepth 1 -maxdepth 1 | wc -l; }
