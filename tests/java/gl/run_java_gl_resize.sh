#!/usr/bin/env bash
# A new surface size after a context loss (hiddentest.GlResizeDriver): makes
# the software renderer's reference pictures at 1920x1080 and 800x1280 with the
# headless host, then runs the driver with libgame.so loaded into a JVM under
# -Xcheck:jni and an EGL context (Mesa, surfaceless platform) current on its
# thread. Fails on a failed check or on any JNI warning or fatal error the JVM
# prints.
# Usage: run_java_gl_resize.sh JAVAC JAVA JAVA_TESTS_DIR HOST LIBEGLHELPER LIBGAME LIBPLAYPROBE ASSETS_DIR
set -euo pipefail
javac=$1 java=$2 src=$3 host=$4 libegl=$5 libgame=$6 libprobe=$7 assets=$8

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/classes" "$work/run"
mapfile -t sources < <(find "$src/org" "$src/hiddentest" "$src/play" "$src/gl" -name '*.java' -not -name PlayDriver.java)
"$javac" -Xlint:-options -d "$work/classes" "${sources[@]}"
ln -s "$assets" "$work/run/Resources"

for size in 1920x1080 800x1280; do
  mkdir -p "$work/reference/$size"
  (cd "$work/reference/$size" && "$host" --headless --surface "$size" --assets "$assets" --writable "$work/reference/$size/writable" \
     --script "$src/gl/reference.script" > host.log 2>&1) || { echo "java gl resize: the headless host failed at $size"; tail -20 "$work/reference/$size/host.log"; exit 1; }
done

export EGL_PLATFORM=surfaceless
set +e
(cd "$work/run" && "$java" -Xcheck:jni -Djava.awt.headless=true -cp "$work/classes" hiddentest.GlResizeDriver \
   "$libegl" "$libgame" "$libprobe" "$work/reference") > "$work/out.log" 2>&1
rc=$?
set -e
grep -E "^FAILED|^java gl resize|WARNING in native method|FATAL|Exception in thread" "$work/out.log" || true
status=0
if [ $rc -ne 0 ]; then echo "java gl resize: driver exited with $rc"; tail -40 "$work/out.log"; status=1; fi
if grep -qE "WARNING|FATAL" "$work/out.log"; then
  echo "java gl resize: the JVM reported JNI misuse:"; grep -E -A6 "WARNING|FATAL" "$work/out.log" | head -40; status=1
fi
exit $status
