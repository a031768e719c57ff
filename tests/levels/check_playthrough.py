#!/usr/bin/env python3
"""Wins all fifteen levels through `hidden-objects --headless`, as a script
player would: read the panel and the homes from each dump, tap the leftmost
listed object that is not yet found at its home, and leave every completed
screen by its next button. Fails on any "missing file" line on the way.

Usage: check_playthrough.py HIDDEN_OBJECTS ASSETS_DIR
"""
import sys
import tempfile

from check_level_dump import Program

NEXT_BUTTON = (480 * 512 / 1024, 320 * 340 / 768)  # design (512, 340) in window points


def main():
    program, assets = sys.argv[1], sys.argv[2]
    problems = []
    with tempfile.TemporaryDirectory() as writable:
        program_ = Program(program, assets, writable + "/w")

        class Checked:
            # Every dump's log is read for missing files.
            def ask(self, lines):
                d = program_.ask(lines)
                for line in d.get("log", []):
                    if "missing file" in line["text"]:
                        problems.append(line["text"])
                return d

            def close(self):
                return program_.close()

        game = Checked()
        try:
            d = game.ask("seed 99\nopen Level1Scene\nframes 1\n")
            score = d["score_global"]
            hints = d["hint_global"]
            for n in range(1, 16):
                if d.get("scene") != "Level%dScene" % n:
                    problems.append("level %d does not run: %r" % (n, d.get("scene")))
                    break
                for _ in range(200):
                    if d.get("scene") != "Level%dScene" % n or "panel" not in d:
                        break
                    todo = [i for i in d["panel"] if i not in d["found"]]
                    if todo:
                        x, y = d["homes"][todo[0] - 1]
                        before = len(d["found"])
                        d = game.ask("tap %d %d\nwait 0.5\n" % (x, y))
                        if len(d.get("found", [])) != before + 1:
                            problems.append("level %d: the tap at the home of %d found nothing" % (n, todo[0]))
                            break
                    else:
                        d = game.ask("wait 0.5\n")
                d = game.ask("wait 4\n")
                if d.get("scene") != "LevelCompletedScene":
                    problems.append("level %d ends on %r, not the completed screen" % (n, d.get("scene")))
                    break
                score += 150
                hints += 1
                if (d["level"], d["score_global"], d["hint_global"]) != (n, score, hints):
                    problems.append("after level %d: level %d, score %d, hints %d" %
                                    (n, d["level"], d["score_global"], d["hint_global"]))
                if n < 15:
                    d = game.ask("tap %.2f %.2f\nframes 1\n" % NEXT_BUTTON)
            else:
                d = game.ask("tap %.2f %.2f\nframes 1\n" % NEXT_BUTTON)
                if d.get("scene") != "LevelCompletedScene":
                    problems.append("after level 15 the next button's place leads to %r" % d.get("scene"))
        finally:
            code = game.close()
        if code != 0:
            problems.append("exit code %d" % code)
    for p in problems:
        print("FAILED:", p)
    if not problems:
        print("play-through: all fifteen levels won")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
