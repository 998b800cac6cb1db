#!/usr/bin/env bash
# Builds the Windows program and packs build/windows/qtm614-windows.zip: qtm614.exe, a settings
# file for the simulated network on port 1 beside it, and a short readme, with Windows line ends.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset windows >/dev/null
cmake --build --preset windows --target qtm614

staging=build/windows/package/qtm614
rm -rf build/windows/package
mkdir -p "$staging"
cp build/windows/app/qtm614.exe "$staging/"
# Without the debugging information the tree's build keeps.
i686-w64-mingw32-strip "$staging/qtm614.exe"
sed 's/\r$//; s/$/\r/' scripts/simulated_network_settings.ini >"$staging/QTM614ini.txt"
sed 's/\r$//; s/$/\r/' scripts/windows-readme.txt >"$staging/README.txt"
rm -f build/windows/qtm614-windows.zip
(cd build/windows/package && zip -q -r ../qtm614-windows.zip qtm614)
echo "build/windows/qtm614-windows.zip:"
unzip -l build/windows/qtm614-windows.zip
