#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running QTM614 need, if any is missing.
#
#   scripts/install-deps.sh [--windows] [package...]
#
# --windows adds what the Windows tree needs: the mingw cross compiler, GoogleTest's sources and
# Wine for 32-bit programs, which lives on the i386 architecture. Where that architecture cannot be
# added, the compiler is still installed and the file build/wine-unavailable says why, so that the
# test command skips the Wine runs loudly. Further packages may be named as arguments (the run
# command adds what a desktop needs).
set -euo pipefail
cd "$(dirname "$0")/.."

windows=0
if [ "${1:-}" = "--windows" ]; then
  windows=1
  shift
fi

packages=(cmake ninja-build g++ qt6-base-dev libgtest-dev libgmock-dev libbenchmark-dev
          clang-format xvfb xauth x11-utils "$@")
# The test kernel (User-Mode Linux, tests/kernel/build-test-kernel.sh): its source and build tools.
packages+=(linux-source-6.1 make bc flex bison libelf-dev xz-utils)
wine_packages=()
wine_marker=build/wine-unavailable
if [ $windows -eq 1 ]; then
  packages+=(g++-mingw-w64-i686-posix googletest zip)
  wine_packages=(wine wine32:i386)
fi

is_installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

missing=()
for p in "${packages[@]}"; do
  is_installed "$p" || missing+=("$p")
done
missing_wine=()
for p in "${wine_packages[@]}"; do
  is_installed "$p" || missing_wine+=("$p")
done
if [ ${#missing[@]} -eq 0 ] && [ ${#missing_wine[@]} -eq 0 ]; then
  [ $windows -eq 0 ] || rm -f "$wine_marker"
  exit 0
fi

echo "Installing missing packages: ${missing[*]} ${missing_wine[*]}"
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  as_root=(sudo -n)
else
  echo "error: these packages are missing and cannot be installed without root:" >&2
  echo "  ${missing[*]} ${missing_wine[*]}" >&2
  echo "Run as root, or allow password-less sudo, or install them yourself:" >&2
  echo "  sudo apt-get install ${missing[*]} ${missing_wine[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive

# Wine for 32-bit programs needs the i386 architecture beside the machine's own.
wine_reason=""
if [ ${#missing_wine[@]} -gt 0 ]; then
  if ! dpkg --print-foreign-architectures | grep -qx i386 &&
     ! "${as_root[@]}" dpkg --add-architecture i386 2>/dev/null; then
    wine_reason="the i386 architecture cannot be added (dpkg --add-architecture i386 failed)"
  fi
fi

"${as_root[@]}" apt-get update -qq
[ ${#missing[@]} -eq 0 ] ||
  "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"

if [ ${#missing_wine[@]} -gt 0 ] && [ -z "$wine_reason" ]; then
  "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing_wine[@]}" ||
    wine_reason="apt-get could not install ${missing_wine[*]}"
fi
if [ $windows -eq 1 ]; then
  mkdir -p build
  if [ -n "$wine_reason" ]; then
    echo "WARNING: no Wine for 32-bit programs: $wine_reason." >&2
    echo "WARNING: the Windows tree is built, but its tests cannot run on this machine." >&2
    echo "$wine_reason" >"$wine_marker"
  else
    rm -f "$wine_marker"
  fi
fi
