#!/usr/bin/env bash
# The software renderer's large-picture cases under valgrind memcheck: the
# renderer tests that draw through SDL's triangle filler, then the program
# with a scene squeezed by a tall banner report and with oversized but valid
# pictures (a 16384 x 1 alert body, a 12288 x 9216 level background). SDL is
# not built with the sanitizers, so only valgrind sees it read outside a
# picture. Usage: valgrind_renderer.sh STRESS_TESTS HIDDEN_OBJECTS ASSETS_DIR
# Exit 77 (skipped) when valgrind is not installed.
set -euo pipefail
tests=$1 program=$2 assets=$3
if ! command -v valgrind > /dev/null; then
  echo "valgrind not installed: renderer memcheck run skipped"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
memcheck() {  # name, command...
  local name=$1; shift
  set +e
  valgrind --tool=memcheck --error-exitcode=99 --track-origins=no --quiet "$@" > "$work/$name.out" 2> "$work/$name.err"
  local rc=$?
  set -e
  if [ $rc -ne 0 ]; then
    echo "memcheck $name failed with status $rc"
    head -60 "$work/$name.err"
    tail -5 "$work/$name.out"
    exit 1
  fi
  echo "memcheck $name: clean"
}

memcheck renderer_tests "$tests" --gtest_filter='RendererExtremes.*'

printf 'java ScaleMyView 1500\nwait 1\nscreenshot %s/squeezed.png\n' "$work" > "$work/squeezed.txt"
memcheck squeezed "$program" --headless --script "$work/squeezed.txt" --assets "$assets" --writable "$work/w1"
test -s "$work/squeezed.png" || { echo "no screenshot of the squeezed scene"; exit 1; }

# The same assets with two pictures replaced by oversized, valid ones.
cp -r "$assets" "$work/assets"
/usr/bin/python3 - "$work/assets" <<'PY'
import sys
from PIL import Image
Image.new('RGBA', (16384, 1), (200, 100, 50, 255)).save(sys.argv[1] + '/alert_body.png')
Image.new('RGB', (12288, 9216), (30, 140, 60)).save(sys.argv[1] + '/Backgrounds-Level-01.png')
PY
printf 'wait 0.5\ntap 330 262\nwait 1\nscreenshot %s/alert.png\n' "$work" > "$work/alert.txt"
memcheck oversized_alert "$program" --headless --gallery --script "$work/alert.txt" --assets "$work/assets" --writable "$work/w2"
printf 'open Level1Scene\nframes 3\nscreenshot %s/level.png\n' "$work" > "$work/level.txt"
memcheck oversized_background "$program" --headless --script "$work/level.txt" --assets "$work/assets" --writable "$work/w3"
test -s "$work/level.png" || { echo "no screenshot of the level"; exit 1; }
