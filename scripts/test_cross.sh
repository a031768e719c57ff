#!/usr/bin/env bash
# The ARM stages of the test command: the device configuration (GAME_DEVICE,
# which cross compiling turns on: the engine's core, the game, libgame.so and
# every test program that needs no SDL) cross-built for arm64 and 32-bit ARM
# (armhf) with Debian's cross compilers and multiarch libraries
# (cmake/toolchains/), its tests run under qemu-user through ctest.
# Needs `scripts/setup.sh --cross`.   Usage: test_cross.sh [arm64] [armhf]
# JOBS: build and test jobs (all cores); GAME_ASSETS_DIR: assets another tree
# generated (the test command's shared copy), else each tree generates its own;
# LINE_TABLES_ONLY=ON: line tables alone for debug information.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${JOBS:-$(nproc)}
arches=("$@")
[ ${#arches[@]} -gt 0 ] || arches=(arm64 armhf)
for arch in "${arches[@]}"; do
  case "$arch" in
    arm64) triple=aarch64-linux-gnu ;;
    armhf) triple=arm-linux-gnueabihf ;;
    *) echo "usage: test_cross.sh [arm64] [armhf]"; exit 2 ;;
  esac
  echo "== ARM stage: $arch (built by $triple-g++, tests under qemu-user)"
  start=$(date +%s)
  cmake -S . -B "build-$arch" -DCMAKE_TOOLCHAIN_FILE="cmake/toolchains/$triple.cmake" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_BENCH=OFF -DLINE_TABLES_ONLY="${LINE_TABLES_ONLY:-OFF}" \
        -DGAME_ASSETS_DIR="${GAME_ASSETS_DIR:-}" > /dev/null
  cmake --build "build-$arch" -j "$JOBS"
  ctest --test-dir "build-$arch" --output-on-failure -j "$JOBS"
  echo "== ARM stage $arch: $(( $(date +%s) - start )) s"
done
