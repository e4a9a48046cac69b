#!/usr/bin/env bash
# Installs the Debian packages the Windows build and its tests need, when missing: the
# mingw-w64 cross compiler (POSIX threads), Wine to run the tests, and the GoogleTest
# sources that the build compiles for Windows.
set -euo pipefail
paquetes=(
  cmake ninja-build
  g++-mingw-w64-x86-64-posix
  wine64
  googletest
)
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
