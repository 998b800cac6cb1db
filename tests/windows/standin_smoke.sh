#!/usr/bin/env bash
# The real qtm614.exe reading through the stand-in IBFS32.DLL (port type 6, one of the vendor's):
# the stand-in goes into the prefix's system folder for the run, and the smoke test must see
# reading lines.
#   standin_smoke.sh PREFIX PROGRAM PROBE STANDIN SETTINGS WORKDIR
set -uo pipefail
prefix=$1 program=$2 probe=$3 standin=$4 settings=$5 work=$6
here=$(dirname "$(readlink -f "$0")")
"$here/wine_prefix.sh" "$prefix" || exit 1
installed=$prefix/drive_c/windows/system32/IBFS32.DLL
cp "$standin" "$installed" || exit 1
"$here/wine_smoke.sh" "$prefix" "$program" "$probe" "$settings" "$work"
status=$?
rm -f "$installed"
exit $status
