#!/usr/bin/env bash
# Installs, builds, registers the data source named by DriveType and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
bash tools/build.sh
prog="$PWD/build/prog"
dsn=$(sed -n 's/^[[:space:]]*[Dd][Rr][Ii][Vv][Ee][Tt][Yy][Pp][Ee][[:space:]]*=[[:space:]]*//p' "$prog/vosksys.ini" | head -n1 | tr -d '\r')
if [ -n "$dsn" ]; then
  # The SQLite ODBC driver registers itself as SQLite3; make sure of it, then define the user data source.
  odbcinst -q -d -n SQLite3 >/dev/null 2>&1 || printf '[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=libsqlite3odbc.so\nSetup=libsqlite3odbc.so\n' | odbcinst -i -d -r >/dev/null
  odbcinst -u -s -h -n "$dsn" >/dev/null 2>&1 || true
  printf '[%s]\nDriver=SQLite3\nDatabase=%s\nTimeout=2000\n' "$dsn" "$prog/db1.mdb" | odbcinst -i -s -h -r >/dev/null
fi
exec "$prog/cash"
