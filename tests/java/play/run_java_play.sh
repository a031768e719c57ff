#!/usr/bin/env bash
# Plays level 1 from Java (hiddentest.PlayDriver) with libgame.so loaded into a
# JVM under -Xcheck:jni, and fails on a failed check or on any JNI warning or
# fatal error the JVM prints.
# Usage: run_java_play.sh JAVAC JAVA JAVA_TESTS_DIR LIBGAME LIBPLAYPROBE ASSETS_DIR
set -euo pipefail
javac=$1 java=$2 src=$3 libgame=$4 libprobe=$5 assets=$6

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/classes" "$work/run"
# The Java stand-ins of the app (not the cut-down ones) and the play driver.
mapfile -t sources < <(find "$src/org" "$src/hiddentest" "$src/play" -name '*.java')
"$javac" -Xlint:-options -d "$work/classes" "${sources[@]}"
ln -s "$assets" "$work/run/Resources"

set +e
(cd "$work/run" && "$java" -Xcheck:jni -cp "$work/classes" hiddentest.PlayDriver "$libgame" "$libprobe") > "$work/out.log" 2>&1
rc=$?
set -e
grep -E "^FAILED|^java play|WARNING in native method|FATAL|Exception in thread" "$work/out.log" || true
status=0
if [ $rc -ne 0 ]; then
  echo "java play: driver exited with $rc"; tail -40 "$work/out.log"; status=1
fi
if grep -qE "WARNING|FATAL" "$work/out.log"; then
  echo "java play: the JVM reported JNI misuse:"; grep -E -A6 "WARNING|FATAL" "$work/out.log" | head -40; status=1
fi
exit $status
