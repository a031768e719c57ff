#!/usr/bin/env bash
# A seeded random session of more than two minutes played from Java under
# -Xcheck:jni with an EGL context (hiddentest.ReplayDriver), recorded by the
# library into its writable directory; then the headless host replays the
# record (--replay) with screenshots at the frames the driver read back and a
# dump at the end: the dump's scene, stack, score, hints, level, countdown and
# stored settings are the JVM's, and each screenshot matches the read-back
# (mean difference below 2 of 255 a channel). Fails on a failed check, a crash,
# or any JNI warning or fatal error the JVM prints.
# Usage: run_java_replay.sh JAVAC JAVA JAVA_TESTS_DIR HOST LIBEGLHELPER LIBGAME LIBPLAYPROBE ASSETS_DIR [SEED]
set -euo pipefail
javac=$1 java=$2 src=$3 host=$4 libegl=$5 libgame=$6 libprobe=$7 assets=$8 seed=${9:-2604}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/classes" "$work/run" "$work/replayed"
mapfile -t sources < <(find "$src/org" "$src/hiddentest" "$src/play" "$src/gl/hiddentest" "$src/device/org" \
                         "$src/device/hiddentest/AssetFd.java" "$src/replay" -name '*.java' -not -name PlayDriver.java)
"$javac" -Xlint:-options -d "$work/classes" "${sources[@]}"
ln -s "$assets" "$work/run/Resources"

set +e
(cd "$work/run" && env EGL_PLATFORM=surfaceless MESA_GLES_VERSION_OVERRIDE=2.0 \
   "$java" -Xcheck:jni -Djava.awt.headless=true -cp "$work/classes" hiddentest.ReplayDriver \
   "$libegl" "$libgame" "$libprobe" "$work" "$seed") > "$work/out.log" 2>&1
rc=$?
set -e
grep -E "^FAILED|^java replay|^session:|^record |^shot |WARNING in native method|FATAL|Exception in thread" "$work/out.log" || true
if [ $rc -ne 0 ]; then echo "java replay: the driver exited with $rc"; tail -30 "$work/out.log"; exit 1; fi
if grep -qE "WARNING|FATAL" "$work/out.log"; then
  echo "java replay: the JVM reported JNI misuse:"; grep -E -A6 "WARNING|FATAL" "$work/out.log" | head -40; exit 1
fi

# What Java returned reached the record (effect ids, is-playing, volumes, getAd).
returns=$(grep -c "^java-return " "$work/writable/session.txt" || true)
echo "java replay: the record holds $(wc -l < "$work/writable/session.txt") lines, $returns of them Java's returns"
grep "^java-return " "$work/writable/session.txt" | cut -d' ' -f2 | sort | uniq -c
[ "$returns" -gt 0 ] || { echo "FAILED: no Java return in the record"; exit 1; }

# The record with a screenshot after each frame the driver read back, and a dump.
python3 - "$work/writable/session.txt" "$work/out.log" "$work" > "$work/replay.txt" <<'PY'
import sys
record, log, work = sys.argv[1:4]
shots = {}
for line in open(log):
    if line.startswith("shot "):
        _, frame, name = line.split()
        shots[int(frame)] = name.replace("jvm_", "replay_")
frames = 0
for line in open(record):
    parts = line.split()
    if parts and parts[0] == "frame":
        n = int(parts[2]) if len(parts) > 2 else 1
        while n > 0:
            take = n
            for f in sorted(shots):
                if frames < f <= frames + n:
                    take = min(take, f - frames)
            print(f"frame {parts[1]} {take}")
            frames += take
            n -= take
            if frames in shots:
                print(f"screenshot {work}/{shots[frames]}")
        continue
    print(line, end="")
print("dump")
missing = [f for f in shots if f > frames]
if missing:
    sys.exit(f"FAILED: the record ends at frame {frames}, before the read-backs at {missing}")
PY
(cd "$work" && "$host" --replay "$work/replay.txt" --assets "$assets" --writable "$work/replayed" \
   > "$work/replay.out" 2> "$work/replay.err") || { echo "java replay: the headless replay ended with $?"; grep -m10 "^error" "$work/replay.err"; exit 1; }

status=0
python3 - "$work/out.log" "$work/replay.out" <<'PY' || status=1
import json, sys
final, settings = {}, {}
for line in open(sys.argv[1]):
    if line.startswith("final setting "):
        text = line[len("final setting "):].strip()
        parts = text.split(" ")
        if len(parts) == 3 and parts[0] in ("i", "f", "b"): settings[parts[1]] = parts[2]
    elif line.startswith("final "):
        key, _, value = line[len("final "):].rstrip("\n").partition(" ")
        final[key] = value
dumps = [l for l in open(sys.argv[2]) if l.startswith("{")]
if not dumps: sys.exit("FAILED: the replay printed no dump")
d = json.loads(dumps[-1])
def text(v):
    return ("true" if v else "false") if isinstance(v, bool) else str(v)
bad = []
pairs = [("scene", d.get("scene")), ("stack", d.get("stack")), ("score_global", d.get("score_global")),
         ("hint_global", d.get("hint_global")), ("level", d.get("level")), ("timer", d.get("timer", ""))]
for key, got in pairs:
    if final.get(key) != text(got): bad.append(f"{key}: JVM {final.get(key)!r}, replay {text(got)!r}")
replayed = {k: text(v) for k, v in d.get("settings", {}).items()}
for k in sorted(set(settings) | set(replayed)):
    if settings.get(k) != replayed.get(k): bad.append(f"setting {k}: JVM {settings.get(k)!r}, replay {replayed.get(k)!r}")
for b in bad: print("FAILED: " + b)
print(f"java replay: final state {', '.join(f'{k} {final.get(k)}' for k, _ in pairs)}; {len(settings)} settings"
      + (" equal" if not bad else ""))
if not settings: sys.exit("FAILED: the JVM stored no settings")
sys.exit(1 if bad else 0)
PY
for jvm in "$work"/jvm_*.png; do
  replay="$work/$(basename "$jvm" | sed 's/^jvm_/replay_/')"
  "$java" -Djava.awt.headless=true -cp "$work/classes" hiddentest.ReplayDriver compare "$jvm" "$replay" || status=1
done
if [ $status -ne 0 ]; then mkdir -p java_replay_failed && cp "$work"/*.png "$work"/replay.txt "$work"/out.log java_replay_failed/ 2>/dev/null || true; fi
exit $status
