#!/usr/bin/env bash
# Installs what is missing, builds qtm614, writes a settings file for the simulated network on
# port 1 beside the executable when there is none yet, and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "error: qtm614 is a desktop program and there is no display to show it on" >&2
  echo "(neither DISPLAY nor WAYLAND_DISPLAY is set). Run this from a desktop session." >&2
  exit 1
fi

extra=()
[ -n "${WAYLAND_DISPLAY:-}" ] && extra+=(qt6-wayland)
scripts/install-deps.sh "${extra[@]}"

cmake --preset default >/dev/null
cmake --build --preset default --target qtm614

program=build/default/app/qtm614
settings=$(dirname "$program")/QTM614ini.txt
if [ ! -e "$settings" ]; then
  echo "Writing $settings: the simulated network on port 1"
  cp scripts/simulated_network_settings.ini "$settings"
fi
exec "$program"
