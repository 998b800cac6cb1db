#!/bin/sh
# The driver library includes only itself and the clock below it, and only tests and benchmarks
# include its test doubles. Run with the repository's root folder.
cd "$1" || exit 2
status=0
upwards=$(grep -rn '#include "' platform/tmex |
  grep -v -E '#include "platform/(tmex|clock)/')
if [ -n "$upwards" ]; then
  echo "the driver library includes from outside itself:"
  echo "$upwards"
  status=1
fi
doubles=$(grep -rln '#include "platform/tmex/testing/' --include='*.cpp' --include='*.h' \
  app onewire readings conversions platform tools | grep -v '^platform/tmex/testing/')
if [ -n "$doubles" ]; then
  echo "code that ships includes the library's test doubles:"
  echo "$doubles"
  status=1
fi
[ $status -eq 0 ] && echo "the driver library's includes point down only"
exit $status
