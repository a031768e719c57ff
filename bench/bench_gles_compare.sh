#!/usr/bin/env bash
# A Level 1 frame through GL, before and after: an earlier build's bench_gles
# (a checkout's build directory, main's by default) and this build's, run in
# turns under the same conditions (one llvmpipe thread unless LP_NUM_THREADS
# says otherwise), each turn's BM_GlesLevelFrame time taken, and the ratio of
# the medians printed (target: at most 0.65). Then the pictures: a Level 1
# frame and the pause overlay drawn through GL by each build's headless host
# (beside its bench program), mean difference per channel (target < 0.5).
# Usage: bench_gles_compare.sh [BEFORE_BENCH [AFTER_BENCH [TURNS]]]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
before=$(realpath "${1:-/work/main/build/bench_gles}")
after=$(realpath "${2:-$here/build/bench_gles}")
turns=${3:-5}
export LP_NUM_THREADS=${LP_NUM_THREADS:-1}
# With LP_NUM_THREADS=0 llvmpipe rasterises on the drawing thread itself, so
# that thread's CPU time is the whole frame, which other load hardly moves;
# otherwise the wall clock (llvmpipe's thread is not the benchmark's).
clock=real_time; [ "$LP_NUM_THREADS" = 0 ] && clock=cpu_time
for b in "$before" "$after"; do [ -x "$b" ] || { echo "no benchmark program at $b"; exit 2; }; done

frame_ms() {  # one run's real time of a Level 1 frame, in ms
  local out; out=$(mktemp)
  "$1" --benchmark_filter='^BM_GlesLevelFrame' --benchmark_out="$out" --benchmark_out_format=json > /dev/null 2>&1
  python3 -c 'import json,sys; b=[x for x in json.load(open(sys.argv[1]))["benchmarks"] if x["name"].startswith("BM_GlesLevelFrame")][0]; print(b[sys.argv[2]] * {"ms":1,"us":1e-3,"ns":1e-6}[b["time_unit"]])' "$out" "$clock"
  rm -f "$out"
}
b_times=() a_times=()
for ((i = 0; i < turns; ++i)); do
  b_times+=("$(frame_ms "$before")")
  a_times+=("$(frame_ms "$after")")
done
CLOCK=$clock python3 - "${b_times[*]}" "${a_times[*]}" <<'PY'
import os, statistics, sys
b = [float(x) for x in sys.argv[1].split()]; a = [float(x) for x in sys.argv[2].split()]
mb, ma = statistics.median(b), statistics.median(a)
r = ma / mb
print("before: " + " ".join("%.2f" % x for x in b) + " ms")
print("after:  " + " ".join("%.2f" % x for x in a) + " ms")
print("Level 1 frame after / before (%s), medians of %d turns: %.3f (target <= 0.65)%s (%.2f ms vs %.2f ms)"
      % (os.environ["CLOCK"], len(a), r, "" if r <= 0.65 else "  ** over target **", ma, mb))
print("LP_NUM_THREADS=%s; load average %.2f %.2f %.2f" % ((os.environ.get("LP_NUM_THREADS"),) + os.getloadavg()))
PY

# The same two pictures from each build's host (`--renderer gles`).
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'seed 7\nopen Level1Scene\nframes 31\nscreenshot level1.png\ntap 89 65\nframes 60\nscreenshot paused.png\n' > "$work/shots.script"
for side in before after; do
  bench=$before; [ $side = after ] && bench=$after
  mkdir -p "$work/$side"
  (cd "$work/$side" && "$(dirname "$bench")/hidden-objects" --headless --renderer gles --assets "$here/build/Resources" \
     --writable "$work/$side/w" --script "$work/shots.script" > /dev/null 2>&1) || { echo "the $side host failed"; exit 1; }
done
python3 - "$work" <<'PY'
import struct, sys, zlib
def rgba(path):  # an 8-bit RGBA PNG, not interlaced, as the hosts write it
    data = open(path, "rb").read()
    pos, idat, w, h = 8, b"", 0, 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR": w, h = struct.unpack(">II", body[:8])
        if kind == b"IDAT": idat += body
        pos += 12 + n
    raw, stride, out, prev = zlib.decompress(idat), w * 4, bytearray(), bytearray(w * 4)
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0; b = prev[i]; c = prev[i - 4] if i >= 4 else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c; pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        out += line; prev = line
    return out
for name in ("level1", "paused"):
    a, b = rgba(sys.argv[1] + "/before/" + name + ".png"), rgba(sys.argv[1] + "/after/" + name + ".png")
    d = sum(abs(x - y) for x, y in zip(a, b)) / len(a) if len(a) == len(b) else 255
    print("%s picture after vs before: mean difference %.3f of 255 per channel (target < 0.5)%s"
          % (name, d, "" if d < 0.5 else "  ** over target **"))
PY
