#!/usr/bin/env bash
# Makes the Windows tree's Wine prefix if it is not there yet, and starts its wineserver.
#
#   wine_prefix.sh PREFIX
#
# Settings of the prefix:
# - 32-bit, as the programs are, also where a 64-bit Wine is installed beside the 32-bit one (a
#   64-bit prefix would keep a 32-bit program's system DLLs in syswow64, not system32);
# - graphics driver "x11,null": with no DISPLAY windows still work, on the null driver;
# - windows not managed by the window manager, so that closing one takes milliseconds;
# - no Mono or Gecko installs;
# - COM41 to COM44 mapped to files in PREFIX/../serial/, where tests place links to the
#   pseudo-terminals of an adapter emulator. Numbers this high are no machine's own serial ports,
#   whose links the wineserver would rewrite.
# The wineserver is started with every handle on /dev/null: otherwise it keeps the pipe of
# whoever started it (CTest) open after the program has ended.
set -euo pipefail

prefix=$1
serial=$(dirname "$prefix")/serial
export WINEPREFIX=$prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY

command -v wine >/dev/null || {
  echo "wine_prefix.sh: wine is not installed (scripts/install-deps.sh --wine)" >&2
  exit 1
}

mkdir -p "$(dirname "$prefix")" "$serial"
exec 9>"$prefix.lock"
flock 9

if [ ! -e "$prefix/.qtm614-ready" ]; then
  rm -rf "$prefix"
  WINEARCH=win32 wineboot -i </dev/null >/dev/null 2>&1 9>&-
  {
    echo 'REGEDIT4'
    echo
    echo '[HKEY_CURRENT_USER\Software\Wine\Drivers]'
    echo '"Graphics"="x11,null"'
    echo
    echo '[HKEY_CURRENT_USER\Software\Wine\X11 Driver]'
    echo '"Managed"="N"'
    echo '"Decorated"="Y"'
    echo
    echo '[HKEY_LOCAL_MACHINE\Software\Wine\Ports]'
    for n in 41 42 43 44; do
      echo "\"COM$n\"=\"$(sed 's/\\/\\\\/g' <<<"$serial/com$n")\""
    done
  } >"$prefix/qtm614-settings.reg"
  wine regedit /S "$prefix/qtm614-settings.reg" </dev/null >/dev/null 2>&1 9>&-
  wineserver -w 9>&-
  touch "$prefix/.qtm614-ready"
fi

# A persistent wineserver (it answers 2 when one is running already) and the prefix's services,
# started once per server. The test command stops it with "wineserver -k" at the end.
server=0
wineserver -p </dev/null >/dev/null 2>&1 9>&- || server=$?
case $server in
  0) wine cmd /c exit </dev/null >/dev/null 2>&1 9>&- ;;
  2) ;;
  *) echo "wine_prefix.sh: wineserver -p failed ($server)" >&2; exit 1 ;;
esac
