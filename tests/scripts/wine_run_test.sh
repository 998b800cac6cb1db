#!/usr/bin/env bash
# Tests wine_run.sh's rules with stand-ins for Wine's commands, so that no Wine is needed: the
# stand-in "wine" runs the "program" (a shell script) natively, and each program below behaves
# the way a test program under Wine can.
#
#   wine_run_test.sh WINE_RUN_SCRIPT
set -uo pipefail

wine_run=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin"
cat >"$work/bin/wine" <<'SH'
#!/bin/sh
case $1 in regedit | cmd) exit 0 ;; esac
exec "$@"
SH
printf '#!/bin/sh\nmkdir -p "$WINEPREFIX"\n' >"$work/bin/wineboot"
printf '#!/bin/sh\nexit 0\n' >"$work/bin/wineserver"
chmod +x "$work/bin/"*
export PATH="$work/bin:$PATH"

# Programs: each counts its runs in $work/runs; "die" is a death by SIGSEGV.
program() {
  local name=$1 body=$2
  printf '#!/bin/bash\necho run >>"%s/runs"\nrun=$(wc -l <"%s/runs")\n%s\n' \
    "$work" "$work" "$body" >"$work/$name"
  chmod +x "$work/$name"
}
program dies_silently_once \
  'if [ $run -eq 1 ]; then kill -SEGV $$; fi; echo "[==========] 1 test from 1 test suite ran."'
program dies_silently_always 'kill -SEGV $$'
program dies_after_output 'echo "[ RUN      ] Suite.Test"; kill -SEGV $$'
program dies_after_an_error_line 'echo "something failed" >&2; kill -SEGV $$'
program fails_silently 'exit 3'
program dies_after_passing_once \
  'echo "[==========] 1 test from 1 test suite ran."; echo "[  PASSED  ] 1 test."
if [ $run -eq 1 ]; then kill -SEGV $$; fi'
program dies_after_a_failure \
  'echo "[  PASSED  ] 0 tests."; echo "[  FAILED  ] 1 test, listed below:"; kill -SEGV $$'
program ends_with_crs 'printf "Suite.\r\n  Test\r\n"'
program runs_one_test 'echo "[==========] 1 test from 1 test suite ran. (0 ms total)"'

failures=0
# name | program | arguments | expected status | expected runs | expected retries logged
# | text expected on standard error (a grep pattern, or - for none)
while IFS='|' read -r name prog args status runs retries message; do
  rm -f "$work/runs" "$work/wine-retries.log"
  # shellcheck disable=SC2086 # the arguments are split on purpose
  out=$("$wine_run" "$work/prefix" "$work/$prog" $args 2>"$work/stderr")
  got=$?
  got_runs=$(wc -l <"$work/runs")
  got_retries=0
  [ -e "$work/wine-retries.log" ] && got_retries=$(wc -l <"$work/wine-retries.log")
  problem=""
  [ "$got" = "$status" ] || problem+=" status $got, not $status;"
  [ "$got_runs" = "$runs" ] || problem+=" ran $got_runs times, not $runs;"
  [ "$got_retries" = "$retries" ] || problem+=" $got_retries retries logged, not $retries;"
  if [ "$message" = - ]; then
    grep -q 'retry' "$work/stderr" && problem+=" a retry was announced;"
  else
    grep -q -- "$message" "$work/stderr" || problem+=" no '$message' on stderr;"
  fi
  [ "$prog" != ends_with_crs ] || [ "$out" = $'Suite.\n  Test' ] || problem+=" CRs kept;"
  if [ -n "$problem" ]; then
    echo "FAIL $name:$problem" >&2
    sed 's/^/  stderr: /' "$work/stderr" >&2
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
done <<'TABLE'
a death before any output is retried and counted|dies_silently_once|--gtest_filter=Suite.Test|0|2|1|retry 1 of 2
retries stop after two|dies_silently_always|--gtest_filter=Suite.Test|139|3|2|retry 2 of 2
a death after the first output line is not retried|dies_after_output|--gtest_filter=Suite.Test|139|1|0|-
a death after a line on standard error is not retried|dies_after_an_error_line|--gtest_filter=Suite.Test|139|1|0|-
a failure that is no signal is not retried|fails_silently||3|1|0|-
a death after every test passed is retried and counted|dies_after_passing_once|--gtest_filter=Suite.Test|0|2|1|after dies_after_passing_once had passed its tests; retry 1 of 2
a death after a failed test is not retried|dies_after_a_failure|--gtest_filter=Suite.Test|139|1|0|-
carriage returns are dropped from the output|ends_with_crs|--gtest_list_tests|0|1|0|-
a filter of exact names must run as many tests|runs_one_test|--gtest_filter=A.b:A.c|1|1|0|the filter names 2 test(s) but 1 test(s) ran
a filter of exact names that ran them all passes|runs_one_test|--gtest_filter=A.b|0|1|0|-
TABLE
[ $failures -eq 0 ]
