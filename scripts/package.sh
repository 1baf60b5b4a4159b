#!/usr/bin/env bash
# Installs what is needed, builds, and makes the Debian package
# ($BUILD_DIR, default build/signstudio_<version>_<arch>.deb).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
(cd "$BUILD_DIR" && cpack -G DEB)
ls -1 "$BUILD_DIR"/signstudio_*.deb
