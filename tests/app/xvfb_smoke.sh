#!/usr/bin/env bash
# Runs the real program on a virtual X display with the given settings file for a few seconds,
# takes a screenshot, and fails if the program ended by itself. Given a screen rectangle, it also
# fails unless something is drawn inside it (with no window manager, windows stand exactly at
# their layout's place).
# Usage: xvfb_smoke.sh QTM614_BINARY SCREEN_GRAB_BINARY SETTINGS_FILE SECONDS OUT.png
#          [L T W H | RECTANGLE_PROGRAM]
# A rectangle program prints the rectangle as "L T W H".
set -euo pipefail
program=$1 grab=$2 settings=$3 seconds=$4 shot=$5
region=("${@:6}")
if [ "${#region[@]}" -eq 1 ]; then
  read -r -a region <<<"$("${region[0]}")"
  if [ "${#region[@]}" -ne 4 ]; then
    echo "no rectangle from ${6}" >&2
    exit 1
  fi
  echo "rectangle from the layout tables: ${region[*]}"
fi

if [ -z "${QTM614_SMOKE_INNER:-}" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  # The settings file lives beside the executable: run a copy in a folder of its own.
  cp "$program" "$work/qtm614"
  cp "$settings" "$work/QTM614ini.txt"
  export QTM614_SMOKE_INNER=1
  exec xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" "$0" "$work/qtm614" "$grab" \
    "$settings" "$seconds" "$shot" "${region[@]}"
fi

unset QT_QPA_PLATFORM
"$program" &
pid=$!
sleep "$seconds"
if ! kill -0 "$pid" 2>/dev/null; then
  wait "$pid" && status=0 || status=$?
  echo "qtm614 ended by itself (exit status $status)" >&2
  exit 1
fi
grabbed=0
"$grab" "$shot" "${region[@]}" || grabbed=$?
echo "screenshot: $shot"
alive=0
kill -0 "$pid" 2>/dev/null && alive=1
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
if [ "$alive" -ne 1 ]; then
  echo "qtm614 ended by itself while the screenshot was taken" >&2
  exit 1
fi
if [ "$grabbed" -eq 3 ]; then
  echo "nothing drawn in the rectangle ${region[*]} of the screenshot" >&2
  exit 1
elif [ "$grabbed" -ne 0 ]; then
  exit 1
fi
