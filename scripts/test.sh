#!/usr/bin/env bash
# Sets up, builds (normal, sanitizer and thread-sanitizer trees, then the Windows tree), checks the
# formatting and runs every test; the Windows tree's tests run under Wine. Exit status: 0 when all
# passed.
set -euo pipefail
cd "$(dirname "$0")/.."

# Every group of packages; a group that cannot be installed is skipped loudly below, or fails the
# run under CI=true (install-deps.sh).
scripts/install-deps.sh --all

# A run from a clean clone writes about 5.2 GB under build/ at its peak (the Wine prefixes alone
# take 2.4 GB); on a fuller disk the compilers fail later with "No space left on device".
mkdir -p build
free_kb=$(df -Pk build | awk 'NR == 2 { print $4 }')
if [ "${free_kb:-0}" -lt $((6 * 1024 * 1024)) ]; then
  echo "WARNING: only $((free_kb / 1024)) MB free for build/ ($(df -P build | awk 'NR == 2 { print $6 }')); a run from a clean clone needs about 6 GB." >&2
fi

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
echo "=== Debian package"
if [ -e build/packaging-unavailable ]; then
  echo "WARNING: SKIPPING the Debian package: $(cat build/packaging-unavailable)." >&2
else
  scripts/package-deb.sh
fi
# The test kernel (User-Mode Linux) for the normal tree's RealKernel tests; kept while unchanged.
kernel_start=$SECONDS
kernel_status=0
tests/kernel/build-test-kernel.sh build/kernel || kernel_status=$?
[ $kernel_status -eq 0 ] || [ $kernel_status -eq 77 ] || status=1
echo "test kernel: ready in $((SECONDS - kernel_start)) s"
# The thread-sanitizer tree builds only what the threaded tests (pseudo-terminal adapters) need.
echo "=== configure and build: tsan"
cmake --preset tsan >/dev/null
# The MQTT publisher's tests (its client thread beside the rounds) where the build has MQTT.
mqtt_tsan=()
[ ! -d build/tsan/tests/tools/qtm614-log/mqtt ] || mqtt_tsan=(qtm614_log_mqtt_test qtm614-log)
cmake --build --preset tsan --target ds2480b_pty_test ds2480b_scan_test ds2480b_app_reading_test \
  ds2480b_line_speed_test ds2480b_line_rate_test qtm614_log_ds2480b_test \
  qtm614-scan ds2480b-emulator "${mqtt_tsan[@]}"
echo "=== configure and build: windows"
windows_start=$SECONDS
if [ -e build/windows-unavailable ]; then
  echo "WARNING: SKIPPING the Windows tree: $(cat build/windows-unavailable)." >&2
else
  cmake --preset windows >/dev/null
  cmake --build --preset windows
  scripts/package-windows.sh
fi
windows_built=$((SECONDS - windows_start))

for preset in default asan tsan; do
  echo "=== tests: $preset"
  ctest --preset "$preset" || status=1
done
# What the suites inside the test kernel counted.
for output in build/default/tests/kernel/runs/*/output; do
  [ -f "$output" ] || continue
  echo "under the test kernel, $(basename "$(dirname "$output")"): $(grep -E '^\[  (PASSED|FAILED) +\]' "$output" | head -1)"
done

echo "=== tests: windows (under Wine)"
if [ -e build/windows-unavailable ]; then
  echo "WARNING: SKIPPED every test of the Windows tree, which was not built." >&2
elif [ -e build/wine-unavailable ]; then
  echo "WARNING: SKIPPING every Wine run of the Windows tree: $(cat build/wine-unavailable)." >&2
  echo "WARNING: the Windows tree was built and its files checked, but none of its programs ran." >&2
  # What needs no Wine: the programs' imports and subsystem, read with objdump. (CTest itself
  # cannot run here: it lists the tests of every test program under Wine first.)
  objdump=i686-w64-mingw32-objdump
  for program in build/windows/app/qtm614.exe build/windows/tools/qtm614-scan/qtm614-scan.exe; do
    cmake -DOBJDUMP=$objdump -DPROGRAM=$program -P tests/windows/check_imports.cmake || status=1
  done
  cmake -DOBJDUMP=$objdump -DPROGRAM=build/windows/app/qtm614.exe \
    -P tests/windows/check_gui_program.cmake || status=1
else
  windows_tests_start=$SECONDS
  rm -f build/windows/wine-retries.log
  ctest --preset windows || status=1
  # The tests leave the prefixes' wineservers running, so that each of them starts quickly.
  for prefix in build/windows/wine-prefix build/windows/wine-prefix-vendor; do
    [ -d "$prefix" ] && WINEPREFIX="$PWD/$prefix" wineserver -k 2>/dev/null || true
  done
  echo "windows tree: built in ${windows_built} s, tested in $((SECONDS - windows_tests_start)) s"
  retries=0
  [ ! -e build/windows/wine-retries.log ] || retries=$(wc -l <build/windows/wine-retries.log)
  echo "windows tree: Wine died at a program's start or after its tests had passed and was retried $retries time(s)"
fi
echo "test command: $SECONDS s in all"
exit $status
