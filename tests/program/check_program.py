#!/usr/bin/env python3
"""Plays a script through `hidden-objects --headless`, as a tool would, and
checks the game's fields of each dump and the error lines of bad commands.

Usage: check_program.py HIDDEN_OBJECTS ASSETS_DIR
"""
import json
import subprocess
import sys
import tempfile

SCRIPT = """\
dump
java ScaleMyView 90
wait 1
dump
open NoSuchScreen
open MainScreenScene
frames 1
dump
init 800 600
surface-lost
java isAdColonyAdAvailable
java NoSuchCallback
frames 1
dump
pause
resume
dump
quit
"""

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAILED:", what)


def main():
    program, assets = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as writable:
        run = subprocess.run([program, "--headless", "--assets", assets, "--writable", writable + "/w"],
                             input=SCRIPT, capture_output=True, text=True, timeout=60)
    # The script has two bad lines: they are skipped and the exit code says so.
    check(run.returncode == 1, "exit code 1, got %d: %s" % (run.returncode, run.stderr[-2000:]))
    dumps = []
    for line in run.stdout.splitlines():
        if line.startswith("{"):
            dumps.append(json.loads(line))
    check(len(dumps) == 5, "five dumps, got %d" % len(dumps))
    if len(dumps) != 5:
        print(run.stdout[-3000:], run.stderr[-3000:])
        return 1
    first, squeezed, opened, after_init, resumed = dumps

    for field in ("score_global", "hint_global", "level", "startlevel", "music", "ScalePixels"):
        check(field in first, "dump has " + field)
    check(first["score_global"] == 0 and first["hint_global"] == 999, "fresh progress 0 / 999")
    check(first["ScalePixels"] == 100, "ScalePixels starts at 100")
    check(any(c["method"] == "setTrackerWithTrackingId" for c in first["java"]), "launch sets the tracker")

    check(squeezed["scene"] == "SplashActivity", "splash first, got %s" % squeezed["scene"])
    check(squeezed["ScalePixels"] == 90, "ScaleMyView 90 reached the game")
    check(abs(squeezed["scale_y"] - 0.91) < 1e-6, "splash squeezed to 0.91, got %s" % squeezed["scale_y"])
    check(squeezed["anchor"] == [0.5, 1], "anchored at the top edge")

    check(opened["scene"] == "MainScreenScene", "open MainScreenScene, got %s" % opened["scene"])
    check(abs(opened["scale_y"] - 0.91) < 1e-6, "the opened screen takes the stored squeeze")

    check(after_init["scene"] == "MainScreenScene", "init keeps the screen")
    check(after_init["settings"].get("isAdColonyAdAvailable") is True, "java isAdColonyAdAvailable stored the flag")
    check(not any(c["method"] == "setTrackerWithTrackingId" for c in after_init["java"]), "init is no second launch")

    check(resumed["settings"].get("a") == 0 and resumed["settings"].get("b") == 999, "pause stored a and b")

    errors = [l for l in run.stdout.splitlines() + run.stderr.splitlines() if l.startswith("error:")]
    check(len(errors) == 2, "two error lines, got %s" % errors)
    check(any("line 5" in e and "NoSuchScreen" in e for e in errors), "error names line 5 and the screen")
    check(any("line 12" in e and "NoSuchCallback" in e for e in errors), "error names line 12 and the callback")
    print("program: %d failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
