#!/usr/bin/env bash
# Runs a Windows test program under Wine with a file-size limit of 1024 bytes, the signal of the
# limit ignored as the program's own start-up does on POSIX, so that a write past the limit stops
# short instead of ending Wine. Before the limit holds it fills FOLDER with a file past it.
#
#   win32_size_limit_run.sh PREFIX FOLDER WINE_RUN PROGRAM
set -euo pipefail

prefix=$1
folder=$2
run=$3
shift 3

# The prefix and its wineserver without the limit: the server writes the registry.
"$(dirname "$run")/wine_prefix.sh" "$prefix"
rm -rf "$folder"
mkdir -p "$folder"
for i in $(seq 1 100); do printf 'key%03d=0123456789\r\n' "$i"; done >"$folder/past-the-limit.txt"
export QTM614_PREPARED_FOLDER=$folder
trap '' XFSZ
ulimit -f 1
exec "$run" "$prefix" "$@"
