#!/bin/sh
# Fails when a program that ships carries one of the library's test doubles.
status=0
for program in "$@"; do
  found=$(nm -C "$program" | grep -E 'ScriptedPort|setCallObserver|resetLibraryForTests|lineStatistics|countingSerialOpener|W1KernelModel')
  if [ -n "$found" ]; then
    echo "$program links test doubles:"
    echo "$found" | head -5
    status=1
  fi
done
[ $status -eq 0 ] && echo "no test doubles in $# programs"
exit $status
