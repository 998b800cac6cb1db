#!/usr/bin/env bash
# Starts the real qtm614.exe under Wine on a display of its own, with a settings file beside it,
# and lets the probe look at its windows: both must be there by their exact captions, and reading
# lines must appear in the readings window. The probe then closes the program by its close box.
#
#   wine_smoke.sh PREFIX PROGRAM PROBE SETTINGS WORKDIR
set -uo pipefail

prefix=$1 program=$2 probe=$3 settings=$4 work=$5
here=$(dirname "$(readlink -f "$0")")
main_caption='QTM614- 1-Wire demostration. Version: 29 Aug 16**B**'
readings_caption='Temperature readings from QTM614'

rm -rf "$work"
mkdir -p "$work"
cp "$program" "$work/qtm614.exe"
cp "$settings" "$work/QTM614ini.txt"

export QTM614_WINE_KEEP_DISPLAY=1
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" bash -c '
  here=$1 prefix=$2 work=$3 probe=$4 main=$5 readings=$6
  "$here/wine_run.sh" "$prefix" "$work/qtm614.exe" &
  program=$!
  "$here/wine_run.sh" "$prefix" "$probe" "$main" "$readings" 30 "$work/screen.bmp"
  status=$?
  # The probe closed the main window; the program ends by itself, or is ended.
  for _ in $(seq 50); do kill -0 $program 2>/dev/null || break; sleep 0.1; done
  if kill -0 $program 2>/dev/null; then
    echo "qtm614.exe did not end after its close box" >&2
    kill $program
    status=1
  fi
  wait $program 2>/dev/null
  exit $status
' smoke "$here" "$prefix" "$work" "$probe" "$main_caption" "$readings_caption"
