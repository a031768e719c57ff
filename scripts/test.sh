#!/usr/bin/env bash
# The test command. Set-up and the plain and ASan + UBSan builds (build/,
# build-asan/), every test in both; then the ThreadSanitizer and fuzzing
# stages, the clang + libc++ stage (the device configuration as the Android
# NDK builds it) and the ARM stages (arm64 and armhf under qemu-user).
# Nothing is built that is not run (no benchmarks: `scripts/setup.sh` builds
# them), and the assets are generated once, in build/, and read by every other
# tree (GAME_ASSETS_DIR). The last five stages are independent: with 6 cores
# or more (TEST_PARALLEL=1 forces it, =0 keeps them serial) they run side by
# side. The plain and ASan tests stay one after the other: side by side, the
# ASan window's frame rate fell below its test's floor. Every tree keeps line
# tables alone for its debug information (LINE_TABLES_ONLY: backtraces keep
# file and line, compiling and linking take about a third less). Each stage
# writes build-logs/STAGE.log, printed whole when it fails, and says its wall
# and CPU (user + system) time; every stage after the builds runs even when one
# fails, and the command exits non-zero if any did.
set -uo pipefail
cd "$(dirname "$0")/.."
CORES=$(nproc)
PARALLEL=${TEST_PARALLEL:-$([ "$CORES" -ge 6 ] && echo 1 || echo 0)}
LOGS=$PWD/build-logs
rm -rf "$LOGS"; mkdir -p "$LOGS"
export GAME_ASSETS_DIR=$PWD/build/Resources
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LINE_TABLES_ONLY=ON
started=$(date +%s)

load() { cut -d' ' -f1 /proc/loadavg; }
# CPU seconds (user + system) of this shell's waited-for children so far.
children_cpu() { awk '{ printf "%.0f", ($16 + $17) / 100 }' "/proc/$1/stat"; }
# stage NAME COMMAND...: runs COMMAND with its output in build-logs/NAME.log;
# prints its wall and CPU time (and the load average) or, when it fails, its log.
stage() {
  local name=$1; shift
  local log=$LOGS/$name.log start=$SECONDS rc=0 me=$BASHPID cpu
  echo "== $name: started (load $(load))"
  cpu=$(children_cpu "$me")
  ( "$@" ) > "$log" 2>&1 || rc=$?
  cpu=$(( $(children_cpu "$me") - cpu ))
  if [ $rc -eq 0 ]; then
    echo "== $name: passed in $(( SECONDS - start )) s, CPU $cpu s (load $(load))"
  else
    echo "== $name: FAILED (exit $rc) after $(( SECONDS - start )) s, CPU $cpu s; its log, $log:"
    cat "$log"
    echo "== end of $name's log"
  fi
  return $rc
}

tsan() {  # Java callbacks handed over to the engine thread while it draws, and
          # the app package replaced while assets are read (engine and game under TSan)
  cmake -S . -B build-tsan -DTSAN=ON -DBUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DLINE_TABLES_ONLY=ON -DGAME_ASSETS_DIR="$GAME_ASSETS_DIR" &&
  cmake --build build-tsan -j "$JOBS" --target stress_handover_tests asset_source_tests &&
  TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan -R '^(stress_handover|asset_source_threads)$' \
        --output-on-failure
}
fuzz() {  # particle property lists and the PNG reader, each fuzzed for a bounded
          # time (about 20 s, side by side) from its seed corpus
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -DFUZZ=ON -DBUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DLINE_TABLES_ONLY=ON -DGAME_ASSETS_DIR="$GAME_ASSETS_DIR" &&
  cmake --build build-fuzz -j "$JOBS" --target particle_plist_fuzzer png_fuzzer &&
  ctest --test-dir build-fuzz -L fuzz --output-on-failure -j 2
}

stage setup bash scripts/setup.sh --asan --cross --libcxx --no-bench || exit 1
failed=()
stage tests-plain ctest --test-dir build --output-on-failure -j "$CORES" || failed+=(tests-plain)
stage tests-asan ctest --test-dir build-asan --output-on-failure -j "$CORES" || failed+=(tests-asan)

LATER=(tsan fuzz libcxx arm64 armhf)
run_later() {
  case "$1" in
    tsan) stage tsan tsan ;;
    fuzz) stage fuzz fuzz ;;
    libcxx) stage libcxx bash scripts/test_libcxx.sh ;;
    arm64|armhf) stage "$1" bash scripts/test_cross.sh "$1" ;;
  esac
}
if [ "$PARALLEL" = 1 ]; then
  # Each side-by-side stage gets a share of the cores (a little over, as a
  # build's links and its slowest units leave cores idle).
  export JOBS=$(( (2 * CORES + ${#LATER[@]} - 1) / ${#LATER[@]} ))
  declare -A pids
  for s in "${LATER[@]}"; do run_later "$s" & pids[$s]=$!; done
  for s in "${LATER[@]}"; do wait "${pids[$s]}" || failed+=("$s"); done
else
  export JOBS=$CORES
  for s in "${LATER[@]}"; do run_later "$s" || failed+=("$s"); done
fi

total=$(( $(date +%s) - started ))
if [ ${#failed[@]} -gt 0 ]; then
  echo "== FAILED: ${failed[*]} (in $total s; logs in $LOGS)"
  exit 1
fi
echo "== all tests passed in $total s, CPU $(children_cpu $$) s (load $(load))"
