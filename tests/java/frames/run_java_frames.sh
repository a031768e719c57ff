#!/usr/bin/env bash
# Level 1 played from Java by a shell that draws frames on demand
# (hiddentest.FramesDriver demand) and by one that draws every vsync (every),
# each in its own JVM under -Xcheck:jni: both must pass their checks and show
# the same outcome, and the frames each untouched screen drew in a minute are
# printed. Fails on a failed check, a different outcome, or any JNI warning or
# fatal error the JVM prints.
# Usage: run_java_frames.sh JAVAC JAVA JAVA_TESTS_DIR LIBGAME LIBPLAYPROBE LIBFRAMESPROBE ASSETS_DIR
set -euo pipefail
javac=$1 java=$2 src=$3 libgame=$4 libplay=$5 libframes=$6 assets=$7

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/classes" "$work/run"
mapfile -t sources < <(find "$src/org" "$src/hiddentest" "$src/play" "$src/frames" -name '*.java')
"$javac" -Xlint:-options -d "$work/classes" "${sources[@]}"
ln -s "$assets" "$work/run/Resources"

status=0
for mode in every demand; do
  set +e
  (cd "$work/run" && "$java" -Xcheck:jni -cp "$work/classes" hiddentest.FramesDriver "$mode" "$libgame" "$libplay" "$libframes") \
    >"$work/$mode.log" 2>&1
  rc=$?
  set -e
  grep -E "^FAILED|^java frames|^frames|^OUTCOME|WARNING in native method|FATAL|Exception in thread" "$work/$mode.log" |
    sed "s/^/$mode: /" || true
  if [ $rc -ne 0 ]; then echo "java frames ($mode): driver exited with $rc"; tail -30 "$work/$mode.log"; status=1; fi
  if grep -qE "WARNING|FATAL" "$work/$mode.log"; then
    echo "java frames ($mode): the JVM reported JNI misuse:"; grep -E -A6 "WARNING|FATAL" "$work/$mode.log" | head -20
    status=1
  fi
done
if [ "$(grep '^OUTCOME' "$work/every.log")" != "$(grep '^OUTCOME' "$work/demand.log")" ] || ! grep -q '^OUTCOME' "$work/demand.log"; then
  echo "java frames: the outcome on demand differs from the one drawn every frame"; status=1
fi
exit $status
