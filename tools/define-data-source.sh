#!/usr/bin/env bash
# Registers the SQLite ODBC driver and defines the user data source named by DriveType in the program
# folder's vosksys.ini on this program's database: the db1.mdb of the data folder chosen in the program
# (odbc_name), else of the program folder. A definition already there is kept when it names that file,
# so that a data folder chosen in the program outlives the next start; one that names another folder's
# database (a second clone, a moved checkout) is defined again.
set -euo pipefail
shopt -s inherit_errexit
prog=$(realpath -m "$1")
ini="$prog/vosksys.ini"
[ -f "$ini" ] || exit 0

# The settings file may be written in Big5 (code page 950), as older ones are.
settings() {
  if iconv -f UTF-8 -t UTF-8 "$ini" >/dev/null 2>&1; then cat "$ini"
  elif ! iconv -f CP950 -t UTF-8 "$ini" 2>/dev/null; then echo "$ini is neither UTF-8 nor Big5 text" >&2; return 1
  fi
}
key() {  # the first value of a key, any section, names compared without regard to case
  local text
  text=$(settings)
  printf '%s\n' "$text" | tr -d '\r' | awk -v k="$1" '
    { line = $0; sub(/^[ \t]+/, "", line); eq = index(line, "=") }
    eq > 1 { name = substr(line, 1, eq - 1); sub(/[ \t]+$/, "", name)
             if (tolower(name) == tolower(k)) { v = substr(line, eq + 1); gsub(/^[ \t]+|[ \t]+$/, "", v)
                                                 if (v ~ /^".*"$/ && length(v) >= 2) v = substr(v, 2, length(v) - 2)
                                                 print v; exit } }'
}
dsn=$(key DriveType)
[ -n "$dsn" ] || exit 0
data=$(key odbc_name)
[ -n "$data" ] || data=$prog
want=$(realpath -m "$data/db1.mdb")

# The SQLite ODBC driver registers itself as SQLite3; make sure of it.
odbcinst -q -d -n SQLite3 >/dev/null 2>&1 || printf '[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=libsqlite3odbc.so\nSetup=libsqlite3odbc.so\n' | odbcinst -i -d -r >/dev/null

# The user's odbc.ini as unixODBC finds it; a link stays a link.
target=${ODBCINI:-$(getent passwd "$(id -u)" | cut -d: -f6)/.odbc.ini}
target=$(realpath -m "$target")
[ -e "$target" ] || : >"$target"
section() {  # prints the file without the first section named $dsn (keep=1) or that section alone (keep=0)
  awk -v name="$dsn" -v keep="$1" '
    /^[ \t]*\[/ { s = $0; sub(/^[ \t]*\[/, "", s); sub(/\].*/, "", s); gsub(/^[ \t]+|[ \t]+$/, "", s)
                  inside = !done && tolower(s) == tolower(name); if (inside) done = 1 }
    (keep == 1) != inside { print }' "$target"
}
have=$(section 0 | tr -d '\r' | awk -F= 'tolower($1) ~ /^[ \t]*database[ \t]*$/ { v = substr($0, index($0, "=") + 1); gsub(/^[ \t]+|[ \t]+$/, "", v); print v; exit }')
if [ -n "$have" ] && [ "$(realpath -m "$have")" = "$want" ]; then
  exit 0
fi
# Written whole beside it and renamed over it; every other line keeps its bytes.
tmp=$(mktemp "$target.cash-XXXXXX")
trap 'rm -f "$tmp"' EXIT
chmod --reference="$target" "$tmp"
{
  section 1 | awk '{ lines[NR] = $0 } END { n = NR; while (n > 0 && lines[n] ~ /^[ \t\r]*$/) n--; for (i = 1; i <= n; i++) print lines[i]; if (n > 0) print "" }'
  printf '[%s]\nDriver=SQLite3\nDatabase=%s\nTimeout=2000\n' "$dsn" "$want"
} >"$tmp"
sync "$tmp"
mv -f "$tmp" "$target"
trap - EXIT
