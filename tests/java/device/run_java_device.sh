#!/usr/bin/env bash
# The library as a device runs it (hiddentest.DeviceDriver under -Xcheck:jni):
# an app package built here from the generated assets (a zip with every asset
# under assets/, pictures stored and everything else deflated) and no assets
# directory anywhere, the writable directory given from Java (a usable one,
# unusable ones), damaged copies of the package (truncated, one entry corrupt,
# not a zip) and no package at all, injected frame time, 100,000 callbacks
# with no frames; with `flood`, only the callback flood (10 s, or
# JAVA_FLOOD_SECONDS). Every run starts in an empty working directory that must
# stay empty. Fails on a failed check or on any JNI warning or fatal error the
# JVM prints.
# Usage: run_java_device.sh JAVAC JAVA JAVA_TESTS_DIR LIBGAME LIBPLAYPROBE ASSETS_DIR [flood]
set -euo pipefail
javac=$1 java=$2 src=$3 libgame=$4 libprobe=$5 assets=$6 only=${7:-}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/classes"
mapfile -t sources < <(find "$src/org" "$src/hiddentest" "$src/play" "$src/device" -name '*.java')
"$javac" -Xlint:-options -d "$work/classes" "${sources[@]}"

damaged=play_portrait.png  # the splash's play button
python3 - "$assets" "$work" "$damaged" <<'PY'
import os, struct, sys, zipfile
assets, work, damaged = sys.argv[1:]
names = sorted(os.path.relpath(os.path.join(d, f), assets) for d, _, fs in os.walk(assets) for f in fs)

def package(path, deflated):
    with zipfile.ZipFile(path, "w") as z:
        z.writestr("classes.dex", b"dex\n")
        for n in names:
            z.write(os.path.join(assets, n), "assets/" + n, zipfile.ZIP_DEFLATED if deflated(n) else zipfile.ZIP_STORED)

# Pictures stored (as an APK keeps them), the rest deflated.
apk = os.path.join(work, "app.apk")
package(apk, lambda n: not n.endswith(".png"))
data = open(apk, "rb").read()
open(os.path.join(work, "truncated.apk"), "wb").write(data[: len(data) // 2])
open(os.path.join(work, "notzip.apk"), "wb").write(b"this is not a zip\n" * 100)

# One entry deflated and bytes flipped inside its data: the package opens,
# that entry fails its inflate or its CRC.
corrupt = os.path.join(work, "corrupt.apk")
package(corrupt, lambda n: n == damaged or not n.endswith(".png"))
with zipfile.ZipFile(corrupt) as z:
    info = z.getinfo("assets/" + damaged)
data = bytearray(open(corrupt, "rb").read())
name_len, extra_len = struct.unpack_from("<HH", data, info.header_offset + 26)
start = info.header_offset + 30 + name_len + extra_len + info.compress_size // 3
for i in range(start, start + 16):
    data[i] ^= 0xFF
open(corrupt, "wb").write(data)
PY

status=0
fail() { echo "java device ($name): $*"; status=1; }
run() {  # name, mode, package or -, writable directory or -, mode arguments... ($driver: another driver class)
  name=$1; shift
  local out="$work/$name.log" cwd="$work/cwd-$name"
  mkdir "$cwd"
  set +e
  (cd "$cwd" && "$java" -Xcheck:jni "${jvm[@]}" -cp "$work/classes" "${driver:-hiddentest.DeviceDriver}" "$1" "$libgame" "$libprobe" "${@:2}") >"$out" 2>&1
  local rc=$?
  set -e
  grep -E "^FAILED|^java device|WARNING in native method|FATAL|Exception in thread" "$out" || true
  if [ $rc -ne 0 ]; then fail "driver exited with $rc"; tail -30 "$out"; fi
  if grep -qE "WARNING|FATAL" "$out"; then
    fail "the JVM reported JNI misuse:"; grep -E -A6 "WARNING|FATAL" "$out" | head -20
  fi
  if [ -n "$(ls -A "$cwd")" ]; then fail "written in the working directory: $(ls -A "$cwd")"; fi
}

if [ "$only" = flood ]; then
  # A fixed, pre-touched Java heap: resident memory then moves with the library's use alone.
  # JAVA_FLOOD_SECONDS=60 for the long run. The settings are stored in memory
  # where the machine has a tmpfs: a frame then costs what the library does in
  # it (one store at most), not the shared disk's fsync latency.
  jvm=(-Xms64m -Xmx64m -XX:+AlwaysPreTouch)
  files="$work/flood-files"
  if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    files=$(mktemp -d /dev/shm/java-flood.XXXXXX)
    trap 'rm -rf "$work" "$files"' EXIT
  fi
  mkdir -p "$files"
  run flood flood "$work/app.apk" "$files" "${JAVA_FLOOD_SECONDS:-10}"
  exit $status
fi
jvm=()

run play play "$work/app.apk" "$work/files"
run burst burst "$work/app.apk" - "$work/burst"
run reentrant reentrant "$work/app.apk" -
run frame-time frame-time "$work/app.apk" -

# Directories that cannot be used, even by root: relative (on a device the
# working directory is "/"), under a regular file, in /proc. Each run then
# gets a usable one, which must take what was kept in memory.
echo "not a directory" >"$work/plain"
for bad in files "$work/plain/files" /proc/self/files; do
  run "writable-${bad//\//_}" writable "$work/app.apk" "$bad" "$work/later-${bad//\//_}"
done
if [ "$(cat "$work/plain")" != "not a directory" ]; then name=writable fail "the regular file was changed"; fi

# Stored progress in a directory given only after a pause (hiddentest.StoredProgressDriver).
driver=hiddentest.StoredProgressDriver run late-directory late-directory "$work/app.apk" files "$work/late-progress"
# One usable directory, then another that holds stored progress.
driver=hiddentest.StoredProgressDriver run another-directory another-directory "$work/app.apk" "$work/first-progress" "$work/other-progress"

run truncated runs "$work/truncated.apk" - "cannot open the app package"
run notzip runs "$work/notzip.apk" - "cannot open the app package"
run corrupt runs "$work/corrupt.apk" - "missing file: $damaged" "missing file"
run nopath runs - - "no app package given"
exit $status
