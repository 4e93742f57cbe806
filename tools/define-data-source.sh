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
[ -r "$ini" ] || { echo "$ini cannot be read" >&2; exit 1; }

# The settings file may be written in Big5 (code page 950), as older ones are. A stray byte (a comment
# typed in another code page) leaves the rest readable, as the program reads it: the file is in the code
# page more of its lines are text in, and a line that is not is read without its bad bytes.
valid() {  # pure ASCII is text of both
  local LC_ALL=C
  [[ $2 != *[$'\x80'-$'\xff']* ]] || printf '%s' "$2" | iconv -f "$1" -t UTF-8 >/dev/null 2>&1
}
settings() {
  if [ "$(LC_ALL=C tr -d '\011\012\014\015\032\040-\377' <"$ini" | wc -c)" -ne 0 ]; then
    echo "$ini is neither UTF-8 nor Big5 text" >&2; return 1
  fi
  if iconv -f UTF-8 -t UTF-8 "$ini" >/dev/null 2>&1; then cat "$ini"; return; fi
  if iconv -f CP950 -t UTF-8 "$ini" >/dev/null 2>&1; then iconv -f CP950 -t UTF-8 "$ini"; return; fi
  local line utf8=0 big5=0 code=UTF-8 stray=0 text=0
  while IFS= read -r line || [ -n "$line" ]; do
    if valid UTF-8 "$line"; then utf8=$((utf8 + 1)); fi
    if valid CP950 "$line"; then big5=$((big5 + 1)); fi
  done <"$ini"
  [ "$big5" -le "$utf8" ] || code=CP950
  while IFS= read -r line || [ -n "$line" ]; do
    if ! valid "$code" "$line"; then stray=$((stray + 1))
    elif [ -n "${line//[[:space:]]/}" ]; then text=$((text + 1)); fi
  done <"$ini"
  if [ "$stray" -gt "$text" ]; then echo "$ini is neither UTF-8 nor Big5 text" >&2; return 1; fi
  while IFS= read -r line || [ -n "$line" ]; do
    if valid "$code" "$line"; then printf '%s\n' "$line" | iconv -f "$code" -t UTF-8
    else printf '%s\n' "$line" | iconv -c -f "$code" -t UTF-8 2>/dev/null || true; fi
  done <"$ini"
}
text=$(settings)
key() {  # the first value of a key, any section, names compared without regard to case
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

# The program's lock on this odbc.ini (the same file, found as the program finds it), so that a program
# or another clone's start writing meanwhile loses nothing.
runtime=${XDG_RUNTIME_DIR:-}
if [ -z "$runtime" ]; then
  tmp=${TMPDIR:-/tmp}
  runtime="${tmp%/}/cash-runtime-$(id -u)"
  mkdir -m 700 "$runtime" 2>/dev/null || true
  if [ -L "$runtime" ] || [ ! -O "$runtime" ] || [ "$(stat -c %a "$runtime")" != 700 ]; then
    runtime=${XDG_CACHE_HOME:-$HOME/.cache}
    mkdir -p "$runtime"
  fi
fi
hash=$(printf 'odbc.ini %s' "$target" | sha256sum | cut -c1-32)
lock="$runtime/cash-instance-$hash.lock"
# Without a lock to be had the rename alone still keeps the file whole, as in the program.
if (umask 077 && : <>"$lock") 2>/dev/null; then
  exec 9<>"$lock"
  flock -w 10 9 || { echo "$target: another program keeps writing it" >&2; exit 1; }
fi

[ -e "$target" ] || : >"$target"
# A copy of ours that a kill left (the program removes only its own).
rm -f -- "$target".define-??????

# The file as the installer library reads it: before the first section only blank and comment lines,
# and that section's header at the start of its line; after it any line whose first non-blank character
# is '[' starts a section. mode=get prints the data source's Database; mode=put prints the file with
# the section replaced (or added) by the one in $section, keeping the comments between its last key and
# the next header, which are the user's notes on what follows.
odbc() {
  local ends=1
  [ ! -s "$target" ] || [ -z "$(tail -c1 "$target")" ] || ends=0
  DSN=$dsn SECTION=${2:-} LC_ALL=C awk -v mode="$1" -v ends="$ends" -v lines="$(wc -l <"$target")" '
    BEGIN { name = ENVIRON["DSN"]; section = ENVIRON["SECTION"] }
    function out(s, last) { if (mode == "put") printf "%s%s", s, (last && !ends) ? "" : "\n" }
    function flush() { if (notes != "") { printf "%s", notes; notes = "" } }
    { line = $0; sub(/\r$/, "", line); t = line; sub(/^[ \t]+/, "", t); c = substr(t, 1, 1)
      blank = t == ""; comment = c == ";" || c == "#"
      if (NR == 1) nl = $0 ~ /\r$/ ? "\r\n" : "\n"
      last = NR > lines
      if (!started && !blank && !comment) {
        if (substr(line, 1, 1) != "[") { bad = NR; exit }
        started = 1
      }
      if (started && c == "[") {
        n = substr(t, 2); i = index(n, "]"); if (i) n = substr(n, 1, i - 1); gsub(/^[ \t]+|[ \t]+$/, "", n)
        if (inside) { inside = 0; flush() }
        if (!done && tolower(n) == tolower(name)) {
          inside = done = 1; notes = ""
          if (mode == "put") { s = section; gsub(/\n/, nl, s); printf "[%s]%s%s%s%s", n, nl, s, nl, nl }
          next
        }
      } else if (inside) {
        if (mode == "get" && !comment && index(t, "=") > 1) {
          k = substr(t, 1, index(t, "=") - 1); sub(/[ \t]+$/, "", k)
          if (tolower(k) == "database" && value == "") { value = substr(t, index(t, "=") + 1); gsub(/^[ \t]+|[ \t]+$/, "", value) }
        }
        if (comment) notes = notes $0 ((last && !ends) ? "" : "\n")
        else if (!blank) notes = ""
        else if (notes != "") notes = notes $0 ((last && !ends) ? "" : "\n")
        next
      }
      out($0, last); trail = blank }
    END {
      if (bad) { print "line " bad " of the file comes before its first section: unixODBC reads no data source of it" > "/dev/stderr"; exit 3 }
      if (mode == "get") { print value; exit }
      flush()
      if (!done) {
        if (nl == "") nl = "\n"
        s = section; gsub(/\n/, nl, s)
        if (NR > 0 && !ends) printf "%s", nl
        if (NR > 0 && !trail) printf "%s", nl
        printf "[%s]%s%s%s%s", name, nl, s, nl, nl
      }
    }' "$target"
}
have=$(odbc get) || { echo "$target: cannot define $dsn" >&2; exit 1; }
if [ -n "$have" ] && [ "$(realpath -m "$have")" = "$want" ]; then
  exit 0
fi
# The file's mode may keep us from writing it: the rename would replace it all the same.
[ -w "$target" ] || { echo "$target: the file may not be written" >&2; exit 1; }
# Written whole beside it and renamed over it; every other line keeps its bytes.
tmp=$(mktemp "$target.define-XXXXXX")
trap 'rm -f "$tmp"' EXIT
chmod --reference="$target" "$tmp"
odbc put "$(printf 'Driver=SQLite3\nDatabase=%s\nTimeout=2000\n' "$want")" >"$tmp"
sync "$tmp"
mv -f "$tmp" "$target"
trap - EXIT
