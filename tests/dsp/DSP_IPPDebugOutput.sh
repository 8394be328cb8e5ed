#!/usr/bin/env bash
# Runs the probe under Wine with the debugger channel on and checks that exactly one
# "IPP function not found: " line, naming ippsMul_32f, reached OutputDebugStringA.
set -u
wine_run=$1 probe=$2 module=$3
output=$(WINEDEBUG=+debugstr "$wine_run" "$probe" "$module" 2>&1)
status=$?
lines=$(printf '%s\n' "$output" | grep -c 'IPP function not found: ')
named=$(printf '%s\n' "$output" | grep -c 'IPP function not found: ippsMul_32f')
if [ "$status" -ne 0 ] || [ "$lines" -ne 1 ] || [ "$named" -ne 1 ]; then
  printf '%s\n' "$output" | grep -i 'debugstr\|IPP' | head -20
  echo "probe status $status, lines $lines, naming ippsMul_32f $named"
  exit 1
fi
echo "1 passed, 0 failed"
