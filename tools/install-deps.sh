#!/usr/bin/env bash
# Installs every Debian 12 package the project builds, runs and tests with (run as root).
set -euo pipefail
pkgs=(build-essential cmake ninja-build pkg-config git
      qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libqt6sql6-odbc libqt6sql6-sqlite libgl-dev
      unixodbc unixodbc-dev odbcinst libsqliteodbc libsqlite3-dev
      libsodium-dev libxlsxwriter-dev libzip-dev
      fonts-noto-cjk fonts-arphic-uming fonts-arphic-ukai
      xvfb xauth poppler-utils cups printer-driver-cups-pdf
      libreoffice-calc-nogui libreoffice-writer-nogui)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
