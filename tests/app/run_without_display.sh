#!/usr/bin/env bash
# The run command without a display: a plain message and a non-zero exit, before anything else.
# Usage: run_without_display.sh RUN_SCRIPT
set -uo pipefail
output=$(env -u DISPLAY -u WAYLAND_DISPLAY "$1" 2>&1)
status=$?
echo "$output"
[ "$status" -ne 0 ] || { echo "exit status was 0" >&2; exit 1; }
grep -q "no display" <<<"$output" || { echo "no plain message" >&2; exit 1; }
! grep -q "Installing\|Building\|ninja" <<<"$output" || { echo "did work first" >&2; exit 1; }
