#!/usr/bin/env bash
# Installs the Debian packages that are missing. `dependencias.sh` alone: what building
# and running the program need (./run); `dependencias.sh pruebas`: that and what the
# tests, the fuzzers and the benchmarks need (./test); `dependencias.sh windows`: what
# the Windows build and its tests need (the mingw-w64 cross compiler with POSIX threads,
# Wine to run the tests, the GoogleTest sources the build compiles for Windows, Boost's
# headers, and what building OpenSSL for mingw-w64 from Debian's source takes; the
# window tests run on a private Xvfb display under openbox, found and photographed with
# xdotool, the X utilities and ImageMagick; Python makes the icon; NSIS makes the
# installer, osslsigncode signs and checks signatures), then that OpenSSL itself
# (scripts/openssl_mingw.sh, cached per machine).
set -euo pipefail
if [ "${1:-}" = "windows" ]; then
  paquetes=(cmake ninja-build g++-mingw-w64-x86-64-posix wine64 googletest libboost-dev
            dpkg-dev make perl python3 openssl xvfb openbox xdotool x11-utils imagemagick
            trayer nsis osslsigncode)
else
  paquetes=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev
    libboost-dev libssl-dev openssl
    libcanberra-dev libasound2-plugins
    # ALSA's own library, whose error handler the sound path silences
    libasound2-dev
    # the toolkit's own texts in Spanish (file dialog, context menus, dialog buttons)
    qt6-translations-l10n
    # the desktop's event sound that stands in for a missing Cambiolo.wav
    sound-theme-freedesktop
    fonts-dejavu-core
    python3
  )
fi
if [ "${1:-}" = "pruebas" ]; then
  paquetes+=(
    alsa-utils
    libgtest-dev libbenchmark-dev
    # the start benchmark watches the X server's map and damage events, and counts
    # instructions where times are noisy
    libxcb1-dev libxcb-damage0-dev valgrind
    clang libclang-rt-14-dev
    curl
    # a private X display with a window manager for the window tests, and its tools;
    # openbox's autostart runner reads the session entry as a session would, with PyXDG
    xvfb openbox python3-xdg xdotool x11-utils imagemagick
    # a tray on that display, a private session bus for the change alerts, and the
    # validators and renderer of the installed desktop files
    trayer dbus-daemon desktop-file-utils appstream librsvg2-bin
    # a notification service that draws, for the photograph of an alert
    dunst
    # a private Wayland compositor (headless) and the toolkit's Wayland platform
    weston qt6-wayland
    # the toolkit's GTK theme, which scripts/capturas.sh uses for a dark desktop theme
    qt6-gtk-platformtheme
    # the accessibility bus and its Python client, for the screen-reader test
    at-spi2-core python3-pyatspi
    # the random kills on a slow disk: strace delays the writer's flushes and renames
    strace
    # the Debian package: CPack's dependency list (dpkg-shlibdeps), its checker, and the
    # manual page's renderer
    dpkg-dev lintian man-db
  )
fi
faltan=()
for p in "${paquetes[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || faltan+=("$p")
done
if ((${#faltan[@]})); then
  echo "Instalando: ${faltan[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${faltan[@]}"
fi
if [ "${1:-}" = "windows" ]; then
  "$(dirname "$0")/openssl_mingw.sh" >/dev/null
fi
