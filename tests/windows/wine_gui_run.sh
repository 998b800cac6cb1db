#!/usr/bin/env bash
# Runs a windowed program of the Windows tree under Wine on a display of its own (Xvfb):
#
#   wine_gui_run.sh PREFIX PROGRAM [ARG...]
#
# as wine_run.sh does, with the display kept. Tests that use it hold the "xvfb" resource lock, so
# that no two pick the same free display number.
here=$(dirname "$(readlink -f "$0")")
export QTM614_WINE_KEEP_DISPLAY=1
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$here/wine_run.sh" "$@"
