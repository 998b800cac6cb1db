#!/usr/bin/env bash
# The files the package installs, as the distribution's tools check them: the desktop entry, the
# AppStream metainfo, every man page (rendered without a warning) and the logger's service.
#   packaging_files_test.sh SOURCE_DIR PACKAGING_BUILD_DIR
set -uo pipefail
source=$1 built=$2
here=$(dirname "$(readlink -f "$0")")
. "$here/require_tools.sh"
require_tools desktop-file-validate appstreamcli groff man systemd-analyze

status=0
fail() { echo "FAILED: $*" >&2; status=1; }

id=org.qtm614.QTM614
out=$(desktop-file-validate "$source/packaging/linux/$id.desktop" 2>&1) && [ -z "$out" ] ||
  fail "desktop-file-validate: $out"
out=$(appstreamcli validate --no-net "$built/$id.metainfo.xml" 2>&1) || fail "appstreamcli: $out"

pages=("$built"/man/*.1)
[ ${#pages[@]} -ge 3 ] && [ -e "${pages[0]}" ] || fail "no man pages in $built/man"
for page in "${pages[@]}"; do
  # groff's warnings of every kind, and man's own view of the page.
  out=$(groff -man -ww -z "$page" 2>&1)
  [ -z "$out" ] || fail "groff -man -ww $page: $out"
  out=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$out" ] || fail "man -l $page: $out"
  echo "man page $(basename "$page"): renders without warnings"
done

# The unit's own keys as systemd reads them, for an instance named "test". The package is not
# installed here: the logger's program is stood in for by /usr/bin/true, and its man page is not
# looked up (deb_install_test.sh verifies the installed unit as it is).
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unit=$work/qtm614-log@test.service
sed -e 's|^ExecStart=/usr/bin/qtm614-log |ExecStart=/usr/bin/true |' \
    -e 's|^Documentation=man:qtm614-log(1) |Documentation=|' \
    "$source/packaging/linux/qtm614-log@.service" >"$unit"
out=$(systemd-analyze verify "$unit" 2>&1)
[ -z "$out" ] || fail "systemd-analyze verify: $out"
# The logger opens serial ports: nothing may close the devices to it (ProtectClock= implies a
# DeviceAllow=, which closes every other device).
closing=$(grep -E '^(PrivateDevices=yes|DevicePolicy=|DeviceAllow=|ProtectClock=yes)' \
  "$source/packaging/linux/qtm614-log@.service")
[ -z "$closing" ] || fail "the unit closes the serial ports to the logger: $closing"
[ $status -ne 0 ] || echo "desktop entry, metainfo, man pages and the service's unit are valid"
exit $status
