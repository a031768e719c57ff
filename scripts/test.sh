#!/usr/bin/env bash
# Set-up, build (plain and ASan + UBSan) and every test; then the ThreadSanitizer
# and fuzzing stages, the clang + libc++ stage (the device configuration as the
# Android NDK builds it) and the ARM stages (arm64 and armhf under qemu-user).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --asan --cross --libcxx
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
echo "== tests (plain build)"
ctest --test-dir build --output-on-failure -j "$(nproc)"
echo "== tests (ASan + UBSan build)"
ctest --test-dir build-asan --output-on-failure -j "$(nproc)"
# ---- ThreadSanitizer: Java callbacks handed over to the engine thread while
# it draws, and the app package replaced while assets are read. Only those
# test targets are built (engine and game code under TSan).
echo "== ThreadSanitizer (callback hand-over, package replaced under reads)"
cmake -S . -B build-tsan -DTSAN=ON -DBUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build-tsan -j "$(nproc)" --target stress_handover_tests engine_tests
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan -R '^(stress_handover|asset_source_threads)$' --output-on-failure
# ---- end of ThreadSanitizer
# ---- fuzzing (particle property lists, PNG reader): a clang build with
# libFuzzer; each reader is fuzzed for a bounded time (about 20 s) from its
# seed corpus.
echo "== fuzzing (clang + libFuzzer build)"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DFUZZ=ON -DBUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build-fuzz -j "$(nproc)" --target particle_plist_fuzzer png_fuzzer
ctest --test-dir build-fuzz -L fuzz --output-on-failure
# ---- end of fuzzing
# ---- clang + libc++: the device configuration, its SDL-free and Java tests
# and the product checks, built with clang and LLVM's libc++.
bash scripts/test_libcxx.sh
# ---- end of clang + libc++
# ---- ARM: cross builds for arm64 and armhf, their tests under qemu-user.
bash scripts/test_cross.sh arm64 armhf
# ---- end of ARM
echo "== all tests passed"
