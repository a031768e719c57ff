#!/usr/bin/env bash
# The library as a device runs it (hiddentest.DeviceDriver under -Xcheck:jni):
# an app package made from the generated assets as an app build makes it
# (aapt with a manifest linked against Android's framework resources: pictures
# and sounds stored, the rest deflated; zipalign; apksigner with a throwaway
# key made here) and no assets directory anywhere; every sound the library
# names to Java must be a stored entry (hiddentest.AssetFd, as
# AssetManager.openFd needs), and a package with deflated sounds is seen to
# fail that; Level 1 from a package without one font, with the files the JVM
# opens traced (strace): none outside the package and the writable directory; the writable directory given from Java (a usable one,
# unusable ones), damaged copies of the package (truncated, one entry corrupt,
# not a zip) and no package at all, injected frame time, 100,000 callbacks
# with no frames; with `flood`, only the callback flood (10 s, or
# JAVA_FLOOD_SECONDS). Every run starts in an empty working directory that must
# stay empty. Fails on a failed check or on any JNI warning or fatal error the
# JVM prints.
# Usage: run_java_device.sh JAVAC JAVA JAVA_TESTS_DIR LIBGAME LIBPLAYPROBE ASSETS_DIR [all|flood [LIBEGLHELPER]]
#   LIBEGLHELPER (tests/java/gl/EglHelper.cpp): the font case draws through GL.
set -euo pipefail
javac=$1 java=$2 src=$3 libgame=$4 libprobe=$5 assets=$6 only=${7:-all} egl=${8:-}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/classes"
mapfile -t sources < <(find "$src/org" "$src/hiddentest" "$src/play" "$src/device" "$src/gl/hiddentest/Egl.java" -name '*.java')
"$javac" -Xlint:-options -d "$work/classes" "${sources[@]}"

# The app package as aapt, zipalign and apksigner make it.
bin=$(dirname "$(readlink -f "$java")")
framework=/usr/share/android-framework-res/framework-res.apk
cat >"$work/AndroidManifest.xml" <<'XML'
<manifest xmlns:android="http://schemas.android.com/apk/res/android" package="org.brambleton.hidden"
          android:versionCode="1" android:versionName="1.0">
  <uses-sdk android:minSdkVersion="21" android:targetSdkVersion="34"/>
  <application android:label="Hidden Objects" android:hasCode="false"/>
</manifest>
XML
"$bin/keytool" -genkeypair -keystore "$work/throwaway.keystore" -storepass throwaway -keypass throwaway \
  -alias test -keyalg RSA -keysize 2048 -validity 1 -dname CN=test >/dev/null 2>&1
app_package() {  # out.apk, assets directory
  local out=$1 dir=$2
  aapt package -f -M "$work/AndroidManifest.xml" -I "$framework" -A "$dir" -F "$out.unaligned" >/dev/null
  zipalign -f -p 4 "$out.unaligned" "$out.aligned"
  apksigner sign --ks "$work/throwaway.keystore" --ks-pass pass:throwaway --out "$out" "$out.aligned"
  rm -f "$out.unaligned" "$out.aligned" "$out.idsig"
  zipalign -c -p 4 "$out" && apksigner verify "$out" || { echo "java device: $out is not a valid package"; exit 1; }
}
app_package "$work/app.apk" "$assets"
# Without one font the game names ("+10", "-5" and the level's messages).
left_out=Helvetica.ttf
mkdir "$work/assets-without-font"
cp -al "$assets/." "$work/assets-without-font/"
rm "$work/assets-without-font/$left_out"
app_package "$work/nofont.apk" "$work/assets-without-font"

damaged=play_portrait.png  # the splash's play button
python3 - "$assets" "$work" "$damaged" <<'PY'
import os, struct, sys, zipfile
assets, work, damaged = sys.argv[1:]
names = sorted(os.path.relpath(os.path.join(d, f), assets) for d, _, fs in os.walk(assets) for f in fs)

def package(path, deflated):
    with zipfile.ZipFile(path, "w") as z:
        for n in names:
            z.write(os.path.join(assets, n), "assets/" + n, zipfile.ZIP_DEFLATED if deflated(n) else zipfile.ZIP_STORED)

data = open(os.path.join(work, "app.apk"), "rb").read()
open(os.path.join(work, "truncated.apk"), "wb").write(data[: len(data) // 2])
open(os.path.join(work, "notzip.apk"), "wb").write(b"this is not a zip\n" * 100)
# A plain zip with everything but the pictures deflated, sounds too: what a
# sound player cannot open.
package(os.path.join(work, "deflated.apk"), lambda n: not n.endswith(".png"))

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
  (cd "$cwd" && "${wrap[@]}" "$java" -Xcheck:jni "${jvm[@]}" -cp "$work/classes" "${driver:-hiddentest.DeviceDriver}" "$1" "$libgame" "$libprobe" "${@:2}") >"$out" 2>&1
  local rc=$?
  set -e
  grep -E "^FAILED|^java device|WARNING in native method|FATAL|Exception in thread" "$out" || true
  if [ $rc -ne 0 ]; then fail "driver exited with $rc"; tail -30 "$out"; fi
  if grep -qE "WARNING|FATAL" "$out"; then
    fail "the JVM reported JNI misuse:"; grep -E -A6 "WARNING|FATAL" "$out" | head -20
  fi
  if [ -n "$(ls -A "$cwd")" ]; then fail "written in the working directory: $(ls -A "$cwd")"; fi
  if grep -q "^FAILED openFd" "$out"; then fail "a sound Java was given cannot be opened as a file descriptor"; fi
}
wrap=(env)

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
# Every sound named to Java is looked up in the package as openFd would.
jvm=(-Dhiddentest.openFd="$work/app.apk")
run play play "$work/app.apk" "$work/files"
stored=$(grep -c '^openFd(.*): stored' "$work/play.log" || true)
[ "$stored" -ge 3 ] || fail "only $stored sounds were named to Java"
run burst burst "$work/app.apk" - "$work/burst"
run reentrant reentrant "$work/app.apk" -
run frame-time frame-time "$work/app.apk" -

# The openFd check itself: from the plain zip with deflated sounds, the main
# screen's music is refused.
name=deflated-sounds
mkdir "$work/cwd-$name"
(cd "$work/cwd-$name" && "$java" -Dhiddentest.openFd="$work/deflated.apk" -cp "$work/classes" hiddentest.DeviceDriver \
   runs "$libgame" "$libprobe" "$work/deflated.apk" -) >"$work/$name.log" 2>&1 || true
grep -q "^FAILED openFd(.*): a compressed entry" "$work/$name.log" || fail "a deflated sound passed the openFd check"

# Level 1 without one font, every open and openat of the JVM traced: apart
# from the JVM's own files (its installation, the classes, the libraries it
# loads, /proc, /sys, /dev, the system's configuration), only the package and
# the writable directory, and no font, picture or sound from anywhere else.
# The labels are drawn through GL (an EGL context of the test's own, Mesa on
# the surfaceless platform, its shader cache off), so the fonts are read.
[ -n "$egl" ] || { echo "java device: the font case needs LIBEGLHELPER"; exit 2; }
jvm=(-Dhiddentest.openFd="$work/nofont.apk" -Dhiddentest.egl="$egl")
wrap=(env EGL_PLATFORM=surfaceless MESA_SHADER_CACHE_DISABLE=true
      strace -f -qq -y -e trace=open,openat -o "$work/font.trace")
run font font "$work/nofont.apk" "$work/files-font" "$left_out"
wrap=(env)
jvm=()
jhome=$(dirname "$bin")
outside=$(python3 - "$work/font.trace" "$work" "$jhome" "$libgame" "$libprobe" <<'PY'
import os, re, sys
trace, work, jhome, libgame, libprobe = sys.argv[1:]
cwd = os.path.join(work, "cwd-font")  # the JVM lists it; run() checks it stays empty
ours = (os.path.join(work, "nofont.apk"), os.path.join(work, "files-font"))
jvm_own = (jhome, os.path.join(work, "classes"), os.path.dirname(libgame), os.path.dirname(libprobe),
           "/usr/share/glvnd/", "/usr/share/drirc.d/",  # the GL driver's
           "/proc/", "/sys/", "/dev/", "/etc/", "/tmp/hsperfdata_", "/usr/lib/locale/", "/usr/share/locale/",
           "/usr/share/zoneinfo/", "/usr/lib/x86_64-linux-gnu/gconv/")
asset = re.compile(r"\.(ttf|otf|ttc|png|jpe?g|ogg|mp3|wav|plist|fnt)$", re.I)
for line in open(trace):
    # strace -y: openat(AT_FDCWD</dir>, "path", ...) = 5</resolved> or openat(3</dir>, "name", ...)
    m = re.search(r'open(?:at)?\((?:AT_FDCWD<([^>]*)>, |\d+<([^>]*)>, )?"([^"]*)"', line)
    if not m:
        continue
    done = re.search(r'= \d+<([^>]*)>$', line.rstrip())
    ok = done is not None
    path = done.group(1) if ok else os.path.normpath(os.path.join(m.group(1) or m.group(2) or cwd, m.group(3)))
    if path == cwd:
        continue
    if path.startswith(ours):
        continue
    if asset.search(path) or "/fonts/" in path:
        print(("opened " if ok else "tried ") + path)
    elif ok and not (path + "/").startswith(jvm_own) and not re.search(r"\.so(\.[0-9.]+)?$", path) and path != "/etc/ld.so.cache":
        print("opened " + path)
PY
)
if [ -n "$outside" ]; then name=font fail "files outside the package and the writable directory:"; echo "$outside" | head -20; fi
grep -q '"[^"]*nofont.apk"' "$work/font.trace" || { name=font fail "the trace shows no open of the package"; }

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

# The launch names the package that could not be opened, never "no app package given".
run truncated runs "$work/truncated.apk" - "cannot open the app package" "the app package $work/truncated.apk could not be opened"
run notzip runs "$work/notzip.apk" - "cannot open the app package" "the app package $work/notzip.apk could not be opened"
run corrupt runs "$work/corrupt.apk" - "missing file: $damaged" "missing file"
run nopath runs - - "no app package given"
exit $status
