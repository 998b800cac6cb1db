#!/usr/bin/env bash
# Sets up, builds (normal, sanitizer and thread-sanitizer trees), checks the formatting and runs
# every test. Exit status: 0 when all passed.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

export QT_QPA_PLATFORM=offscreen
# Qt wants a private runtime folder; CI machines often have none.
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

status=0
echo "=== formatting"
scripts/check-format.sh || status=1

for preset in default asan; do
  echo "=== configure and build: $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
done
# The thread-sanitizer tree builds only what the threaded tests (pseudo-terminal adapters) need.
echo "=== configure and build: tsan"
cmake --preset tsan >/dev/null
cmake --build --preset tsan --target ds2480b_pty_test ds2480b_scan_test ds2480b_app_reading_test \
  ds2480b_line_speed_test ds2480b_line_rate_test \
  qtm614-scan ds2480b-emulator

for preset in default asan tsan; do
  echo "=== tests: $preset"
  ctest --preset "$preset" || status=1
done
exit $status
