#!/usr/bin/env bash
# Runs a check that must fail: exit code 1 and each expected line in its output.
# Usage: expect_failure.sh EXPECTED... -- COMMAND...
set -uo pipefail
expected=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do expected+=("$1"); shift; done
shift
out=$("$@" 2>&1); rc=$?
echo "$out"
[ $rc -eq 1 ] || { echo "expect_failure: exit code $rc, not 1"; exit 1; }
for e in "${expected[@]}"; do
  grep -qF -- "$e" <<<"$out" || { echo "expect_failure: no line with: $e"; exit 1; }
done
echo "expect_failure: failed as it must"
