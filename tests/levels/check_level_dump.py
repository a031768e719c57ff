#!/usr/bin/env python3
"""Plays a level through `hidden-objects --headless` line by line, reading each
dump before deciding the next tap, and checks the level's dump fields: timer,
score_label, hint_label, panel, found, flying and homes.

Usage: check_level_dump.py HIDDEN_OBJECTS ASSETS_DIR
"""
import json
import subprocess
import sys
import tempfile

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAILED:", what)


def seconds_of(timer):
    m, s = timer.split(":")
    return int(m) * 60 + int(s)


class Program:
    def __init__(self, program, assets, writable):
        self.p = subprocess.Popen([program, "--headless", "--assets", assets, "--writable", writable],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                  text=True, bufsize=1)

    def ask(self, lines):
        self.p.stdin.write(lines + "dump\n")
        self.p.stdin.flush()
        while True:
            line = self.p.stdout.readline()
            if not line:
                raise RuntimeError("the program ended early")
            if line.startswith("{"):
                return json.loads(line)

    def close(self):
        self.p.stdin.write("quit\n")
        self.p.stdin.close()
        return self.p.wait(timeout=30)


def main():
    program, assets = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as writable:
        game = Program(program, assets, writable + "/w")
        try:
            outside = game.ask("frames 1\n")
            for field in ("timer", "score_label", "hint_label", "panel", "found", "flying", "homes"):
                check(field not in outside, "no level field %s outside a level" % field)

            start = game.ask("seed 11\nopen Level2Scene\nframes 1\n")
            check(start.get("scene") == "Level2Scene", "Level2Scene runs, got %r" % start.get("scene"))
            check(start.get("timer") == "03:00", "timer starts at 03:00, got %r" % start.get("timer"))
            check(start.get("score_label") == "0 ", "Level 2 score label is '%%d ', got %r" % start.get("score_label"))
            check(start.get("hint_label") == "999", "hint label, got %r" % start.get("hint_label"))
            panel = start.get("panel", [])
            check(len(panel) == 7 and len(set(panel)) == 7 and all(1 <= i <= 15 for i in panel),
                  "seven distinct objects listed, got %r" % panel)
            check(start.get("found") == [] and start.get("flying") == [], "nothing found yet")
            homes = start.get("homes", [])
            check(len(homes) == 15, "fifteen homes, got %d" % len(homes))
            check(homes[:2] == [[229, 150], [147, 262]], "Level 2 homes of objects 1 and 2 (one lifted), got %r"
                  % homes[:2])

            # Tap the leftmost listed object at its home.
            x, y = homes[panel[0] - 1]
            tapped = game.ask("tap %d %d\n" % (x, y))
            found = tapped.get("found", [])
            check(len(found) == 1 and found[0] in panel, "one listed object found, got %r" % found)
            check(tapped.get("flying") == found, "it is flying, got %r" % tapped.get("flying"))
            check(tapped.get("panel") == panel, "the panel keeps it while it flies")

            landed = game.ask("wait 3\n")
            check(landed.get("found") == found and landed.get("flying") == [], "landed: found, no longer flying")
            new_panel = landed.get("panel", [])
            refill = min(i for i in range(1, 16) if i not in panel)
            slot = panel.index(found[0])
            expected = panel[:slot] + [refill] + panel[slot + 1:]
            check(new_panel == expected, "the slot takes object %d: want %r, got %r" % (refill, expected, new_panel))
            check(landed.get("score_label") == "10 ", "score label after the find, got %r" % landed.get("score_label"))
            check(landed.get("score_global") == 10, "score 10")

            later = game.ask("wait 60\n")
            check(seconds_of(landed["timer"]) - seconds_of(later["timer"]) == 60,
                  "a minute later the timer shows 60 s less: %r -> %r" % (landed["timer"], later["timer"]))

            gone = game.ask("open LevelSelectionScene\nframes 1\n")
            check("panel" not in gone, "level fields leave with the level")
        finally:
            code = game.close()
        check(code == 0, "clean exit, got %d" % code)
    if failures:
        return 1
    print("level dump: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
