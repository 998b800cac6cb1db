#!/usr/bin/env bash
# Runs the cross-built scanner under Wine on COM port PORT of our DS2480B driver (port type 105),
# with the adapter emulator of the Linux tree answering behind it when emulator arguments are
# given: the prefix maps COM41-COM44 to links in its serial folder, and the emulator makes the
# link to its pseudo-terminal. Fails unless the scanner's output (both streams) matches EXPECT.
#
#   wine_serial_scan.sh PREFIX EMULATOR SCANNER PORT EXPECT [EMULATOR-ARGUMENT...]
set -uo pipefail

prefix=$1 emulator=$2 scanner=$3 port=$4 expect=$5
shift 5
here=$(dirname "$(readlink -f "$0")")
link=$(dirname "$prefix")/serial/com$port

"$here/wine_prefix.sh" "$prefix" || exit 1
rm -f "$link"
emulator_pid=""
if [ $# -gt 0 ]; then
  if [ ! -x "$emulator" ]; then
    echo "no adapter emulator at $emulator: build the Windows tree first (cmake --build --preset windows builds it in its host part)" >&2
    exit 1
  fi
  "$emulator" "$@" --link "$link" >/dev/null 2>&1 &
  emulator_pid=$!
  for _ in $(seq 50); do [ -L "$link" ] && break; sleep 0.1; done
fi

output=$("$here/wine_run.sh" "$prefix" "$scanner" 105 "$port" 2>&1)
[ -n "$emulator_pid" ] && kill "$emulator_pid" 2>/dev/null && wait "$emulator_pid" 2>/dev/null
printf '%s\n' "$output"
if [[ ! $output =~ $expect ]]; then
  echo "wine_serial_scan.sh: the output does not match: $expect" >&2
  exit 1
fi
