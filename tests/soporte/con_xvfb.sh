#!/usr/bin/env bash
# con_xvfb.sh <command> [args...]: runs the command on a private Xvfb display of its own
# (never the user's) with openbox managing its windows, with none of the user's session
# bus or proxy settings, and stops both afterwards. Gives the command's exit code.
# The window manager matters to Wine: without one, it waits up to two seconds for
# every window it unmaps, and no window gets a frame.
set -euo pipefail
tmp=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/pantalla" 2>"$tmp/xvfb.log" &
xvfb=$!
gestor=""
terminar() {
  [ -n "$gestor" ] && { kill "$gestor" 2>/dev/null || true; wait "$gestor" 2>/dev/null || true; }
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  rm -rf "$tmp"
}
trap terminar EXIT
for _ in $(seq 200); do
  [ -s "$tmp/pantalla" ] && break
  kill -0 "$xvfb" 2>/dev/null || { cat "$tmp/xvfb.log" >&2; exit 1; }
  sleep 0.05
done
[ -s "$tmp/pantalla" ] || { echo "Xvfb gave no display" >&2; exit 1; }
export DISPLAY=":$(tr -d '\n' <"$tmp/pantalla")"
unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS XAUTHORITY \
  http_proxy https_proxy HTTP_PROXY HTTPS_PROXY no_proxy NO_PROXY all_proxy ALL_PROXY
if command -v openbox >/dev/null; then
  openbox --sm-disable >/dev/null 2>&1 &
  gestor=$!
  # Until the manager has taken the display, a window mapped in the meantime may be left
  # unmapped by it: the command starts once it announces itself on the root window.
  for _ in $(seq 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    kill -0 "$gestor" 2>/dev/null || break
    sleep 0.05
  done
fi
set +e
"$@"
codigo=$?
set -e
exit "$codigo"
