#!/usr/bin/env bash
# A GL driver (hiddentest.GlPlayDriver by default) played from Java: makes the
# software renderer's reference pictures with the headless host at each
# surface size (REFERENCE_DIR/WxH/), then runs the driver with libgame.so
# loaded into a JVM under -Xcheck:jni and an EGL context (Mesa, surfaceless
# platform, OpenGL ES 2.0) current on its thread, with PRELOAD (a GL shim) in
# front when given. Fails on a failed check, a crash, a picture or font not
# read, or any JNI warning or fatal error the JVM prints.
# Usage: run_java_gl.sh JAVAC JAVA JAVA_TESTS_DIR HOST LIBEGLHELPER LIBGAME LIBPLAYPROBE ASSETS_DIR
#                       [DRIVER SCRIPT SIZES [PRELOAD]]
# (SCRIPT is a file of tests/java/gl; SIZES a comma-separated list such as 1920x1080,800x1280.)
set -euo pipefail
javac=$1 java=$2 src=$3 host=$4 libegl=$5 libgame=$6 libprobe=$7 assets=$8
driver=${9:-GlPlayDriver} script=${10:-reference.script} sizes=${11:-1280x800} preload=${12:-}
name="java gl ($driver)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/classes" "$work/run"
mapfile -t sources < <(find "$src/org" "$src/hiddentest" "$src/play" "$src/gl" -name '*.java' -not -name PlayDriver.java)
"$javac" -Xlint:-options -d "$work/classes" "${sources[@]}"
ln -s "$assets" "$work/run/Resources"

for size in ${sizes//,/ }; do
  ref="$work/reference/$size"
  mkdir -p "$ref"
  (cd "$ref" && "$host" --headless --surface "$size" --assets "$assets" --writable "$ref/writable" \
     --script "$src/gl/$script" > host.log 2>&1) || { echo "$name: the headless host failed at $size"; tail -20 "$ref/host.log"; exit 1; }
done

set +e
(cd "$work/run" && env EGL_PLATFORM=surfaceless MESA_GLES_VERSION_OVERRIDE=2.0 ${preload:+LD_PRELOAD="$preload"} \
   "$java" -Xcheck:jni -Djava.awt.headless=true -cp "$work/classes" "hiddentest.$driver" \
   "$libegl" "$libgame" "$libprobe" "$work/reference") > "$work/out.log" 2>&1
rc=$?
set -e
grep -E "^FAILED|^java gl|^[EW]/|WARNING in native method|FATAL|Exception in thread" "$work/out.log" || true
status=0
if [ $rc -ne 0 ]; then
  echo "$name: driver exited with $rc"; tail -40 "$work/out.log"; status=1
  # Keep the pictures for a look.
  mkdir -p "java_gl_failed/$driver" && cp -r "$work"/reference "$work"/run/java_gl_*.png "java_gl_failed/$driver/" 2>/dev/null || true
fi
# Every picture and font of the play is found and read where the device reads
# them (assets by name under a relative directory).
if grep -qE "missing file|undecodable picture|cannot open font" "$work/out.log"; then
  echo "$name: pictures or fonts not read:"; grep -E "missing file|undecodable picture|cannot open font" "$work/out.log" | sort | uniq -c | head; status=1
fi
if grep -qE "WARNING|FATAL" "$work/out.log"; then
  echo "$name: the JVM reported JNI misuse:"; grep -E -A6 "WARNING|FATAL" "$work/out.log" | head -40; status=1
fi
exit $status
