#!/usr/bin/env bash
# lintian on the Debian package: no error, and no warning but the ones kept below, each for a
# reason that holds for this package.
#   deb_lintian_test.sh DEB
set -uo pipefail
deb=$1
here=$(dirname "$(readlink -f "$0")")
. "$here/require_tools.sh"
require_tools lintian
[ -e "$deb" ] || skip_or_fail "no $deb: scripts/package-deb.sh makes it (the test command does)"

# initial-upload-closes-no-bugs: the package is built from its own sources, not uploaded to
# Debian's archive, so no bug of Debian's asks for it and the first changelog entry closes none.
kept='^W: qtm614: initial-upload-closes-no-bugs \[usr/share/doc/qtm614/changelog\.Debian\.gz:1\]$'

report=$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v '^running with root privileges')
echo "$report"
unexpected=$(grep -E '^[EW]: ' <<<"$report" | grep -Ev "$kept")
if [ -n "$unexpected" ]; then
  echo "FAILED: lintian reports what the package must not have:" >&2
  echo "$unexpected" >&2
  exit 1
fi
echo "lintian: no errors; warnings kept: $(grep -Ec '^W: ' <<<"$report")"
