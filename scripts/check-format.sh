#!/usr/bin/env bash
# Fails when a C++ file of the project differs from what clang-format makes of it (.clang-format).
# The version is pinned, and invoked by its versioned name: another version formats some
# constructs differently, so the check would give another answer on another machine.
set -euo pipefail
cd "$(dirname "$0")/.."
formatter=clang-format-14
command -v "$formatter" >/dev/null || {
  echo "check-format.sh: $formatter is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
}
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t files < <(find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
fi
"$formatter" --dry-run --Werror "${files[@]}"
echo "formatting: ${#files[@]} files as $formatter leaves them"
