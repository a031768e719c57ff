#!/usr/bin/env bash
# Set-up, build (plain and ASan + UBSan) and every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --asan
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
echo "== tests (plain build)"
ctest --test-dir build --output-on-failure -j "$(nproc)"
echo "== tests (ASan + UBSan build)"
ctest --test-dir build-asan --output-on-failure -j "$(nproc)"
echo "== all tests passed"
