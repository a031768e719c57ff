#!/usr/bin/env bash
# A level paused and resumed three times from Java through GL
# (hiddentest.GlContextDriver), each time with a new context at the old one's
# address (the same-address shim preloaded into the JVM) on OpenGL ES 2.0:
# makes the software renderer's reference pictures with the headless host,
# then runs the driver under -Xcheck:jni. Fails on a failed check, a crash,
# or any JNI warning or fatal error the JVM prints.
# Usage: run_java_gl_context.sh JAVAC JAVA JAVA_TESTS_DIR HOST LIBEGLHELPER LIBGAME LIBPLAYPROBE ASSETS_DIR SHIM
set -euo pipefail
javac=$1 java=$2 src=$3 host=$4 libegl=$5 libgame=$6 libprobe=$7 assets=$8 shim=$9

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/classes" "$work/run" "$work/reference"
mapfile -t sources < <(find "$src/org" "$src/hiddentest" "$src/play" "$src/gl" -name '*.java' -not -name PlayDriver.java)
"$javac" -Xlint:-options -d "$work/classes" "${sources[@]}"
ln -s "$assets" "$work/run/Resources"

(cd "$work/reference" && "$host" --headless --surface 1280x800 --assets "$assets" --writable "$work/reference/writable" \
   --script "$src/gl/context.script" > host.log 2>&1) || { echo "java gl context: the headless host failed"; tail -20 "$work/reference/host.log"; exit 1; }

set +e
(cd "$work/run" && EGL_PLATFORM=surfaceless MESA_GLES_VERSION_OVERRIDE=2.0 LD_PRELOAD="$shim" \
   "$java" -Xcheck:jni -Djava.awt.headless=true -cp "$work/classes" hiddentest.GlContextDriver \
   "$libegl" "$libgame" "$libprobe" "$work/reference") > "$work/out.log" 2>&1
rc=$?
set -e
grep -E "^FAILED|^java gl|^[EW]/|WARNING in native method|FATAL|Exception in thread" "$work/out.log" || true
status=0
if [ $rc -ne 0 ]; then
  echo "java gl context: driver exited with $rc"; tail -40 "$work/out.log"; status=1
  mkdir -p java_gl_context_failed && cp "$work"/reference/*.png "$work"/run/java_gl_*.png java_gl_context_failed/ 2>/dev/null || true
fi
if grep -qE "WARNING|FATAL" "$work/out.log"; then
  echo "java gl context: the JVM reported JNI misuse:"; grep -E -A6 "WARNING|FATAL" "$work/out.log" | head -40; status=1
fi
exit $status
