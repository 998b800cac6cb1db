#!/usr/bin/env bash
# Runs the Windows test of the stale-file clean-up's owner rule under Wine twice: as root, in the
# tree's prefix, and as uid 65534, in a prefix of that user's own (Wine runs only in a prefix its
# user owns). Each time FOLDER/<saver> holds a settings file and two temporary files of ours,
# five minutes old: "Mine01" of the user who saves and "Other1" of the other user, in a folder
# anyone may write to and without the sticky bit, so that only the program's own rule can keep
# the other user's file. Making files of two users needs root: elsewhere the test is skipped.
#
#   win32_owner_run.sh PREFIX FOLDER WINE_RUN PROGRAM
set -euo pipefail

prefix=$1 folder=$2 run=$3 program=$4
nobody=65534
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIPPED: files of two users can be made by root only" >&2
  exit 77
fi

as_nobody=(setpriv --reuid $nobody --regid $nobody --clear-groups)
if ! "${as_nobody[@]}" test -r "$program" -a -x "$run"; then
  echo "SKIPPED: uid $nobody cannot reach $program or $run (a folder on the way is closed to" \
       "other users)" >&2
  exit 77
fi

# The unprivileged user's own corner of the build tree: its prefix, its home.
corner=$(dirname "$prefix")/uid-$nobody
mkdir -p "$corner/home"
chown "$nobody:$nobody" "$corner" "$corner/home"

for saver in root nobody; do
  place=$folder/$saver
  rm -rf "$place"
  mkdir -p "$place"
  chmod 0777 "$place"
  printf '[Port]\r\nNumber=1\r\n' >"$place/settings.txt"
  chown "$nobody:$nobody" "$place/settings.txt"
  printf x >"$place/.settings.txt.saving-Mine01"
  printf x >"$place/.settings.txt.saving-Other1"
  if [ $saver = root ]; then
    chown "$nobody:$nobody" "$place/.settings.txt.saving-Other1"
  else
    chown "$nobody:$nobody" "$place/.settings.txt.saving-Mine01"
  fi
  touch -h -d '5 minutes ago' "$place"/.settings.txt.saving-*
  echo "== saved by $saver"
  if [ $saver = root ]; then
    QTM614_PREPARED_FOLDER=$place "$run" "$prefix" "$program"
  else
    "${as_nobody[@]}" env HOME="$corner/home" QTM614_PREPARED_FOLDER="$place" \
      "$run" "$corner/wine-prefix" "$program"
    # The prefix's wineserver runs as that user: stop it here, the test command does not know it.
    "${as_nobody[@]}" env WINEPREFIX="$corner/wine-prefix" wineserver -k 2>/dev/null || true
  fi
done
