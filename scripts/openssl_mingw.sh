#!/usr/bin/env bash
# Static libssl and libcrypto for 64-bit Windows (mingw-w64), built from Debian's own
# OpenSSL source package: the same OpenSSL 3.0 the Linux build links, fetched and
# checked by apt. Installed in a cache folder outside any build tree, one per source
# version, so that a second run on the same machine builds nothing:
#   ${XDG_CACHE_HOME:-$HOME/.cache}/cambiolo/openssl-mingw64-<version>
# Prints that folder on its last line. Needs root (or sudo) for apt the first time.
#
# Debian's archive serves the source beside the packages; this machine's apt sources
# name only binary packages, so a deb-src entry that copies them (same addresses,
# suites, components and signing key) is added. No address is written here: they are
# taken from the machine's own entries.
set -euo pipefail

cache="${XDG_CACHE_HOME:-$HOME/.cache}/cambiolo"
entrada=/etc/apt/sources.list.d/cambiolo-fuentes.sources
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

# The deb-src twin of every "deb" entry of the machine's deb822 sources.
fuentes_deb822() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && [ "$f" != "$entrada" ] || continue
    awk '
      function volcar() {
        if (esDeb && uris != "" && suites != "") {
          print "Types: deb-src"; print "URIs: " uris; print "Suites: " suites
          if (comps != "") print "Components: " comps
          if (firma != "") print "Signed-By: " firma
          print ""
        }
        esDeb = 0; uris = suites = comps = firma = ""; habilitada = 1
      }
      BEGIN { volcar() }
      /^[ \t]*$/ { volcar(); next }
      /^#/ { next }
      tolower($1) == "types:" { for (i = 2; i <= NF; i++) if ($i == "deb") esDeb = 1 }
      tolower($1) == "uris:" { $1 = ""; uris = substr($0, 2) }
      tolower($1) == "suites:" { $1 = ""; suites = substr($0, 2) }
      tolower($1) == "components:" { $1 = ""; comps = substr($0, 2) }
      tolower($1) == "signed-by:" { $1 = ""; firma = substr($0, 2) }
      tolower($1) == "enabled:" && tolower($2) == "no" { esDeb = 0 }
      END { volcar() }
    ' "$f"
  done
}

# The same for one-line entries: "deb [options] uri suite components..." becomes the
# same line with deb-src.
fuentes_una_linea() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] && [ "$f" != "${entrada%.sources}.list" ] || continue
    sed -n 's/^[ \t]*deb[ \t]\+/deb-src /p' "$f"
  done
}

# The versions of the source package that apt's lists know, newest first (no network);
# none when the lists hold no source entry yet.
versiones_fuente() {
  apt-cache showsrc openssl 2>/dev/null | sed -n 's/^Version: //p' | sort -u -V -r || true
}

if [ -z "$(versiones_fuente)" ]; then
  deb822="$(fuentes_deb822)"
  una_linea="$(fuentes_una_linea)"
  if [ -z "$deb822$una_linea" ]; then
    echo "openssl_mingw.sh: no deb entry in the machine's apt sources to copy" >&2
    exit 1
  fi
  [ -z "$deb822" ] || echo "$deb822" | "${sudo_cmd[@]}" tee "$entrada" >/dev/null
  [ -z "$una_linea" ] || echo "$una_linea" | "${sudo_cmd[@]}" tee "${entrada%.sources}.list" >/dev/null
fi
# Lists as the archive has them now, source entries included.
"${sudo_cmd[@]}" apt-get update -qq
[ -n "$(versiones_fuente)" ] || { echo "openssl_mingw.sh: apt knows no openssl source package" >&2; exit 1; }

# apt-get source unpacks with dpkg-source (dpkg-dev); the build needs make and perl.
faltan=()
for p in dpkg-dev make perl gcc-mingw-w64-x86-64-posix; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || faltan+=("$p")
done
if ((${#faltan[@]})); then
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${faltan[@]}" >&2
fi

trabajo="$(mktemp -d "${TMPDIR:-/tmp}/cambiolo-openssl-XXXXXX")"
trap 'rm -rf "$trabajo"' EXIT
# The newest version already built, or else the newest one the archive still serves (a
# mirror may list a version whose files it no longer has, or not yet).
version=""
for v in $(versiones_fuente); do
  if [ -f "$cache/openssl-mingw64-$v/.completo" ]; then
    echo "$cache/openssl-mingw64-$v"
    exit 0
  fi
  # apt checks the .dsc's signature and every file's hash against the signed lists.
  if (cd "$trabajo" && apt-get source -qq "openssl=$v" >&2); then
    version="$v"
    break
  fi
  rm -rf "${trabajo:?}"/*
  echo "openssl_mingw.sh: the source of openssl $v cannot be fetched; trying an older one" >&2
done
[ -n "$version" ] || { echo "openssl_mingw.sh: no openssl source could be fetched" >&2; exit 1; }
destino="$cache/openssl-mingw64-$version"
inicio=$SECONDS
echo "openssl_mingw.sh: building OpenSSL $version for mingw-w64 (a few minutes)" >&2
registro="$trabajo/construccion.log"
if ! (
  cd "$trabajo"/openssl-*/
  # Only what the fetch needs: no shared libraries, tests, engines or loadable modules.
  # 3.0's Configure takes neither no-docs nor no-apps; build_libs builds neither.
  ./Configure mingw64 no-shared no-tests no-engine no-dso \
    --cross-compile-prefix=x86_64-w64-mingw32- \
    --prefix="$destino" --libdir=lib
  make -j"${CAMBIOLO_JOBS:-2}" build_libs
  rm -rf "$destino"
  make install_dev
) >"$registro" 2>&1; then
  tail -n 60 "$registro" >&2
  echo "openssl_mingw.sh: the build of OpenSSL $version failed" >&2
  exit 1
fi
touch "$destino/.completo"
echo "openssl_mingw.sh: OpenSSL $version for mingw-w64 built in $((SECONDS - inicio)) s;" \
  "work folder $(du -sh "$trabajo" | cut -f1), installed $(du -sh "$destino" | cut -f1)" >&2
echo "$destino"
