#!/usr/bin/env bash
# Level 1 played from Java through GL (hiddentest.GlPlayDriver): makes the
# software renderer's reference pictures with the headless host, then runs the
# driver with libgame.so loaded into a JVM under -Xcheck:jni and an EGL context
# (Mesa, surfaceless platform) current on its thread. Fails on a failed check
# or on any JNI warning or fatal error the JVM prints.
# Usage: run_java_gl.sh JAVAC JAVA JAVA_TESTS_DIR HOST LIBEGLHELPER LIBGAME LIBPLAYPROBE ASSETS_DIR
set -euo pipefail
javac=$1 java=$2 src=$3 host=$4 libegl=$5 libgame=$6 libprobe=$7 assets=$8

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/classes" "$work/run" "$work/reference"
mapfile -t sources < <(find "$src/org" "$src/hiddentest" "$src/play" "$src/gl" -name '*.java' -not -name PlayDriver.java)
"$javac" -Xlint:-options -d "$work/classes" "${sources[@]}"
ln -s "$assets" "$work/run/Resources"

(cd "$work/reference" && "$host" --headless --surface 1280x800 --assets "$assets" --writable "$work/reference/writable" \
   --script "$src/gl/reference.script" > host.log 2>&1) || { echo "java gl: the headless host failed"; tail -20 "$work/reference/host.log"; exit 1; }

export EGL_PLATFORM=surfaceless
set +e
(cd "$work/run" && "$java" -Xcheck:jni -Djava.awt.headless=true -cp "$work/classes" hiddentest.GlPlayDriver \
   "$libegl" "$libgame" "$libprobe" "$work/reference") > "$work/out.log" 2>&1
rc=$?
set -e
grep -E "^FAILED|^java gl|^[EW]/|WARNING in native method|FATAL|Exception in thread" "$work/out.log" || true
status=0
if [ $rc -ne 0 ]; then
  echo "java gl: driver exited with $rc"; tail -40 "$work/out.log"; status=1
  # Keep the pictures for a look.
  mkdir -p java_gl_failed && cp "$work"/reference/*.png "$work"/run/java_gl_*.png java_gl_failed/ 2>/dev/null || true
fi
# Every picture and font of the play is found and read where the device reads
# them (assets by name under a relative directory).
if grep -qE "missing file|undecodable picture|cannot open font" "$work/out.log"; then
  echo "java gl: pictures or fonts not read:"; grep -E "missing file|undecodable picture|cannot open font" "$work/out.log" | sort | uniq -c | head; status=1
fi
if grep -qE "WARNING|FATAL" "$work/out.log"; then
  echo "java gl: the JVM reported JNI misuse:"; grep -E -A6 "WARNING|FATAL" "$work/out.log" | head -40; status=1
fi
exit $status
