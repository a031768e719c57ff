#!/usr/bin/env bash
# A short headless play of the whole program under valgrind memcheck: any
# invalid access, use of uninitialised memory or definite leak fails it.
# Usage: valgrind_smoke.sh HIDDEN_OBJECTS ASSETS_DIR
# Exit 77 (skipped) when valgrind is not installed.
set -euo pipefail
program=$1 assets=$2
if ! command -v valgrind > /dev/null; then
  echo "valgrind not installed: memcheck smoke run skipped"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/script.txt" <<'SCRIPT'
wait 0.5
tap 252 85
wait 1.5
open LevelSelectionScene
frames 2
open Level1Scene
frames 2
tap 240 300
tap 100 250
tap 460 300
java ScaleMyView 85
wait 1
pause
resume
back
wait 1
open LevelFailedScene
frames 2
back
frames 2
dump
quit
SCRIPT
set +e
valgrind --tool=memcheck --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite \
  --show-leak-kinds=definite --track-origins=no --quiet \
  "$program" --headless --script "$work/script.txt" --assets "$assets" --writable "$work/writable" \
  > "$work/out.txt" 2> "$work/valgrind.txt"
rc=$?
set -e
if [ $rc -ne 0 ]; then
  echo "memcheck smoke run failed with status $rc"
  cat "$work/valgrind.txt" | head -100
  tail -5 "$work/out.txt"
  exit 1
fi
if ! grep -q '"scene":"LevelSelectionScene"' "$work/out.txt"; then
  echo "the script did not end on the level selection:"
  cat "$work/out.txt" | tail -20
  exit 1
fi
echo "memcheck: clean ($(grep -c . "$work/out.txt") lines of output)"
