#!/usr/bin/env bash
# firma_win.sh <cambiolo.exe> <LEAME.txt> <wine> <work folder> <version> <cmake> <steps>
# <the steps' settings...>: the build's signing, with a self-signed code-signing
# certificate made for the run, a PKCS#12 file and its password in a file: the steps of
# the `instalador` and `portable` targets run with it sign the program, the installer and
# the uninstaller the installer writes, and `osslsigncode verify` accepts each against
# that certificate; the zip holds the signed program; the signed files still run under
# Wine. A file changed after signing and the unsigned program are refused, so that the
# verification is seen to check. Installs into a new Wine prefix of its own, on the
# display con_xvfb.sh gives it.
set -euo pipefail
programa=$1 leame=$2 wine=$3 base=$4 version=$5 cmake=$6 pasos=$7
shift 7
ajustes=("$@")
falla() { echo "FALLO: $*" >&2; exit 1; }
. "$(dirname "$0")/version_win.sh"
command -v osslsigncode >/dev/null || falla "osslsigncode is not installed"
[ -n "${DISPLAY:-}" ] || falla "no display: run through con_xvfb.sh"
rm -rf "$base"
mkdir -p "$base/salida"
# The key goes with the run, passed or failed.
trap 'rm -f "$base/firma.p12" "$base/contrasena.txt" "$base/clave.pem"' EXIT

# The certificate, its key and the password, none of them anyone's but this run's.
openssl rand -hex 16 >"$base/contrasena.txt"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Cambiolo firma de prueba" \
  -addext "keyUsage=critical,digitalSignature" -addext "extendedKeyUsage=codeSigning" \
  -keyout "$base/clave.pem" -out "$base/certificado.pem" 2>"$base/openssl.txt" ||
  falla "openssl req: $(cat "$base/openssl.txt")"
openssl pkcs12 -export -inkey "$base/clave.pem" -in "$base/certificado.pem" \
  -passout "file:$base/contrasena.txt" -out "$base/firma.p12" 2>"$base/openssl.txt" ||
  falla "openssl pkcs12: $(cat "$base/openssl.txt")"

firma=(-DOSSLSIGNCODE="$(command -v osslsigncode)" -DFIRMA_PKCS12="$base/firma.p12"
       -DFIRMA_CONTRASENA="$base/contrasena.txt")
paso() { # <step> <settings...>
  local p=$1
  shift
  "$cmake" "${ajustes[@]}" "${firma[@]}" -DPASO="$p" "$@" -P "$pasos" >"$base/paso-$p.txt" 2>&1 ||
    falla "step $p: $(cat "$base/paso-$p.txt")"
}
firmado=$base/salida/cambiolo.exe
instalador=$base/salida/Cambiolo-$version-instalador.exe
portable=$base/salida/Cambiolo-$version-portable.zip
paso programa -DPROGRAMA="$programa" -DDESTINO="$firmado"
paso instalador -DPROGRAMA="$firmado" -DDESTINO="$instalador"
paso portable -DPROGRAMA="$firmado" -DLEAME="$leame" -DDESTINO="$portable"
# The password reached osslsigncode as its file's name only.
grep -qF "$(cat "$base/contrasena.txt")" "$base"/paso-*.txt && falla "the password shows in a step's output"

verificar() { # <file>: osslsigncode's verdict, against the run's certificate
  osslsigncode verify -in "$1" -CAfile "$base/certificado.pem" >"$base/verificar.txt" 2>&1
}
firmado_bien() { # <file> <what>
  verificar "$1" || falla "$2 does not verify: $(cat "$base/verificar.txt")"
  grep -q 'Signature verification: ok' "$base/verificar.txt" || falla "$2: $(cat "$base/verificar.txt")"
  grep -q 'Cambiolo firma de prueba' "$base/verificar.txt" || falla "$2 signed by another: $(cat "$base/verificar.txt")"
  grep -qi 'sha256' "$base/verificar.txt" || falla "$2 not over SHA-256: $(cat "$base/verificar.txt")"
}
firmado_bien "$firmado" "the program"
firmado_bien "$instalador" "the installer"
python3 - "$portable" "$firmado" <<'EOF' || falla "the zip does not hold the signed program"
import sys, zipfile
assert zipfile.ZipFile(sys.argv[1]).read('Cambiolo/cambiolo.exe') == open(sys.argv[2], 'rb').read()
EOF

# The verification checks: a byte changed in the signed program's code, and the program
# as the compiler left it, are refused.
cp "$firmado" "$base/alterado.exe"
printf '\x90' | dd of="$base/alterado.exe" bs=1 seek=4096 conv=notrunc status=none
verificar "$base/alterado.exe" && falla "a changed program verified: $(cat "$base/verificar.txt")"
verificar "$programa" && falla "the unsigned program verified: $(cat "$base/verificar.txt")"

# Signed, they still run: the program answers, the installer installs, and the
# uninstaller it wrote is signed as well.
export WINEPREFIX=$base/wine
"$wine" wineboot --init >"$base/wineboot.txt" 2>&1
responde_version "$firmado" "$base/version.txt" "the signed program"
timeout 120 "$wine" "$instalador" /S || falla "the signed installer failed"
desinstalador="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/Programs/Cambiolo/desinstalar.exe"
[ -f "$desinstalador" ] || falla "no uninstaller installed"
firmado_bien "$desinstalador" "the uninstaller"
cmp -s "${desinstalador%/*}/cambiolo.exe" "$firmado" || falla "the installed program is not the signed one"
echo "ok"
