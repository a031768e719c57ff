#!/usr/bin/env bash
# The clang + libc++ stage of the test command: the device configuration
# (-DGAME_DEVICE=ON: libgame.so, the tests that need no SDL, the product checks
# and the Java tests) built as the Android NDK builds it, with clang and LLVM's
# libc++ instead of GCC and libstdc++, and with the ARM builds' warnings as
# errors. GoogleTest is built here from Debian's sources (googletest) with the
# same standard library: its packaged binaries are libstdc++'s.
# Needs clang, libc++-dev, libc++abi-dev and googletest (scripts/setup.sh --libcxx).
# JOBS, GAME_ASSETS_DIR and LINE_TABLES_ONLY as in scripts/test_cross.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${JOBS:-$(nproc)}
echo "== clang + libc++ stage (device configuration)"
start=$(date +%s)
libcxx=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS=-stdlib=libc++
        -DCMAKE_BUILD_TYPE=RelWithDebInfo)
gtest=$PWD/build-libcxx-gtest
# GoogleTest itself without debug information (Release): nobody steps into it.
cmake -S /usr/src/googletest -B "$gtest/build" "${libcxx[@]}" -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON \
      -DCMAKE_INSTALL_PREFIX="$gtest/install" > /dev/null
cmake --build "$gtest/build" -j "$JOBS" --target install > /dev/null
cmake -S . -B build-libcxx "${libcxx[@]}" -DGAME_DEVICE=ON -DBUILD_BENCH=OFF -DLINE_TABLES_ONLY="${LINE_TABLES_ONLY:-OFF}" \
      -DGTest_DIR="$gtest/install/lib/cmake/GTest" -DGAME_ASSETS_DIR="${GAME_ASSETS_DIR:-}" > /dev/null
cmake --build build-libcxx -j "$JOBS"
ctest --test-dir build-libcxx --output-on-failure -j "$JOBS"
echo "== clang + libc++ stage: $(( $(date +%s) - start )) s"
