#!/usr/bin/env bash
# Runs the real program on a virtual X display with a settings file for the simulated network 1
# (800 ms conversion allowance, one second between readings), lets it take real readings for a
# few seconds, takes a screenshot, and fails if the program ended by itself.
# Usage: reading_xvfb_smoke.sh QTM614_BINARY SCREEN_GRAB_BINARY OUT.png
set -euo pipefail
program=$1 grab=$2 shot=$3

if [ -z "${QTM614_READING_SMOKE_INNER:-}" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  # The settings file lives beside the executable: run a copy in a folder of its own.
  cp "$program" "$work/qtm614"
  printf '%s\r\n' '[Port]' 'Number=1' 'AdapterType=0' '' '[Chip]' 'ID-Chip A=B1017A3C12646128' \
    '' '[Timings]' 'Tture Conversion Allowance=800' 'Secs Between Reads=1' '' '[View]' \
    'Show Raw Values=Yes' >"$work/QTM614ini.txt"
  export QTM614_READING_SMOKE_INNER=1
  exec xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" "$0" "$work/qtm614" "$grab" "$shot"
fi

unset QT_QPA_PLATFORM
"$program" &
pid=$!
# The start-up reading, the toggle's reading and a few ticks: about five readings.
sleep 5
if ! kill -0 "$pid" 2>/dev/null; then
  wait "$pid" && status=0 || status=$?
  echo "qtm614 ended by itself (exit status $status)" >&2
  exit 1
fi
"$grab" "$shot"
echo "screenshot: $shot"
alive=0
kill -0 "$pid" 2>/dev/null && alive=1
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
if [ "$alive" -ne 1 ]; then
  echo "qtm614 ended by itself while the screenshot was taken" >&2
  exit 1
fi
