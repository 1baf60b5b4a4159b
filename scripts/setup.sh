#!/usr/bin/env bash
# Installs every Debian 12 package the project needs. Idempotent.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

PACKAGES=(
    build-essential g++ cmake ninja-build pkg-config ccache
    qt6-base-dev qt6-base-dev-tools qt6-translations-l10n qt6-serialport-dev libqt6serialport6
    qt6-httpserver-dev qt6-websockets-dev libarchive-dev
    libgl-dev libicu-dev zlib1g-dev libfreexl-dev libfreetype-dev
    fonts-wqy-zenhei fonts-wqy-microhei fonts-arphic-ukai fonts-arphic-uming fonts-dejavu-core
    xvfb xauth iproute2 util-linux iputils-ping
    xdotool imagemagick clang libclang-rt-14-dev
    desktop-file-utils appstream librsvg2-bin python3-markdown dpkg-dev file
)

missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
else
    echo "All packages are installed."
fi
