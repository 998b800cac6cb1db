#!/usr/bin/env bash
# The smoke test on the zip that scripts/package-windows.sh makes: unpacked as a user would, its
# qtm614.exe with the settings file beside it must show both windows and reading lines.
#   packaged_smoke.sh PREFIX ZIP PROBE WORKDIR
set -uo pipefail
prefix=$1 zip=$2 probe=$3 work=$4
here=$(dirname "$(readlink -f "$0")")
if [ ! -e "$zip" ]; then
  echo "no $zip: scripts/package-windows.sh makes it (the test command does)" >&2
  exit 77
fi
rm -rf "$work"
mkdir -p "$work"
unzip -q "$zip" -d "$work/unpacked" || exit 1
folder=$work/unpacked/qtm614
exec "$here/wine_smoke.sh" "$prefix" "$folder/qtm614.exe" "$probe" "$folder/QTM614ini.txt" \
  "$work/run"
