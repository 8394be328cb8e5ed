#!/usr/bin/env bash
# Runs a Windows test with Wine's heap checking on (WINEDEBUG=-all,+heap validates the heap at
# every allocation), so that a write after free or a double free shows even where no sanitizer
# runs. Fails when the test fails or when any heap error or assertion is reported.
#   HeapCheck.sh TEST.exe SOURCE_ROOT [test arguments...]
set -u
TEST_EXE=$1
SOURCE_ROOT=$2
shift 2
LOG=$(mktemp /tmp/vp-heap.XXXXXX)
trap 'rm -f "$LOG"' EXIT
WINEDEBUG=-all,+heap "$SOURCE_ROOT/tools/wine-run" "$TEST_EXE" "$@" 2> "$LOG"
rc=$?
if grep -E -m 20 'err:heap|assertion|Assertion' "$LOG"; then
  echo "HeapCheck: heap errors reported under $TEST_EXE"
  exit 1
fi
[ $rc = 0 ] || { tail -n 40 "$LOG"; echo "HeapCheck: the test failed ($rc)"; }
exit $rc
