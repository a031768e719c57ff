#!/usr/bin/env bash
# Compiles the Java stand-ins and the driver, loads libgame.so into a JVM under
# -Xcheck:jni, once with every stand-in and once without the app's classes, and
# fails on a failed check or on any JNI warning or fatal error the JVM prints.
# Usage: run_java_tests.sh JAVAC JAVA SOURCE_DIR LIBGAME LIBPROBE ASSETS_DIR
set -euo pipefail
javac=$1 java=$2 src=$3 libgame=$4 libprobe=$5 assets=$6

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/full" "$work/missing" "$work/run"

mapfile -t sources < <(find "$src" -name '*.java' -not -path "$src/missing/*" -not -path "$src/device/*")
"$javac" -Xlint:-options -d "$work/full" "${sources[@]}"

# Without the app's classes: the driver, the recorder, the renderer, and the
# cut-down engine activity and bridge class.
(cd "$work/full" && cp --parents hiddentest/*.class org/lumo/engine/EngineRenderer.class "$work/missing/")
mapfile -t missing < <(find "$src/missing" -name '*.java')
"$javac" -Xlint:-options -cp "$work/missing" -d "$work/missing" "${missing[@]}"

# The game reads its assets from ./Resources and writes ./writable.
ln -s "$assets" "$work/run/Resources"

status=0
for mode in full missing; do
  out="$work/$mode.log"
  set +e
  (cd "$work/run" && rm -rf writable && "$java" -Xcheck:jni -cp "$work/$mode" hiddentest.Driver "$mode" "$libgame" "$libprobe") >"$out" 2>&1
  rc=$?
  set -e
  grep -E "^FAILED|^java host|WARNING in native method|FATAL|Exception in thread" "$out" || true
  if [ $rc -ne 0 ]; then
    echo "java host ($mode): driver exited with $rc"; tail -40 "$out"; status=1
  fi
  if grep -qE "WARNING in native method|FATAL" "$out"; then
    echo "java host ($mode): the JVM reported JNI misuse"; status=1
  fi
done
exit $status
