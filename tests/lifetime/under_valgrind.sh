#!/usr/bin/env bash
# Runs a program under valgrind memcheck: any invalid access fails it (exit 99).
# Exit 77 (skipped) when valgrind is not installed.
set -uo pipefail
if ! command -v valgrind > /dev/null; then
  echo "valgrind not installed: skipped"
  exit 77
fi
exec valgrind --tool=memcheck --error-exitcode=99 --leak-check=no --track-origins=no --quiet "$@"
