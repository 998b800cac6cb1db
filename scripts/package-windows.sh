#!/usr/bin/env bash
# Builds the Windows programs and packs them, stripped, with Windows line ends in the text files:
# - build/windows/qtm614-windows.zip: qtm614.exe, qtm614-scan.exe, qtm614-log.exe, LICENSE.txt,
#   README.txt and a settings file for simulated network 1 beside them;
# - build/windows/qtm614-setup.exe: the installer (NSIS), for the current user or all users.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset windows >/dev/null
programs=(qtm614 qtm614-scan qtm614-log)
cmake --build --preset windows --target "${programs[@]}"

crlf() { sed 's/\r$//; s/$/\r/' "$1" >"$2"; }

rm -rf build/windows/package
staging=build/windows/package/qtm614
mkdir -p "$staging"
for program in "${programs[@]}"; do
  built=$(find build/windows/app build/windows/tools -name "$program.exe" -type f | head -1)
  cp "$built" "$staging/"
  # Without the debugging information the tree's build keeps.
  i686-w64-mingw32-strip "$staging/$program.exe"
done
crlf LICENSE "$staging/LICENSE.txt"
crlf packaging/windows/README.txt "$staging/README.txt"

# The installer's files: the same, with the installed copy's marker and its users' default
# settings in place of the zip's settings file.
installer_files=build/windows/package/installer
cp -r "$staging" "$installer_files"
crlf packaging/qtm614-installed.txt "$installer_files/qtm614-installed.txt"
crlf scripts/simulated_network_settings.ini "$installer_files/QTM614ini-default.txt"

crlf scripts/simulated_network_settings.ini "$staging/QTM614ini.txt"
rm -f build/windows/qtm614-windows.zip
(cd build/windows/package && zip -q -r ../qtm614-windows.zip qtm614)
echo "build/windows/qtm614-windows.zip:"
unzip -l build/windows/qtm614-windows.zip

# Without NSIS (Debian's nsis) there is no installer: loudly, and a failure under CI=true.
if ! command -v makensis >/dev/null; then
  echo "WARNING: no makensis (package nsis): build/windows/qtm614-setup.exe is NOT made" >&2
  rm -f build/windows/qtm614-setup.exe
  [ "${CI:-}" = true ] && exit 1
  exit 0
fi
version=$(sed -n 's/^project(QTM614 VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
makensis -V2 -DSTAGING="$PWD/$installer_files" -DOUTFILE="$PWD/build/windows/qtm614-setup.exe" \
  -DVERSION="$version" packaging/windows/qtm614.nsi
ls -l build/windows/qtm614-setup.exe
