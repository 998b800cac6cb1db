#!/usr/bin/env bash
# Builds the test kernel: User-Mode Linux from Debian's linux-source-6.1 with the w1 core, its
# netlink interface, the kernel's thermometer driver and our simulated bus master built in.
#
#   tests/kernel/build-test-kernel.sh [OUT]      (OUT defaults to build/kernel)
#
# OUT/linux is the kernel. It is kept while its inputs (the source package's version, this
# script, the configuration and the master) are unchanged; OUT/inputs.sha256 records them. The
# unpacked and built source tree (about 1.6 GB) is removed once the kernel is copied out, so a
# change of the inputs unpacks and builds anew.
# KERNEL_BUILD_JOBS sets make's jobs (default: the cores, at most 8).
#
# Exit status: 0 built or reused, 77 the machine cannot build it (no source package and no way
# to install it, or not an x86-64 host) and CI is not set, anything else a failure.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
out="${1:-$root/build/kernel}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
tarball=/usr/src/linux-source-6.1.tar.xz
tree="$out/linux-source-6.1"
master="$here/w1_master/qtm614_w1_sim.c"
fragment="$here/test-kernel.config"
rm -f "$out/unavailable"

cannot() {
  echo "WARNING: CANNOT BUILD THE TEST KERNEL: $*." >&2
  if [ "${CI:-}" = "true" ]; then
    echo "error: under CI the test kernel must be built" >&2
    exit 1
  fi
  echo "WARNING: the tests under a real kernel (RealKernel...) are skipped on this machine." >&2
  echo "$*" >"$out/unavailable"
  exit 77
}

[ "$(uname -m)" = "x86_64" ] || cannot "User-Mode Linux is built here for x86-64 hosts only, this is $(uname -m)"
if [ ! -f "$tarball" ] || ! command -v bison >/dev/null || ! command -v flex >/dev/null ||
   ! command -v bc >/dev/null; then
  "$root/scripts/install-deps.sh" --kernel || true
fi
[ -f "$tarball" ] || cannot "$tarball is missing (Debian package linux-source-6.1)"
for tool in make bison flex bc; do
  command -v "$tool" >/dev/null || cannot "$tool is missing (scripts/install-deps.sh --kernel installs it)"
done

version="$(dpkg-query -W -f='${Version}' linux-source-6.1 2>/dev/null || stat -c %s "$tarball")"
inputs="$( { echo "$version"; cat "$0" "$fragment" "$master"; } | sha256sum | cut -d' ' -f1)"
if [ -x "$out/linux" ] && [ "$(cat "$out/inputs.sha256" 2>/dev/null)" = "$inputs" ]; then
  echo "test kernel: $out/linux is up to date"
  exit 0
fi
rm -f "$out/inputs.sha256"

if [ ! -f "$tree/Makefile" ]; then
  echo "test kernel: unpacking $tarball"
  rm -rf "$tree"
  tar -xf "$tarball" -C "$out"
fi

# The w1 core uses no I/O memory, but its Kconfig asks for it, and User-Mode Linux has none.
sed -i '/^menuconfig W1$/,/^if W1$/{/depends on HAS_IOMEM/d}' "$tree/drivers/w1/Kconfig"
cp "$master" "$tree/drivers/w1/masters/qtm614_w1_sim.c"
grep -q qtm614_w1_sim "$tree/drivers/w1/masters/Makefile" ||
  echo 'obj-y += qtm614_w1_sim.o' >>"$tree/drivers/w1/masters/Makefile"

jobs="${KERNEL_BUILD_JOBS:-$(nproc)}"
[ "$jobs" -le 8 ] || jobs=8
cd "$tree"
make -s ARCH=um defconfig
scripts/kconfig/merge_config.sh -m -O . .config "$fragment" >/dev/null
make -s ARCH=um olddefconfig
for option in $(grep -o '^CONFIG_[A-Z0-9_]*=y' "$fragment"); do
  grep -qx "$option" .config || { echo "error: the test kernel lacks $option" >&2; exit 1; }
done
start=$SECONDS
echo "test kernel: building with $jobs jobs"
# make -s says nothing for minutes; a line every 30 s shows how far the build has come.
(
  # The sleep holds no output open, so that it keeps no reader of this script's output waiting
  # once the build is done; make's temporary files may vanish under find.
  while sleep 30 </dev/null >/dev/null 2>&1; do
    echo "test kernel: $(find . -name '*.o' 2>/dev/null | wc -l) objects built after $((SECONDS - start)) s"
  done
) &
progress=$!
built=0
make -s -j"$jobs" ARCH=um linux || built=$?
kill "$progress" 2>/dev/null || true
wait "$progress" 2>/dev/null || true
[ $built -eq 0 ] || { echo "error: the test kernel's build failed (make: $built)" >&2; exit 1; }
cp linux "$out/linux"
echo "$inputs" >"$out/inputs.sha256"
echo "test kernel: built in $((SECONDS - start)) s"
cd "$out"
rm -rf "$tree"
