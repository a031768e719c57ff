#!/usr/bin/env python3
"""What the desktop window costs, side by side: two builds of the game, each in
a 1280 x 800 window on its own Xvfb display at the same time, played the same
way (the mouse through XTest), and the share of one core each process used
while it stood on a still screen and while finds flew in Level 1.

    python3 tests/frames/desktop_cpu.py NEW_PROGRAM OLD_PROGRAM [SECONDS]

Each program reads the assets of the Resources directory beside it. A
measurement, not a test: it prints its figures and fails on nothing.
"""
import os
import select
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "host"))
import host_tests  # noqa: E402  (FakeInput: XTest and Xlib)

W, H = 1280, 800
# Window points (480 x 320, origin bottom left) of what the play taps.
SPLASH_PLAY, MAIN_PLAY, LEVEL_1 = (252, 85), (240, 84), (100, 170)
# Level 1's fifteen objects at home.
HOMES = [(30, 170), (443, 140), (107, 149), (461, 107), (375, 179), (196, 220), (243, 150), (101, 224), (243, 186),
         (408, 121), (220, 241), (363, 97), (197, 182), (260, 244), (165, 173)]
TICKS = os.sysconf("SC_CLK_TCK")


def xvfb(number):
    read_fd, write_fd = os.pipe()
    server = subprocess.Popen(["Xvfb", ":%d" % number, "-displayfd", str(write_fd), "-screen", "0", "%dx%dx24" % (W, H),
                               "-nolisten", "tcp", "-noreset"], pass_fds=(write_fd,), stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    os.close(write_fd)
    ready, _, _ = select.select([read_fd], [], [], 20)
    if not ready or os.read(read_fd, 64).split()[:1] != [str(number).encode()]:
        sys.exit("Xvfb :%d did not start" % number)
    return server, read_fd


class Window:
    def __init__(self, name, program, display, work):
        self.name, self.display = name, display
        env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
        env.pop("SDL_VIDEODRIVER", None)
        self.app = subprocess.Popen([program, "--writable", os.path.join(work, name)], env=env, cwd=work,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        self.lines = []
        threading.Thread(target=lambda: self.lines.extend(self.app.stderr), daemon=True).start()
        time.sleep(1.5)
        self.x = host_tests.FakeInput(display)

    def cpu(self):
        with open("/proc/%d/stat" % self.app.pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / TICKS  # utime + stime of every thread

    def click(self, point):
        x, y = int(point[0] * W / 480), int((320 - point[1]) * H / 320)
        t = self.x.xtst
        t.XTestFakeMotionEvent(self.x.d, -1, x, y, 0)
        t.XTestFakeButtonEvent(self.x.d, 1, 1, 0)
        t.XTestFakeButtonEvent(self.x.d, 1, 0, 0)
        self.x.x11.XFlush(self.x.d)

    def close(self):
        self.app.terminate()
        self.app.wait(timeout=20)
        self.x.close()


def measure(windows, seconds, during=None):
    """Share of a core each window used over `seconds`; `during(window)` runs alongside."""
    threads = [threading.Thread(target=during, args=(w,)) for w in windows] if during else []
    start = [w.cpu() for w in windows]
    t0 = time.monotonic()
    for t in threads:
        t.start()
    time.sleep(seconds)
    spent = time.monotonic() - t0
    shares = [(w.cpu() - s) / spent for w, s in zip(windows, start)]
    for t in threads:
        t.join()
    return shares


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    programs = {"new": os.path.abspath(sys.argv[1]), "old": os.path.abspath(sys.argv[2])}
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 10
    work = tempfile.mkdtemp(prefix="desktop_cpu_")
    servers = [xvfb(n) for n in (2571, 2572)]
    windows = [Window(name, path, ":%d" % n, work) for (name, path), n in zip(programs.items(), (2571, 2572))]
    rows = []

    def row(what, shares):
        rows.append((what, shares))
        print("%-40s %s" % (what, "  ".join("%s %5.1f %%" % (w.name, 100 * s) for w, s in zip(windows, shares))),
              flush=True)

    time.sleep(3)
    row("splash, still", measure(windows, seconds))
    for w in windows:
        w.click(SPLASH_PLAY)
    time.sleep(4)
    row("main screen, still", measure(windows, seconds))
    for w in windows:
        w.click(MAIN_PLAY)
    time.sleep(4)
    row("level selection, still", measure(windows, seconds))
    for w in windows:
        w.click(LEVEL_1)
    time.sleep(3)
    row("level 1, untouched (the countdown)", measure(windows, seconds))

    def finds(w, until=time.monotonic):
        end = until() + min(seconds, 6)
        i = 0
        while until() < end:
            w.click(HOMES[i % len(HOMES)])
            i += 1
            time.sleep(0.2)

    row("level 1, finds flying", measure(windows, min(seconds, 6), finds))
    for w in windows:
        print("%s (%s): %s" % (w.name, programs[w.name], "".join(l for l in w.lines if "drawing" in l).strip()))
        w.close()
    for server, fd in servers:
        server.terminate()
        server.wait(timeout=20)
        os.close(fd)


if __name__ == "__main__":
    main()
