#!/usr/bin/env bash
# The installer under Wine, in a prefix of its own: a silent install for the current user, the
# installed program started from its place (both windows, reading lines, closed by its close
# box) saving its settings to %APPDATA%\QTM614, then a silent uninstall that removes every file
# it installed and leaves the settings; then an install for all users and its uninstall.
#   installer_test.sh PREFIX SETUP PROBE WORKDIR
set -uo pipefail
prefix=$1 setup=$2 probe=$3 work=$4
here=$(dirname "$(readlink -f "$0")")
if [ ! -e "$setup" ]; then
  message="no $setup: scripts/package-windows.sh makes it (the test command does)"
  [ "${CI:-}" = true ] && { echo "FAILED: $message" >&2; exit 1; }
  echo "WARNING: SKIPPED: $message" >&2
  exit 77
fi
"$here/wine_prefix.sh" "$prefix" || exit 1
export WINEPREFIX=$prefix WINEDEBUG=-all
# wine_prefix.sh leaves a persistent wineserver, which "wineserver -w" would wait for forever:
# the installer and the uninstaller run under a server of their own that ends when they do.
stop_server() { wineserver -k 2>/dev/null; wineserver -w; }
stop_server
# No menu entries of the host's desktop for the Start-menu shortcut.
export WINEDLLOVERRIDES="winemenubuilder.exe=d;winedbg.exe=d;mscoree,mshtml="
unset DISPLAY
trap 'wineserver -k 2>/dev/null' EXIT

status=0
fail() { echo "FAILED: $*" >&2; status=1; }
rm -rf "$work"
mkdir -p "$work"

users=("$prefix"/drive_c/users/*/AppData)
appdata=""
for u in "${users[@]}"; do [ -d "$u/Roaming" ] && case $u in */Public/*) ;; *) appdata=$u ;; esac; done
[ -n "$appdata" ] || { echo "FAILED: no user folder in the prefix" >&2; exit 1; }
installed=$appdata/Local/Programs/QTM614
shortcut="$appdata/Roaming/Microsoft/Windows/Start Menu/Programs/QTM614.lnk"
settings=$appdata/Roaming/QTM614/QTM614ini.txt
rm -rf "$installed" "$appdata/Roaming/QTM614"

# The installer (like the uninstaller, which returns before its copy has deleted anything) is
# waited for until the prefix is idle.
wine "$setup" /S /CurrentUser </dev/null >/dev/null 2>&1
wineserver -w
expected=(LICENSE.txt QTM614ini-default.txt README.txt qtm614-installed.txt qtm614-log.exe
          qtm614-scan.exe qtm614.exe uninstall.exe)
got=$(cd "$installed" 2>/dev/null && ls | LC_ALL=C sort)
want=$(printf '%s\n' "${expected[@]}" | LC_ALL=C sort)
[ "$got" = "$want" ] || fail "installed into $installed: $(echo $got) (expected $(echo $want))"
[ -e "$shortcut" ] || fail "no Start-menu entry $shortcut"
wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\QTM614' /v InstallMode \
  </dev/null >/dev/null 2>&1 || fail "no uninstall entry for the current user"
[ $status -eq 0 ] && echo "installed for the current user: $(echo $got), and the Start-menu entry"

# The installed program, from its place; the probe closes it by its close box.
export QTM614_WINE_KEEP_DISPLAY=1
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" bash -c '
  here=$1 prefix=$2 program=$3 probe=$4 work=$5
  "$here/wine_run.sh" "$prefix" "$program" 2>"$work/stderr" &
  pid=$!
  "$here/wine_run.sh" "$prefix" "$probe" "QTM614- 1-Wire demostration. Version: 29 Aug 16**B**" \
    "Temperature readings from QTM614" 30 "$work/screen.bmp"
  status=$?
  for _ in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  if kill -0 $pid 2>/dev/null; then
    echo "FAILED: qtm614.exe did not end after its close box" >&2
    kill $pid
    status=1
  fi
  wait $pid 2>/dev/null
  exit $status
' installer-smoke "$here" "$prefix" "$installed/qtm614.exe" "$probe" "$work" || fail "the installed program"
tr -d '\r' <"$work/stderr"
if [ -e "$settings" ]; then
  expected_settings=$(tr -d '\r' <"$installed/QTM614ini-default.txt")
  [ "$(tr -d '\r' <"$settings")" = "$expected_settings" ] || fail "settings saved: $(cat -A "$settings")"
  echo "settings saved to %APPDATA%\\QTM614\\QTM614ini.txt"
else
  fail "no settings at $settings"
fi
[ ! -e "$installed/QTM614ini.txt" ] || fail "a settings file beside the installed program"

stop_server
wine "$installed/uninstall.exe" /S </dev/null >/dev/null 2>&1
wineserver -w
[ ! -e "$installed" ] || fail "left after the uninstall: $(cd "$installed" && ls | tr '\n' ' ')"
[ ! -e "$shortcut" ] || fail "the Start-menu entry is left after the uninstall"
wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\QTM614' </dev/null \
  >/dev/null 2>&1 && fail "the uninstall entry is left after the uninstall"
[ -e "$settings" ] || fail "the uninstall removed the user's settings"
[ $status -eq 0 ] && echo "uninstalled: every installed file gone, the settings kept"
rm -rf "$appdata/Roaming/QTM614"

# For all users (Wine's user may): into Program Files and the common Start menu, and out again.
everyone="$prefix/drive_c/Program Files/QTM614"
common_shortcut="$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/QTM614.lnk"
wine "$setup" /S /AllUsers </dev/null >/dev/null 2>&1
wineserver -w
got=$(cd "$everyone" 2>/dev/null && ls | LC_ALL=C sort)
[ "$got" = "$want" ] || fail "installed for all users into $everyone: $(echo $got)"
[ -e "$common_shortcut" ] || fail "no Start-menu entry for all users"
wine "$everyone/uninstall.exe" /S </dev/null >/dev/null 2>&1
wineserver -w
[ ! -e "$everyone" ] && [ ! -e "$common_shortcut" ] || fail "left after the all-users uninstall"
wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\QTM614' </dev/null \
  >/dev/null 2>&1 && fail "the all-users uninstall entry is left"
[ $status -eq 0 ] && echo "for all users: installed and uninstalled"
exit $status
