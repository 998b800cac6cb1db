# Sourced by the packaging tests: require_tools TOOL... ends the test when a tool is missing, as
# a skip (status 77) that says so loudly, or as a failure under CI=true, where every package the
# tests need must be installed.
require_tools() {
  local missing=()
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "${CI:-}" = true ]; then
    echo "FAILED: missing ${missing[*]} (scripts/install-deps.sh installs them)" >&2
    exit 1
  fi
  echo "WARNING: SKIPPED: missing ${missing[*]} (scripts/install-deps.sh installs them)" >&2
  exit 77
}

# skip_or_fail MESSAGE: a skip with the message, or under CI=true a failure.
skip_or_fail() {
  if [ "${CI:-}" = true ]; then
    echo "FAILED: $1" >&2
    exit 1
  fi
  echo "WARNING: SKIPPED: $1" >&2
  exit 77
}
