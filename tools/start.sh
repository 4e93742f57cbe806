#!/usr/bin/env bash
# Installs, builds, registers the data source named by DriveType (when it is not defined yet) and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
bash tools/build.sh
prog="$PWD/build/prog"
bash tools/define-data-source.sh "$prog"
exec "$prog/cash"
