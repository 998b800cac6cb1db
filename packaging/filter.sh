#!/bin/sh
# Runs a filter program on one file: filter.sh IN OUT PROGRAM [ARG...] is PROGRAM ARG... <IN >OUT,
# with OUT left out when the program fails (so that the build tries again).
in=$1 out=$2
shift 2
"$@" <"$in" >"$out.part" && mv "$out.part" "$out" || { rm -f "$out.part"; exit 1; }
