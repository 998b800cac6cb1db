#!/usr/bin/env bash
# Runs a program of the Windows tree under Wine: the emulator of every test and of test discovery.
#
#   wine_run.sh PREFIX PROGRAM [ARG...]
#
# The Wine prefix is made on first use (wine_prefix.sh). The program's output loses the carriage
# returns that Windows line ends add, so that discovered test names carry none: a name with a CR
# matches no test, and GoogleTest passes a filter that selects nothing. For the same reason a run
# of a GoogleTest program with a filter of exact names fails unless it ran as many tests as it
# names.
set -uo pipefail

prefix=$1
shift
here=$(dirname "$(readlink -f "$0")")

"$here/wine_prefix.sh" "$prefix" || exit 1
export WINEPREFIX=$prefix
export WINEDEBUG=-all
# A program that crashes ends there: no debugger attaches and keeps it (and its files) alive.
export WINEDLLOVERRIDES="winedbg.exe=d;mscoree,mshtml="
# Programs that open no window need no X server (wine_gui_run.sh starts one for those that do).
[ "${QTM614_WINE_KEEP_DISPLAY:-}" = 1 ] || unset DISPLAY

filter=""
listing=0
for arg in "$@"; do
  case $arg in
    --gtest_filter=*) filter=${arg#--gtest_filter=} ;;
    --gtest_list_tests) listing=1 ;;
  esac
done

if [ -z "$filter" ] || [ $listing -eq 1 ] || [[ $filter == *[*?]* ]]; then
  wine "$@" | tr -d '\r'
  exit $?
fi

output=$(mktemp)
trap 'rm -f "$output"' EXIT
wine "$@" | tr -d '\r' | tee "$output"
status=$?
# Under load Wine's loader now and then dies of a signal as a program ends, after its last
# output. A test program is deterministic: one that crashes by its own fault crashes again.
if [ $status -ge 128 ]; then
  echo "wine_run.sh: wine ended by signal $((status - 128)); running the test once more" >&2
  wine "$@" | tr -d '\r' | tee "$output"
  status=$?
fi
[ $status -eq 0 ] || exit $status
positive=${filter%%-*}
IFS=: read -r -a names <<<"$positive"
ran=$(sed -n 's/^\[==========\] \([0-9]*\) tests\? from .* ran\..*/\1/p' "$output" | tail -1)
if [ "${ran:-}" != "${#names[@]}" ]; then
  echo "wine_run.sh: the filter names ${#names[@]} test(s) but ${ran:-no} test(s) ran" >&2
  exit 1
fi
