#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running QTM614 need, where any is
# missing.
#
#   scripts/install-deps.sh [--all | --GROUP...] [package...]
#
# The packages come in groups (below), each named by what needs it. The core group is always
# selected; --GROUP selects another, --all every group; further packages may be named as
# arguments (the run command adds what a desktop needs) and are treated like the core group.
#
# Only what dpkg-query reports missing is installed, and the package lists are updated only then.
# Where a group cannot be installed (no root and no password-less sudo, no network, a foreign
# architecture that cannot be added) the script says so loudly and writes the reason to
# build/GROUP-unavailable, so that the test command skips exactly what needs that group; the file
# is removed once the group is installed. Without the core group nothing can be built: that is an
# error. Under CI=true every group that cannot be installed is an error, never a skip.
set -euo pipefail
cd "$(dirname "$0")/.."

groups=()
declare -A group_packages group_needs group_arch
# group NAME "WHAT NEEDS IT" [--arch ARCH] PACKAGE...
group() {
  local name=$1 needs=$2
  shift 2
  if [ "$1" = --arch ]; then
    group_arch[$name]=$2
    shift 2
  fi
  groups+=("$name")
  group_needs[$name]=$needs
  group_packages[$name]="$*"
}
group core "every build and test" \
  cmake ninja-build g++ qt6-base-dev libgtest-dev libgmock-dev libbenchmark-dev clang-format-14 \
  xvfb xauth x11-utils
group windows "the Windows tree's build" g++-mingw-w64-i686-posix googletest zip
group wine "the Windows tree's runs under Wine" --arch i386 wine wine32:i386
# The logger's MQTT client library, and the broker and subscriber its tests run.
group mqtt "the logger's MQTT publishing and its broker tests" \
  libmosquitto-dev pkgconf mosquitto mosquitto-clients openssl
# The test kernel (User-Mode Linux, tests/kernel/build-test-kernel.sh): its source and build tools.
group kernel "the tests under a real Linux kernel" \
  linux-source-6.1 make bc flex bison libelf-dev xz-utils
# Man pages and icons made at build time, the Debian package and the Windows installer, and their
# checks: lintian, the menu entry's and metainfo's validators, systemd-analyze for the service, a
# click at Quit.
group packaging "the packages and their checks" \
  scdoc librsvg2-bin gzip dpkg-dev lintian desktop-file-utils appstream systemd groff man-db \
  xdotool nsis

selected=(core)
extra=()
for arg in "$@"; do
  case $arg in
    --all) selected=("${groups[@]}") ;;
    --*)
      name=${arg#--}
      [ -n "${group_packages[$name]+set}" ] || {
        echo "install-deps.sh: no group '$name' (groups: ${groups[*]})" >&2
        exit 2
      }
      selected+=("$name")
      ;;
    *) extra+=("$arg") ;;
  esac
done
if [ ${#extra[@]} -gt 0 ]; then
  group_packages[core]+=" ${extra[*]}"
fi
mapfile -t selected < <(printf '%s\n' "${selected[@]}" | awk '!seen[$0]++')

is_installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}
missing_of() {
  local p
  for p in ${group_packages[$1]}; do
    is_installed "$p" || printf '%s ' "$p"
  done
}

declare -A missing reason
anything_missing=0
for g in "${selected[@]}"; do
  missing[$g]=$(missing_of "$g")
  [ -z "${missing[$g]}" ] || anything_missing=1
done

if [ $anything_missing -eq 1 ]; then
  for g in "${selected[@]}"; do
    [ -z "${missing[$g]}" ] || echo "Missing for ${group_needs[$g]} ($g): ${missing[$g]}"
  done
  as_root=()
  root=1
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
      as_root=(sudo -n)
    else
      root=0
    fi
  fi
  export DEBIAN_FRONTEND=noninteractive
  # The downloaded archives go once installed: the test command's build trees need the space.
  apt=("${as_root[@]}" apt-get -o DPkg::Lock::Timeout=600 -o APT::Keep-Downloaded-Packages=false
    -y -qq)
  log=$(mktemp)
  trap 'rm -f "$log"' EXIT
  updated=0
  for g in "${selected[@]}"; do
    [ -n "${missing[$g]}" ] || continue
    if [ $root -eq 0 ]; then
      reason[$g]="installing needs root or password-less sudo, and this user has neither"
      continue
    fi
    arch=${group_arch[$g]:-}
    if [ -n "$arch" ] && [ "$arch" != "$(dpkg --print-architecture)" ] &&
       ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
      if ! "${as_root[@]}" dpkg --add-architecture "$arch" 2>"$log"; then
        reason[$g]="the $arch architecture cannot be added (dpkg --add-architecture $arch: $(tail -1 "$log"))"
        continue
      fi
      updated=0 # the new architecture's package lists are not there yet
    fi
    if [ $updated -eq 0 ]; then
      echo "Updating the package lists"
      "${apt[@]}" update >"$log" 2>&1 || echo "WARNING: apt-get update failed: $(tail -1 "$log")" >&2
      updated=1
    fi
    # shellcheck disable=SC2086 # the list is split into packages on purpose
    if ! "${apt[@]}" install --no-install-recommends ${missing[$g]} >"$log" 2>&1; then
      reason[$g]="apt-get could not install ${missing[$g]}(no network, or no such package: $(tail -1 "$log"))"
      continue
    fi
    missing[$g]=$(missing_of "$g")
    [ -z "${missing[$g]}" ] || reason[$g]="apt-get left ${missing[$g]}uninstalled"
  done
fi

mkdir -p build
status=0
for g in "${selected[@]}"; do
  if [ -z "${reason[$g]:-}" ]; then
    rm -f "build/$g-unavailable"
    continue
  fi
  echo "${reason[$g]}" >"build/$g-unavailable"
  if [ "$g" = core ] || [ "${CI:-}" = true ]; then
    echo "ERROR: cannot install ${missing[$g]}for ${group_needs[$g]}: ${reason[$g]}." >&2
    status=1
  else
    echo "WARNING: cannot install ${missing[$g]}for ${group_needs[$g]}: ${reason[$g]}." >&2
    echo "WARNING: the test command SKIPS ${group_needs[$g]}; as root: apt-get install ${missing[$g]}" >&2
  fi
done
if [ $status -ne 0 ]; then
  [ "${CI:-}" != true ] || echo "ERROR: under CI every package must be installable; nothing is skipped." >&2
fi
exit $status
