#!/usr/bin/env bash
# Registers the SQLite ODBC driver and defines the user data source named by DriveType in the program
# folder's vosksys.ini on that folder's db1.mdb. A data source already defined is left alone, so that a
# data folder chosen in the program outlives the next start.
set -euo pipefail
prog=$1
dsn=$(sed -n 's/^[[:space:]]*[Dd][Rr][Ii][Vv][Ee][Tt][Yy][Pp][Ee][[:space:]]*=[[:space:]]*//p' "$prog/vosksys.ini" | head -n1 | tr -d '\r')
[ -n "$dsn" ] || exit 0
# The SQLite ODBC driver registers itself as SQLite3; make sure of it.
odbcinst -q -d -n SQLite3 >/dev/null 2>&1 || printf '[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=libsqlite3odbc.so\nSetup=libsqlite3odbc.so\n' | odbcinst -i -d -r >/dev/null
if ! odbcinst -q -s -h -n "$dsn" >/dev/null 2>&1; then
  printf '[%s]\nDriver=SQLite3\nDatabase=%s\nTimeout=2000\n' "$dsn" "$prog/db1.mdb" | odbcinst -i -s -h -r >/dev/null
fi
