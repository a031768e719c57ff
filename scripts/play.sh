#!/usr/bin/env bash
# Set-up, build, and play the game in a window (extra arguments go to the game).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display here: run headless instead, e.g. build/hidden-objects --headless --script my.script"
  exit 1
fi
exec build/hidden-objects "$@"
