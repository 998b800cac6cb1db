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
#
# The program runs once. Under load Wine itself now and then dies of a host signal while it
# starts a program, or while it tears down one that has finished (GoogleTest's closing summary
# said every test passed, and nothing failed). Only such a death is retried (at most twice), and
# every retry is said on standard error and counted in wine-retries.log beside the prefix, which
# the test command sums up. A program that dies between its first output and its end is not run
# again: that is the program's own crash, intermittent or not. (A fault in the program's own code,
# also in its exit handlers, is no host signal: Wine turns it into the exit status of an
# unhandled exception.)
set -uo pipefail

prefix=$1
shift
here=$(dirname "$(readlink -f "$0")")
max_retries=2
retry_log=$(dirname "$prefix")/wine-retries.log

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

output=$(mktemp)
errors=$(mktemp)
trap 'rm -f "$output" "$errors"' EXIT

# One run: standard output without CRs, both channels passed on as they come and kept for the
# checks below.
run_once() {
  : >"$output"
  : >"$errors"
  # (The copy of standard error is on descriptor 4, so that the shell's own note of a death by a
  # signal goes to standard error without counting as the program's output.)
  { wine "$@" 2>&4 | tr -d '\r' | tee "$output"; } 4> >(tee "$errors" >&2)
  local status=$?
  wait $! 2>/dev/null # the copy of standard error has written everything
  return $status
}

# Where a death by a signal fell: "start" (before any output), "end" (after a summary of passed
# tests and no failure), or "run".
death_point() {
  if [ ! -s "$output" ] && [ ! -s "$errors" ]; then
    echo start
  elif grep -q '^\[  PASSED  \] [0-9]* tests\?\.' "$output" &&
       ! grep -q '^\[  FAILED  \]' "$output"; then
    echo end
  else
    echo run
  fi
}

run_once "$@"
status=$?
retries=0
while [ $status -ge 128 ] && [ "$(death_point)" != run ] && [ $retries -lt $max_retries ]; do
  retries=$((retries + 1))
  if [ "$(death_point)" = start ]; then
    when="before $(basename "$1") wrote anything"
  else
    when="after $(basename "$1") had passed its tests"
  fi
  echo "wine_run.sh: wine died of signal $((status - 128)) $when; retry $retries of $max_retries" >&2
  echo "$(date -u +%FT%TZ) signal $((status - 128)) $*" >>"$retry_log"
  run_once "$@"
  status=$?
done

[ $status -eq 0 ] || exit $status
[ -n "$filter" ] && [ $listing -eq 0 ] && [[ $filter != *[*?]* ]] || exit 0
positive=${filter%%-*}
IFS=: read -r -a names <<<"$positive"
ran=$(sed -n 's/^\[==========\] \([0-9]*\) tests\? from .* ran\..*/\1/p' "$output" | tail -1)
if [ "${ran:-}" != "${#names[@]}" ]; then
  echo "wine_run.sh: the filter names ${#names[@]} test(s) but ${ran:-no} test(s) ran" >&2
  exit 1
fi
