#!/usr/bin/env bash
# The Debian package on this machine, as a user meets it: installed with dpkg -i, the scanner
# lists simulated network 2, the program starts on a virtual display, reads, and at Quit writes
# its settings to the user's XDG folder; the installed service's unit verifies cleanly; dpkg -r
# leaves none of the package's files behind. The machine is left as it was found: a qtm614
# package installed already is not touched (the test fails instead).
#   deb_install_test.sh DEB SCREEN_GRAB MEMO_RECTANGLE_PROGRAM
set -uo pipefail
deb=$1 grab=$2 rectangle=$3
here=$(dirname "$(readlink -f "$0")")
. "$here/require_tools.sh"
require_tools dpkg dpkg-deb xvfb-run xdotool systemd-analyze
[ -e "$deb" ] || skip_or_fail "no $deb: scripts/package-deb.sh makes it (the test command does)"
[ "$(id -u)" -eq 0 ] || skip_or_fail "installing a package needs root"
if dpkg-query -W -f='${Status}' qtm614 2>/dev/null | grep -q "ok installed"; then
  echo "FAILED: a qtm614 package is installed on this machine already; it is left alone" >&2
  exit 1
fi

work=$(mktemp -d)
chmod 0755 "$work"
installed=0
# dpkg waits for nobody: another apt or dpkg run holding its lock is waited for here, at most
# five minutes.
run_dpkg() {
  local deadline=$((SECONDS + 300)) out
  while :; do
    out=$(dpkg "$@" 2>&1) && return 0
    if grep -q 'lock' <<<"$out" && [ $SECONDS -lt $deadline ]; then
      sleep 1
      continue
    fi
    echo "$out" >&2
    return 1
  done
}
cleanup() {
  [ $installed -eq 1 ] && run_dpkg -r qtm614 >/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

status=0
fail() { echo "FAILED: $*" >&2; status=1; }

# What the package holds, and which of those paths the machine had before (shared folders).
mapfile -t paths < <(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|; s|/$||' | grep -v '^/*$')
existed=()
for p in "${paths[@]}"; do [ -e "$p" ] && existed+=("$p"); done

run_dpkg -i "$deb" || { echo "FAILED: dpkg -i $deb" >&2; exit 1; }
installed=1
echo "installed $(basename "$deb")"

scan=$(/usr/bin/qtm614-scan 0 2 2>&1)
expected='^EC000803B54E1710  DS18S20  [0-9.]+ C
A10000A4C1D70228  DS18B20  [0-9.]+ C
0F0000A4C19E3128  DS18B20  [0-9.]+ C$'
if [[ $scan =~ $expected ]]; then echo "qtm614-scan 0 2: the three chips"; else fail "qtm614-scan 0 2 gave: $scan"; fi

# The installed README's examples call the installed programs.
readme=/usr/share/doc/qtm614/README.md
examples=0
while read -r command; do
  examples=$((examples + 1))
  [ "$(command -v "$command")" = "/usr/bin/$(basename "$command")" ] ||
    fail "$readme calls $command, which is not the installed program"
done < <(sed -nE 's/^    (\$ )?([^ ]*(qtm614-scan|qtm614-log|ds2480b-emulator)) .*/\2/p' "$readme")
[ $examples -ge 5 ] || fail "$readme has $examples examples that call the programs"
echo "$readme: its $examples examples call the installed programs"

# The installed program with a fresh user's folders, on a display of its own. With no window
# manager the windows stand at their layout's places: the readings memo's free part is the
# rectangle that readings_memo_rectangle takes from the layout tables, as for the build tree's
# reading smoke test; Quit is at 352,119 (75 x 25) in the main window, whose client area starts at
# 7,114.
mkdir -p "$work/home"
export HOME=$work/home XDG_CONFIG_HOME=$work/config
unset QT_QPA_PLATFORM
settings=$XDG_CONFIG_HOME/qtm614/QTM614ini.txt
xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" bash -c '
  grab=$1 work=$2 settings=$3 memo=$4
  /usr/bin/qtm614 2>"$work/stderr" &
  pid=$!
  # Reading lines within 20 s (the first comes after about a second).
  shown=0
  for _ in $(seq 40); do
    sleep 0.5
    kill -0 $pid 2>/dev/null || { echo "FAILED: qtm614 ended by itself" >&2; exit 1; }
    # shellcheck disable=SC2086 # the rectangle is four numbers
    "$grab" "$work/screen.png" $memo 2>/dev/null && { shown=1; break; }
  done
  [ $shown -eq 1 ] || { echo "FAILED: no reading lines on the screen within 20 s" >&2; kill $pid; exit 1; }
  main=$(xdotool search --name "^QTM614- 1-Wire demostration" | head -1)
  [ -n "$main" ] && xdotool windowraise "$main"
  xdotool mousemove 396 245 click 1
  # The settings are written before the closing box, which stays up until answered.
  saved=0
  for _ in $(seq 100); do [ -e "$settings" ] && { saved=1; break; }; sleep 0.1; done
  kill $pid 2>/dev/null
  wait $pid 2>/dev/null
  [ $saved -eq 1 ] || { echo "FAILED: no settings at $settings within 10 s of Quit" >&2; exit 1; }
' deb-smoke "$grab" "$work" "$settings" "$("$rectangle")" || status=1
echo "program's standard error:"
cat "$work/stderr" 2>/dev/null
grep -qxF "qtm614: settings file $settings (not there yet: starting from /usr/share/qtm614/QTM614ini-default.txt)" \
  "$work/stderr" || fail "standard error does not name the settings file"
if [ -e "$settings" ]; then
  expected_settings=$(sed 's/\r$//; s/$/\r/' /usr/share/qtm614/QTM614ini-default.txt)
  [ "$(cat "$settings")" = "$expected_settings" ] || fail "settings written: $(cat -A "$settings")"
  echo "settings written at Quit to $settings"
fi

unit=/usr/lib/systemd/system/qtm614-log@.service
[ -e "$unit" ] || fail "the package holds no $unit"
ln -s "$unit" "$work/qtm614-log@test.service"
out=$(systemd-analyze verify "$work/qtm614-log@test.service" 2>&1)
[ -z "$out" ] || fail "systemd-analyze verify $unit: $out"
echo "installed unit verified"

run_dpkg -r qtm614 || fail "dpkg -r qtm614"
installed=0
left=()
for p in "${paths[@]}"; do
  [ -e "$p" ] || [ -L "$p" ] || continue
  printf '%s\n' "${existed[@]}" | grep -qxF "$p" || left+=("$p")
done
if [ ${#left[@]} -eq 0 ]; then
  echo "dpkg -r left none of the package's ${#paths[@]} paths behind"
else
  fail "left behind after dpkg -r: ${left[*]}"
fi
exit $status
