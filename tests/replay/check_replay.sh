#!/usr/bin/env bash
# roundtrip: a session recorded through the natives (session_tool record), then
#   replayed by the headless host (--replay) with a dump appended: the dumps'
#   game state (everything but the log, audio and Java lists) is the same, and
#   the record is within its size.
# fault: the same session with a fault planted in the game, recorded and
#   replayed: the replay meets it at the frame the recording did.
# Usage: check_replay.sh roundtrip|fault SESSION_TOOL HOST ASSETS_DIR
set -euo pipefail
mode=$1 tool=$2 host=$3 assets=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/recorded" "$work/replayed"

if [ "$mode" = fault ]; then
  "$tool" record "$work/recorded" --plant > "$work/record.log" 2>&1 || { tail -20 "$work/record.log"; exit 1; }
  "$tool" replay "$work/recorded/session.txt" "$work/replayed" --plant > "$work/replay.log" 2>&1 || true
  recorded=$(grep -m1 "^fault met at frame" "$work/record.log" || true)
  replayed=$(grep -m1 "^fault met at frame" "$work/replay.log" || true)
  echo "recording: ${recorded:-no fault met}; replay: ${replayed:-no fault met}"
  [ -n "$recorded" ] || { echo "FAILED: the recorded session never met the planted fault"; exit 1; }
  [ "$recorded" = "$replayed" ] || { echo "FAILED: the replay met the fault elsewhere"; tail -20 "$work/replay.log"; exit 1; }
  exit 0
fi

"$tool" record "$work/recorded" > "$work/record.log" 2>&1 || { tail -20 "$work/record.log"; exit 1; }
grep "^recorded:" "$work/record.log"
record="$work/recorded/session.txt"
[ -s "$record" ] || { echo "FAILED: no session.txt in the writable directory"; exit 1; }
size=$(stat -c %s "$record")
echo "session.txt: $size bytes, $(wc -l < "$record") lines"
[ "$size" -le 1048576 ] || { echo "FAILED: the record is over 1 MiB"; exit 1; }
! grep -q "earlier frames and" "$record" || { echo "FAILED: the record dropped its oldest frames"; exit 1; }
cp "$record" "$work/script.txt"
echo dump >> "$work/script.txt"
"$host" --replay "$work/script.txt" --assets "$assets" --writable "$work/replayed" > "$work/replay.out" 2> "$work/replay.err" \
  || { echo "FAILED: the replay ended with $?"; tail -20 "$work/replay.err"; exit 1; }
# Replayed without --writable, from where this machine's own game keeps its
# progress (writable/ of the working directory): that progress is left as it is.
mkdir -p "$work/player/writable"
printf 'score_global=777\n' > "$work/player/writable/settings.txt"
cp "$work/player/writable/settings.txt" "$work/player-before.txt"
(cd "$work/player" && "$host" --replay "$work/script.txt" --assets "$assets" > /dev/null 2> "$work/replay-default.err") \
  || { echo "FAILED: the replay without --writable ended with $?"; tail -20 "$work/replay-default.err"; exit 1; }
cmp -s "$work/player/writable/settings.txt" "$work/player-before.txt" \
  || { echo "FAILED: the replay wrote over the progress in writable/"; exit 1; }
own=$(sed -n 's/^hidden-objects: the replay.s settings are kept in \([^ ]*\) .*/\1/p' "$work/replay-default.err")
[ -n "$own" ] && [ -d "$own" ] || { echo "FAILED: the replay named no directory of its own"; exit 1; }
rm -rf "$own"
echo "replay without --writable: the default place's progress kept, the record's settings in a directory of its own"
python3 - "$work/recorded/final.json" "$work/replay.out" <<'PY'
import json, sys
recorded = json.load(open(sys.argv[1]))
lines = [l for l in open(sys.argv[2]) if l.startswith("{")]
if not lines:
    sys.exit("FAILED: the replay printed no dump")
replayed = json.loads(lines[-1])
skip = {"log", "audio", "java", "dropped"}
keys = sorted((set(recorded) | set(replayed)) - skip)
bad = [k for k in keys if recorded.get(k) != replayed.get(k)]
for k in bad:
    print(f"FAILED: {k}: recorded {recorded.get(k)!r}, replayed {replayed.get(k)!r}")
if "timer" not in recorded or recorded.get("scene") == "SplashActivity":
    sys.exit("FAILED: the session did not end in a level")
print(f"replay: {len(keys)} fields equal" if not bad else "")
sys.exit(1 if bad else 0)
PY
