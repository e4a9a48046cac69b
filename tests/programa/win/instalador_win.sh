#!/usr/bin/env bash
# instalador_win.sh <installer> <zip> <shipped cambiolo.exe> <wine> <work folder> <version>
# <AppUserModelID>: the Windows installer, its uninstaller and the portable zip under Wine,
# in a new Wine prefix of their own, on the display con_xvfb.sh gives it:
# - a silent install: the program and the uninstaller, the Start-menu shortcut, the entry
#   of the list of installed programs;
# - the installer's step that puts the AppUserModelID on a property store;
# - the installed program, started from its installed path, records the local server's
#   prices;
# - an install over it while it runs closes it with its closing steps, waits for it and
#   keeps the journal, the prices and the settings;
# - a silent uninstall (the entry's QuietUninstallString) while it runs leaves no program
#   file, shortcut or entry, takes the Run value when it starts this copy and leaves one
#   that starts another, and keeps the journal and the settings;
# - the zip's files, its text, and its program run from where the zip was opened;
# - the interactive installer and uninstaller driven by the keyboard, each page
#   photographed into the work folder, the program started from the last page and
#   closed by the next install, the data left by a removal with its box unticked.
set -euo pipefail
instalador=$1 portable=$2 enviado=$3 wine=$4 base=$5 version=$6 id_aplicacion=$7
aqui=$(cd "$(dirname "$0")" && pwd)
wineserver=$(dirname "$wine")/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)

# A new prefix every run: what a first install meets.
rm -rf "$base"
mkdir -p "$base"
export WINEPREFIX=$base/wine
"$wine" wineboot --init >"$base/wineboot.txt" 2>&1
trabajo=$base/trabajo
. "$aqui/comun_win.sh"
. "$aqui/version_win.sh"
capturas=$base/capturas
mkdir -p "$capturas"

usuario=$(id -un)
local_app="$WINEPREFIX/drive_c/users/$usuario/AppData/Local"
carpeta="$local_app/Programs/Cambiolo"
carpeta_w=$(winepath_w "$carpeta")
programa="$carpeta_w\\cambiolo.exe"
menu="$WINEPREFIX/drive_c/users/$usuario/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
clave='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Cambiolo'
run='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
aprobados='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved\Run'

# The value of a registry value, or nothing (reg query's last column, without the CR).
valor() {
  "$wine" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
    awk -v n="$2" '$1 == n { sub(/^ +/, ""); sub(/^[^ ]+ +[^ ]+ +/, ""); print; exit }' || true
}
hay_clave() { "$wine" reg query "$1" >/dev/null 2>&1; }
# Waits for every Wine process of the prefix to end: the uninstaller goes on in a copy of
# itself that it starts from the temporary folder, and its first process ends at once.
esperar_wine() { timeout 120 "$wineserver" -w || falla "Wine processes still running after 120 s"; }
instalar() {
  set +e
  timeout 120 "$wine" "$instalador" "$@" >"$trabajo/instalar.txt" 2>&1
  local codigo=$?
  set -e
  [ "$codigo" -eq 0 ] || falla "the installer $* gave $codigo: $(cat "$trabajo/instalar.txt")"
}
desinstalar_en_silencio() {
  local orden
  orden=$(valor "$clave" QuietUninstallString)
  [ -n "$orden" ] || falla "no QuietUninstallString"
  # As Windows runs it: the quoted program, then its switch.
  local exe=${orden#\"}
  exe=${exe%%\"*}
  [ "$orden" = "\"$exe\" /S" ] || falla "QuietUninstallString: $orden"
  "$wine" "$exe" /S >"$trabajo/desinstalar.txt" 2>&1 || falla "the uninstaller: $(cat "$trabajo/desinstalar.txt")"
  esperar_wine
}
sin_instalacion() { # what a removal must leave: $1 says after what
  [ ! -e "$carpeta" ] || falla "after $1 the program's folder holds: $(ls -A "$carpeta")"
  [ ! -e "$menu/Cambiolo.lnk" ] || falla "after $1 the shortcut is still there"
  ! hay_clave "$clave" || falla "after $1 the uninstall entry is still there"
}

# ---- The step that puts the AppUserModelID on the shortcut ----
command -v makensis >/dev/null || falla "makensis is not installed"
makensis -V2 -WX -INPUTCHARSET UTF8 "-DRECURSOS=$aqui/../../../recursos/windows" "-DID=$id_aplicacion" \
  "-DSALIDA=$trabajo/id_aplicacion.exe" "$aqui/id_aplicacion.nsi" >"$trabajo/makensis.txt" 2>&1 ||
  falla "makensis: $(cat "$trabajo/makensis.txt")"
"$wine" "$trabajo/id_aplicacion.exe" || falla "the property store's installer failed"
resultado=$(tr -d '\r' <"$trabajo/resultado.txt")
esperado=$(printf 'almacen=0\nfijar=0\nleer=0\ntipo=31\nid=%s' "$id_aplicacion")
[ "$resultado" = "$esperado" ] || falla "the AppUserModelID step gave: $resultado"

# ---- A silent install into the new prefix ----
[ ! -e "$carpeta" ] || falla "the new prefix has a program folder"
instalar /S
[ "$(ls -A "$carpeta" | sort | tr '\n' ' ')" = "cambiolo.exe desinstalar.exe " ] ||
  falla "installed: $(ls -A "$carpeta")"
cmp -s "$carpeta/cambiolo.exe" "$enviado" || falla "the installed program is not the one built"

# The shortcut, read from its own format.
[ -f "$menu/Cambiolo.lnk" ] || falla "no Start-menu shortcut \"Cambiolo\": $(ls "$menu")"
acceso=$(python3 "$aqui/leer_acceso.py" "$menu/Cambiolo.lnk")
python3 -c '
import json, sys
a, programa, carpeta = json.loads(sys.argv[1]), sys.argv[2], sys.argv[3]
esperado = {"destino": programa, "carpeta": carpeta, "icono": programa, "indice_icono": 0,
            "descripcion": "Cotización del dólar: compra y venta"}
malos = {k: a.get(k) for k, v in esperado.items() if a.get(k) != v}
assert not malos, (malos, a)
assert "argumentos" not in a or a["argumentos"] == "", a' "$acceso" "$programa" "$carpeta_w" ||
  falla "shortcut: $acceso"

# The entry of the list of installed programs.
tamano_kib=$(( ($(stat -c %s "$carpeta/cambiolo.exe") + $(stat -c %s "$carpeta/desinstalar.exe") + 1023) / 1024 ))
declare -A entrada=(
  [DisplayName]=Cambiolo [DisplayVersion]=$version [Publisher]=korvex
  [DisplayIcon]="$programa,0" [InstallLocation]=$carpeta_w
  [UninstallString]="\"$carpeta_w\\desinstalar.exe\""
  [QuietUninstallString]="\"$carpeta_w\\desinstalar.exe\" /S"
  [NoModify]=0x1 [NoRepair]=0x1
)
for nombre in "${!entrada[@]}"; do
  [ "$(valor "$clave" "$nombre")" = "${entrada[$nombre]}" ] ||
    falla "$nombre is \"$(valor "$clave" "$nombre")\", not \"${entrada[$nombre]}\""
done
estimado=$(($(valor "$clave" EstimatedSize)))
((estimado >= tamano_kib - 4 && estimado <= tamano_kib + 4)) ||
  falla "EstimatedSize $estimado KiB for $tamano_kib KiB of files"

# ---- The installed program, from its installed path ----
printf '14/03 10:25 COMPRA 1010 -> 1020\r\n14/03 10:25 VENTA 1050 -> 1060\r\n' >"$datos/memo.txt"
printf '[CONFIG]\r\nCOMPRA=1020\r\nVENTA=1060\r\n' >"$datos/Cambiolo.ini"
IniciarServidor 1030 1080
arrancar 1
esperar_linea 30 ' VENTA 1060 -> 1080'
grep -qa ' COMPRA 1020 -> 1030'$'\r''$' "$datos/memo.txt" || falla "no buying line: $(cat "$datos/memo.txt")"

# ---- An install over it while it runs ----
"$wine" reg add 'HKCU\Software\korvex\Cambiolo' /v MinutosRefresco /t REG_DWORD /d 5 /f >/dev/null 2>&1
cp "$datos/memo.txt" "$trabajo/memo.antes"
cp "$datos/Cambiolo.ini" "$trabajo/ini.antes"
! hay_clave 'HKCU\Software\korvex\Cambiolo\Main' || falla "a window place stored before any close"
instalar /S
# The installer returned only once the program had ended, after its closing steps.
kill -0 "$pid" 2>/dev/null && falla "the program still runs after the install over it"
esperar_fin "$pid"
hay_clave 'HKCU\Software\korvex\Cambiolo\Main' || falla "no window place: the program's closing steps did not run"
cmp -s "$datos/memo.txt" "$trabajo/memo.antes" || falla "the journal changed: $(cat "$datos/memo.txt")"
cmp -s "$datos/Cambiolo.ini" "$trabajo/ini.antes" || falla "Cambiolo.ini changed"
[ "$(valor 'HKCU\Software\korvex\Cambiolo' MinutosRefresco)" = 0x5 ] || falla "the settings were lost"
cmp -s "$carpeta/cambiolo.exe" "$enviado" || falla "the program reinstalled is not the one built"
[ "$(valor "$clave" DisplayVersion)" = "$version" ] || falla "the entry after the install over it"

# ---- A silent removal while it runs; the Run value of another copy stays ----
arrancar 2
"$wine" reg add "$run" /v cambiolo /t REG_SZ /d '"C:\Portable\Cambiolo\cambiolo.exe"' /f >/dev/null 2>&1
desinstalar_en_silencio
kill -0 "$pid" 2>/dev/null && falla "the program still runs after its removal"
esperar_fin "$pid"
sin_instalacion "a silent removal"
[ "$(valor "$run" cambiolo)" = '"C:\Portable\Cambiolo\cambiolo.exe"' ] ||
  falla "the Run value of another copy was taken: \"$(valor "$run" cambiolo)\""
cmp -s "$datos/memo.txt" "$trabajo/memo.antes" || falla "the removal changed the journal"
cmp -s "$datos/Cambiolo.ini" "$trabajo/ini.antes" || falla "the removal changed Cambiolo.ini"
[ "$(valor 'HKCU\Software\korvex\Cambiolo' MinutosRefresco)" = 0x5 ] || falla "the removal took the settings"

# ---- The Run value that starts this copy goes, and Explorer's record of it ----
instalar /S
# As the preferences write it (plataforma/win/inicio_sesion_win.cpp): the quoted path.
"$wine" reg add "$run" /v cambiolo /t REG_SZ /d "\"$programa\"" /f >/dev/null 2>&1
"$wine" reg add "$aprobados" /v cambiolo /t REG_BINARY /d 030000000000000000000000 /f >/dev/null 2>&1
desinstalar_en_silencio
sin_instalacion "the second silent removal"
[ -z "$(valor "$run" cambiolo)" ] || falla "the Run value stayed: $(valor "$run" cambiolo)"
[ -z "$(valor "$aprobados" cambiolo)" ] || falla "the StartupApproved record stayed"
[ -f "$datos/memo.txt" ] && hay_clave 'HKCU\Software\korvex\Cambiolo' || falla "the data went"

# ---- The portable zip ----
python3 - "$portable" "$enviado" "$version" "$trabajo/portable" <<'EOF' || falla "the portable zip"
import sys, zipfile
zip_, enviado, version, destino = sys.argv[1:]
z = zipfile.ZipFile(zip_)
nombres = sorted(n for n in z.namelist() if not n.endswith('/'))
assert nombres == ['Cambiolo/LEAME.txt', 'Cambiolo/cambiolo.exe'], nombres
assert z.read('Cambiolo/cambiolo.exe') == open(enviado, 'rb').read(), 'not the program built'
leame = z.read('Cambiolo/LEAME.txt')
# For Notepad on every Windows the program runs on: UTF-8 with its mark, CR LF.
assert leame.startswith(b'\xef\xbb\xbf'), 'no UTF-8 mark'
assert leame.count(b'\n') == leame.count(b'\r\n') > 10, 'line ends'
texto = leame[3:].decode('utf-8')
for pieza in ('Cambiolo ' + version, '%LOCALAPPDATA%\\korvex', 'memo.txt',
              'HKEY_CURRENT_USER\\Software\\korvex\\Cambiolo', '"Preferencias…"',
              '"Página de la cotización:"', 'CAMBIOLO_URL'):
    assert pieza in texto, pieza
z.extractall(destino)
EOF
responde_version "$trabajo/portable/Cambiolo/cambiolo.exe" "$trabajo/version.txt" "the zip's program"

# ---- The interactive installer and uninstaller, page by page ----
# Wine writes captions in the locale's character set: found by a pattern. Not by
# --onlyvisible: under openbox a Wine window shown again after a box of its own is not
# always counted as visible. NSIS adds a space to its caption once the files are in.
patron_inst='^Instalaci.n de Cambiolo *$'
patron_desinst='^Desinstalaci.n de Cambiolo *$'
paso=0
foto() { # photographs window $1 with its frame as <n>-$2.png, after a moment to paint
  sleep 1.5
  paso=$((paso + 1))
  local marco izquierda derecha arriba abajo
  marco=$(xprop -id "$1" _NET_FRAME_EXTENTS | grep -o '[0-9, ]*$' | tr -d ' ')
  IFS=, read -r izquierda derecha arriba abajo <<<"${marco:-0,0,0,0}"
  geometria "$1"
  import -window root "$trabajo/pantalla.png"
  convert "$trabajo/pantalla.png" -crop "$((WIDTH + izquierda + derecha))x$((HEIGHT + arriba + abajo))+$((X - izquierda))+$((Y - arriba))" \
    +repage "$capturas/$(printf %02d $paso)-$2.png"
}
ventana_de() { # the newest window whose caption matches $1 (waits for it)
  timeout 60 env LC_ALL=C.UTF-8 xdotool search --sync --name "$1" | tail -1 || {
    import -window root "$capturas/sin-ventana.png"
    falla "no window captioned like $1 (the screen: $capturas/sin-ventana.png)"
  }
}
tecla() { xdo windowactivate --sync "$1" key --clearmodifiers "$2"; }
esperar_sin_ventana() { # waits for no visible window matching $1
  for _ in $(seq 300); do
    xdo search --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  falla "a window captioned like $1 stayed"
}
distinta() { # the last two photographs differ: the key moved to another page
  local a b
  a=$(ls "$capturas"/*.png | tail -2 | head -1) b=$(ls "$capturas"/*.png | tail -1)
  [ "$(compare -metric AE "$a" "$b" null: 2>&1 || true)" != 0 ] || falla "$b shows the same as $a"
}

"$wine" "$instalador" >"$trabajo/instalar-interactivo.txt" 2>&1 &
inst=$!
pids+=("$inst")
v=$(ventana_de "$patron_inst")
foto "$v" instalador-bienvenida
tecla "$v" Return
foto "$v" instalador-carpeta
distinta
tecla "$v" Return
sleep 2  # the files, then the last page by itself
foto "$v" instalador-fin
distinta
# "Terminar" with "Ejecutar Cambiolo" ticked, as it comes: the program starts.
tecla "$v" Return
wait "$inst" || falla "the interactive installer gave $?"
ventana=$(timeout 90 env LC_ALL=C.UTF-8 xdotool search --sync --name "$patron" | head -1) ||
  falla "the last page did not start the program"
[ -f "$carpeta/cambiolo.exe" ] || falla "the interactive install installed nothing"

# Again over it: the program runs, and the installer asks to close it.
"$wine" "$instalador" >"$trabajo/instalar-interactivo2.txt" 2>&1 &
inst=$!
pids+=("$inst")
v=$(ventana_de "$patron_inst")
tecla "$v" Return
sleep 1
tecla "$v" Return
caja=""
for _ in $(seq 100); do
  caja=$(xdo search --name "$patron_inst" 2>/dev/null | grep -vx "$v" | head -1 || true)
  [ -n "$caja" ] && break
  sleep 0.1
done
[ -n "$caja" ] || falla "no box asking to close the program"
foto "$caja" instalador-cerrar-programa
tecla "$caja" Return
esperar_sin_ventana "$patron"
sleep 2  # the files, then the last page by itself
v=$(ventana_de "$patron_inst")
foto "$v" instalador-fin-de-nuevo
# This time the program is left closed: "&Ejecutar Cambiolo" unticked by its access key.
tecla "$v" alt+e
foto "$v" instalador-fin-sin-ejecutar
distinta
tecla "$v" Return
wait "$inst" || falla "the second interactive installer gave $?"
sleep 2
xdo search --name "$patron" >/dev/null 2>&1 && falla "the program started though unticked"

# The uninstaller from the entry's UninstallString: its pages, the data box unticked.
orden=$(valor "$clave" UninstallString)
exe=${orden#\"}
exe=${exe%\"}
"$wine" "$exe" >"$trabajo/desinstalar-interactivo.txt" 2>&1 &
v=$(ventana_de "$patron_desinst")
foto "$v" desinstalador-confirmar
tecla "$v" Return
foto "$v" desinstalador-componentes
distinta
tecla "$v" Return
foto "$v" desinstalador-hecho
distinta
tecla "$v" Return
esperar_wine
sin_instalacion "the interactive removal"
cmp -s "$datos/memo.txt" "$trabajo/memo.antes" || falla "the interactive removal changed the journal"
[ "$(valor 'HKCU\Software\korvex\Cambiolo' MinutosRefresco)" = 0x5 ] ||
  falla "the interactive removal took the settings"
echo "ok: $capturas"
