# Sourced by the installer's and the signing's tests, with `wine` and `version` set.
# responde_version <cambiolo.exe> <output file> <what>: the program, run under Wine,
# answers --version with its version and exit code 0.
responde_version() {
  local codigo
  set +e
  "$wine" "$1" --version >"$2" 2>&1
  codigo=$?
  set -e
  [ "$codigo" -eq 0 ] && [ "$(tr -d '\r' <"$2")" = "cambiolo $version" ] ||
    falla "$3 --version gave $codigo: $(cat "$2")"
}
