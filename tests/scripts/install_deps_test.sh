#!/usr/bin/env bash
# Tests install-deps.sh's rules against stand-ins for dpkg-query, dpkg, apt-get, sudo and id, in a
# copy of the script in a folder of its own (it writes build/GROUP-unavailable there).
#
#   install_deps_test.sh INSTALL_DEPS_SCRIPT
set -uo pipefail

script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fake=$work/fake
mkdir -p "$fake/bin" "$work/tree/scripts"
cp "$script" "$work/tree/scripts/install-deps.sh"

# The machine's state: installed packages one a line, foreign architectures, and flags.
cat >"$fake/bin/dpkg-query" <<'SH'
#!/bin/sh
grep -qx "$3" "$FAKE/installed" && printf 'install ok installed'
SH
cat >"$fake/bin/dpkg" <<'SH'
#!/bin/sh
case $1 in
  --print-architecture) echo amd64 ;;
  --print-foreign-architectures) cat "$FAKE/archs" ;;
  --add-architecture)
    echo "dpkg $*" >>"$FAKE/calls"
    [ -e "$FAKE/no-foreign-archs" ] && { echo "dpkg: error: cannot add $2" >&2; exit 2; }
    echo "$2" >>"$FAKE/archs" ;;
esac
SH
cat >"$fake/bin/apt-get" <<'SH'
#!/bin/sh
echo "apt-get $*" >>"$FAKE/calls"
[ -e "$FAKE/offline" ] && { echo "E: Could not resolve deb.debian.org" >&2; exit 100; }
for arg; do
  case $arg in update) exit 0 ;; install | -* | DPkg*) ;; *) list="$list $arg" ;; esac
done
for p in $list; do grep -qx "$p" "$FAKE/unknown" && { echo "E: Unable to locate package $p" >&2; exit 100; }; done
for p in $list; do echo "$p" >>"$FAKE/installed"; done
SH
printf '#!/bin/sh\n[ -e "$FAKE/sudo" ] || exit 1\nshift\nexec "$@"\n' >"$fake/bin/sudo"
printf '#!/bin/sh\necho "$FAKE_UID"\n' >"$fake/bin/id"
chmod +x "$fake/bin/"*
export FAKE=$fake PATH="$fake/bin:$PATH"

core="cmake ninja-build g++ qt6-base-dev libgtest-dev libgmock-dev libbenchmark-dev clang-format-14 xvfb xauth x11-utils"
windows="g++-mingw-w64-i686-posix googletest zip"
wine="wine wine32:i386"

failures=0
# name | uid | machine (installed groups; flags: sudo offline no-foreign-archs i386 unknown=PKG)
# | CI | arguments | status | markers written | apt-get calls | stderr pattern
while IFS='|' read -r name uid machine ci args status markers calls message; do
  rm -rf "$work/tree/build" "$fake/calls" "$fake/installed" "$fake/archs" "$fake/unknown" \
    "$fake/sudo" "$fake/offline" "$fake/no-foreign-archs"
  touch "$fake/calls" "$fake/installed" "$fake/archs" "$fake/unknown"
  mkdir -p "$work/tree/build"
  echo "stale reason" >"$work/tree/build/wine-unavailable"
  for item in $machine; do
    case $item in
      core | windows | wine) printf '%s\n' ${!item} >>"$fake/installed" ;;
      i386) echo i386 >"$fake/archs" ;;
      unknown=*) echo "${item#unknown=}" >>"$fake/unknown" ;;
      *) touch "$fake/$item" ;;
    esac
  done
  # shellcheck disable=SC2086 # the arguments are split on purpose
  (cd "$work" && FAKE_UID=$uid CI=$ci tree/scripts/install-deps.sh $args) >"$work/out" 2>"$work/err"
  got=$?
  got_markers=$(cd "$work/tree/build" && ls | sed 's/-unavailable$//' | tr '\n' ' ' | sed 's/ $//')
  got_calls=$(grep -c '^apt-get' "$fake/calls")
  problem=""
  [ "$got" = "$status" ] || problem+=" status $got, not $status;"
  [ "$got_markers" = "$markers" ] || problem+=" markers '$got_markers', not '$markers';"
  [ "$got_calls" = "$calls" ] || problem+=" $got_calls apt-get calls, not $calls;"
  if [ "$message" = - ]; then
    [ ! -s "$work/err" ] || problem+=" something on stderr;"
  else
    grep -q -- "$message" "$work/err" || problem+=" no '$message' on stderr;"
  fi
  if [ -n "$problem" ]; then
    echo "FAIL $name:$problem" >&2
    sed 's/^/  out: /' "$work/out" >&2
    sed 's/^/  err: /' "$work/err" >&2
    sed 's/^/  call: /' "$fake/calls" >&2
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
done <<'TABLE'
all installed: no apt-get at all, the old marker goes|1000|core windows wine i386||--all|0||0|-
a user without root skips only the missing group, loudly|1000|core windows||--all|0|wine|0|WARNING: cannot install wine wine32:i386 for the Windows tree's runs under Wine: installing needs root
the same under CI fails the run|1000|core windows|true|--all|1|wine|0|ERROR: under CI every package must be installable
a missing core package without root is an error|1000|windows wine i386||--all|1|core|0|ERROR: cannot install cmake
root installs what is missing after one update|0|core i386||--all|0||3|-
password-less sudo works as root does|1000|core windows i386 sudo||--all|0||2|-
no network: the missing groups are skipped|0|core offline i386||--all|0|windows wine|3|apt-get could not install g++-mingw-w64-i686-posix googletest zip (no network
no i386: only the Wine group is skipped|0|core windows no-foreign-archs||--all|0|wine|0|the i386 architecture cannot be added
no i386 under CI fails the run|0|core windows no-foreign-archs|true|--all|1|wine|0|ERROR: cannot install wine
a package that does not exist marks its group|0|core windows i386 unknown=wine32:i386||--all|0|wine|2|Unable to locate package wine32:i386
only the groups asked for are looked at|1000|core||--windows|0|windows wine|0|WARNING: cannot install g++-mingw
the core group alone by default, an earlier marker kept|1000|core|||0|wine|0|-
extra packages join the core group|1000|core||qt6-wayland|1|core wine|0|ERROR: cannot install qt6-wayland
TABLE
[ $failures -eq 0 ]
