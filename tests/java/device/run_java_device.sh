#!/usr/bin/env bash
# The library as a device runs it (hiddentest.DeviceDriver under -Xcheck:jni):
# an app package built here from the generated assets (a zip with every asset
# under assets/, pictures stored and everything else deflated), damaged copies
# of it (truncated, not a zip), no package at all, and injected frame time. Fails on a failed check
# or on any JNI warning or fatal error the JVM prints.
# Usage: run_java_device.sh JAVAC JAVA JAVA_TESTS_DIR LIBGAME LIBPLAYPROBE ASSETS_DIR
set -euo pipefail
javac=$1 java=$2 src=$3 libgame=$4 libprobe=$5 assets=$6

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/classes" "$work/run"
mapfile -t sources < <(find "$src/org" "$src/hiddentest" "$src/play" "$src/device" -name '*.java')
"$javac" -Xlint:-options -d "$work/classes" "${sources[@]}"

python3 - "$assets" "$work" <<'PY'
import os, sys, zipfile
assets, work = sys.argv[1], sys.argv[2]
names = sorted(os.path.relpath(os.path.join(d, f), assets) for d, _, fs in os.walk(assets) for f in fs)
apk = os.path.join(work, "app.apk")
with zipfile.ZipFile(apk, "w") as z:
    z.writestr("classes.dex", b"dex\n")
    for i, n in enumerate(names):
        # Pictures stored (as an APK keeps them), the rest deflated.
        z.write(os.path.join(assets, n), "assets/" + n,
                zipfile.ZIP_STORED if n.endswith(".png") else zipfile.ZIP_DEFLATED)
data = open(apk, "rb").read()
open(os.path.join(work, "truncated.apk"), "wb").write(data[: len(data) // 2])
open(os.path.join(work, "notzip.apk"), "wb").write(b"this is not a zip\n" * 100)
PY

status=0
run() {  # name, driver arguments...
  local name=$1; shift
  local out="$work/$name.log"
  rm -rf "$work/run" && mkdir -p "$work/run"
  [ "$2" = - ] && ln -s "$work/Resources" "$work/run/Resources"
  set +e
  (cd "$work/run" && "$java" -Xcheck:jni -cp "$work/classes" hiddentest.DeviceDriver "$1" "$libgame" "$libprobe" "${@:2}") >"$out" 2>&1
  local rc=$?
  set -e
  grep -E "^FAILED|^java device|WARNING in native method|FATAL|Exception in thread" "$out" || true
  if [ $rc -ne 0 ]; then echo "java device ($name): driver exited with $rc"; tail -30 "$out"; status=1; fi
  if grep -qE "WARNING|FATAL" "$out"; then
    echo "java device ($name): the JVM reported JNI misuse:"; grep -E -A6 "WARNING|FATAL" "$out" | head -20; status=1
  fi
}
# Pictures and fonts come from the package once the texture cache and the
# labels read asset bytes; until then the play and the frame time read the
# generated assets as a directory (Resources/ in the working directory).
ln -s "$assets" "$work/Resources"
run play play -
run frame-time frame-time -
run truncated runs "$work/truncated.apk" "cannot open the app package"
run notzip runs "$work/notzip.apk" "cannot open the app package"
run nopath runs - "no app package given"
exit $status
