#!/usr/bin/env bash
# The Debian package end to end, as a user gets it: built by CPack from the release
# build, its files and control fields checked, lintian run on it, installed with apt,
# the installed /usr/bin/cambiolo started against a local HTTPS quote server until it
# records a price, then purged, with nothing of it left on the machine but the test's
# own user data. Needs root (it installs a package); without root, or with a cambiolo
# package already installed (which it would replace), it skips with exit code 77.
# Whatever fails, the package it installed is purged on the way out.
#
# Usage: tests/paquete/probar_paquete.sh   (from anywhere; builds build/release)
set -euo pipefail
raiz=$(cd "$(dirname "$0")/../.." && pwd)
cd "$raiz"
if [ "$(id -u)" -ne 0 ]; then
  echo "probar_paquete: se omite, instalar un paquete necesita root" >&2
  exit 77
fi
if dpkg-query -W -f='${Status}' cambiolo 2>/dev/null | grep -q 'install ok installed'; then
  echo "probar_paquete: se omite, ya hay un paquete cambiolo instalado" >&2
  exit 77
fi

. scripts/servidor_local.sh
PrepararTrabajo paquete
dir=$TRABAJO
instalado=0
Limpiar() {
  local codigo=$?
  if ((instalado)); then
    DEBIAN_FRONTEND=noninteractive apt-get remove --purge -y -qq cambiolo >/dev/null 2>&1 || true
  fi
  TerminarTrabajo
  exit "$codigo"
}
trap Limpiar EXIT
falla() {
  echo "probar_paquete: $*" >&2
  exit 1
}

# The package, built afresh.
cmake --preset release >/dev/null
rm -f build/release/cambiolo_*.deb
cmake --build --preset release --target package -j2 >"$dir/cpack.log" 2>&1 ||
  { cat "$dir/cpack.log" >&2; falla "CPack no hizo el paquete"; }
debs=(build/release/cambiolo_*.deb)
((${#debs[@]} == 1)) && [ -f "${debs[0]}" ] || falla "no hay un único .deb: ${debs[*]}"
deb=${debs[0]}
echo "probar_paquete: $deb"

# Its control fields: the project's version, the libraries of the program and the sound.
version=$(build/release/bin/cambiolo --version)
[ "$version" = "cambiolo $(dpkg-deb -f "$deb" Version | sed 's/-[^-]*$//')" ] ||
  falla "versión del paquete $(dpkg-deb -f "$deb" Version) frente a «$version»"
[ "$(dpkg-deb -f "$deb" Package)" = cambiolo ] || falla "nombre del paquete"
[ "$(dpkg-deb -f "$deb" Section)" = utils ] || falla "sección"
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || falla "sin Maintainer"
depende=$(dpkg-deb -f "$deb" Depends)
for d in sound-theme-freedesktop libqt6widgets6 libqt6dbus6 libssl3 libcanberra0 libc6; do
  [[ ", $depende," == *", $d "* || ", $depende," == *", $d,"* ]] || falla "Depends sin $d: $depende"
done
descripcion=$(dpkg-deb -f "$deb" Description)
(($(wc -l <<<"$descripcion") >= 3)) || falla "sin descripción larga: $descripcion"

# Its files: everything the install rules put, under /usr, and nothing else. The fetch
# module is a private library, below the multiarch folder.
modulo=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cambiolo/obtencion.so
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./|/|' | sort >"$dir/archivos"
{
  printf '%s\n' /usr/bin/cambiolo "$modulo" \
    /usr/share/applications/cambiolo.desktop \
    /usr/share/metainfo/com.korvex.cambiolo.metainfo.xml \
    /usr/share/icons/hicolor/scalable/apps/cambiolo.svg /usr/share/man/man1/cambiolo.1.gz \
    /usr/share/doc/cambiolo/copyright /usr/share/doc/cambiolo/changelog.Debian.gz
  for lado in 16 24 32 48 64 128 256; do
    echo "/usr/share/icons/hicolor/${lado}x${lado}/apps/cambiolo.png"
  done
} | sort >"$dir/esperados"
diff -u "$dir/esperados" "$dir/archivos" || falla "los archivos del paquete no son los esperados"
dpkg-deb -x "$deb" "$dir/contenido"
for elf in usr/bin/cambiolo "${modulo#/}"; do
  readelf -S "$dir/contenido/$elf" | grep -q '\.symtab' && falla "/$elf no está despojado"
done
# The TLS libraries are the fetch module's, loaded at the first refresh; the program
# itself binds none of them.
readelf -d "$dir/contenido/usr/bin/cambiolo" | grep -qE 'NEEDED.*lib(ssl|crypto)' &&
  falla "el programa enlaza las bibliotecas TLS al arrancar"
# The manual page reads without a warning from groff.
avisos=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$dir/contenido/usr/share/man/man1/cambiolo.1.gz" 2>&1 >/dev/null)
[ -z "$avisos" ] || falla "avisos de man: $avisos"

# lintian: no error, and no warning but the one the README explains (the package is not
# an upload to Debian, so its first changelog entry closes no "intent to package" bug).
lintian --fail-on error,warning --suppress-tags initial-upload-closes-no-bugs "$deb" ||
  falla "lintian"

# Installed as a user installs it; the packages present before and after must match.
dpkg-query -W -f='${Package} ${Version}\n' | sort >"$dir/paquetes_antes"
instalado=1
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "./$deb" \
  >"$dir/apt.log" 2>&1 || { cat "$dir/apt.log" >&2; falla "apt-get install"; }
dpkg -L cambiolo | sort >"$dir/lista"
[ "$(/usr/bin/cambiolo --version)" = "$version" ] || falla "/usr/bin/cambiolo --version"

# Started with none of the user's session: its own folders, the local server and its CA,
# no display (the toolkit draws offscreen), no sound device.
IniciarServidorLocal "$dir" --duracion 120
mkdir -p "$dir/usuario"/{home,data,config,runtime}
chmod 700 "$dir/usuario/runtime"
entorno=(env -i PATH=/usr/bin:/bin LANG=C.UTF-8 HOME="$dir/usuario/home"
  XDG_DATA_HOME="$dir/usuario/data" XDG_CONFIG_HOME="$dir/usuario/config"
  XDG_RUNTIME_DIR="$dir/usuario/runtime" CAMBIOLO_URL="$SERVIDOR_URL"
  SSL_CERT_FILE="$SERVIDOR_CA" QT_QPA_PLATFORM=offscreen CANBERRA_DRIVER=null)
"${entorno[@]}" /usr/bin/cambiolo >"$dir/programa.log" 2>&1 &
PROCESO_PID=$!
memo="$dir/usuario/data/korvex/memo.txt"
conVenta() { [ -f "$memo" ] && grep -q 'VENTA' "$memo"; }
EsperarA 60 "$PROCESO_PID" "sin precio anotado en 60 s" conVenta ||
  { cat "$dir/programa.log" >&2; falla "el programa instalado no anotó precios"; }
echo "probar_paquete: memo.txt: $(head -1 "$memo")"
estado=$("${entorno[@]}" /usr/bin/cambiolo --estado) || falla "--estado: $estado"
[[ $estado == "COMPRA \$"*" · VENTA \$"* ]] || falla "--estado dice: $estado"
kill -TERM "$PROCESO_PID"
codigo=0
wait "$PROCESO_PID" || codigo=$?
PROCESO_PID=""
((codigo == 0)) || { cat "$dir/programa.log" >&2; falla "el programa terminó con $codigo"; }

# Purged: the package is gone, and so is every path it had, but the folders other
# packages own too.
DEBIAN_FRONTEND=noninteractive apt-get remove --purge -y -qq cambiolo >"$dir/apt.log" 2>&1 ||
  { cat "$dir/apt.log" >&2; falla "apt-get remove --purge"; }
instalado=0
dpkg-query -W -f='${Status}' cambiolo 2>/dev/null | grep -q 'installed' && falla "sigue instalado"
while read -r ruta; do
  [ -e "$ruta" ] || continue
  [ -d "$ruta" ] && dpkg -S "$ruta" >/dev/null 2>&1 && continue
  falla "quedó $ruta"
done <"$dir/lista"
dpkg-query -W -f='${Package} ${Version}\n' | sort >"$dir/paquetes_despues"
diff -u "$dir/paquetes_antes" "$dir/paquetes_despues" || falla "cambiaron los paquetes instalados"
echo "probar_paquete: bien (construido, revisado, lintian, instalado, probado y quitado)"
