#!/usr/bin/env bash
# Builds the normal tree and packs the Debian package with CPack's DEB generator:
# build/default/qtm614_<version>-1_<architecture>.deb. Install it with
#   sudo apt install ./build/default/qtm614_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset default >/dev/null
cmake --build --preset default
if [ ! -e build/default/CPackConfig.cmake ]; then
  echo "error: the tree has no package configuration: scdoc, librsvg2-bin (rsvg-convert) and" >&2
  echo "gzip are needed (scripts/install-deps.sh --packaging installs them); then run this again" >&2
  exit 1
fi
rm -f build/default/qtm614_*.deb
(cd build/default && cpack -G DEB)
ls -l build/default/qtm614_*.deb
