#!/usr/bin/python3
"""Script tests of the headless host, run against tests/host/HostTestApp.

Usage: host_tests.py APP [unittest arguments]
"""
import ctypes
import glob
import importlib.util
import json
import os
import random
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import zlib

APP = None


def run(script, *options, surface=None):
    """Runs the app on a script given on stdin; returns (code, dumps, stderr)."""
    work = tempfile.mkdtemp(prefix="host_tests_")
    try:
        args = [APP, "--writable", os.path.join(work, "w"), "--assets", work]
        if surface:
            args += ["--surface", surface]
        args += list(options)
        p = subprocess.run(args, input=script, capture_output=True, text=True, timeout=60,
                           cwd=work, env=dict(os.environ, TEST_WORK=work))
        dumps = [json.loads(line) for line in p.stdout.splitlines() if line.startswith("{")]
        return p.returncode, dumps, p.stderr
    finally:
        shutil.rmtree(work, ignore_errors=True)


def read_png(path):
    """Width, height and RGBA rows of an 8-bit RGBA PNG (any filter)."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, ihdr = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        crc = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])[0]
        assert zlib.crc32(kind + body) == crc, "bad CRC in " + kind.decode()
        if kind == b"IHDR":
            ihdr = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    w, h, depth, colour = ihdr[:4]
    assert depth == 8 and colour == 6, "want 8-bit RGBA"
    raw = zlib.decompress(idat)
    stride, rows, prev = w * 4, [], bytearray(w * 4)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = prev[i]
            c = prev[i - 4] if i >= 4 else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        rows.append(bytes(line))
        prev = line
    return w, h, rows


class Script(unittest.TestCase):
    def test_frames_wait_and_dump_fields(self):
        code, dumps, err = run("dump\nframes 10\ndump\nwait 1.5\ndump\nwait 0\ndump\nquit\ndump\n")
        self.assertEqual(code, 0, err)
        self.assertEqual(len(dumps), 4, "quit ends the run")
        self.assertEqual([d["frames"] for d in dumps], [0, 10, 100, 100])
        self.assertEqual(dumps[0]["scene"], "", "the first scene takes over at the first frame")
        d = dumps[1]
        self.assertEqual(d["scene"], "ProbeLayer")
        self.assertEqual(d["stack"], 1)
        self.assertEqual(d["scale_y"], 1)
        self.assertEqual(d["anchor"], [0.5, 0.5])
        self.assertFalse(d["drawing"], "headless runs draw nothing by default")
        self.assertIn({"priority": "I", "tag": "probe", "text": "surface 1280x800"}, dumps[0]["log"])
        self.assertEqual(dumps[2]["log"], [], "log holds what came since the last dump")

    def test_taps_arrive_as_window_points_through_the_surface(self):
        for surface in (None, "1000x500", "333x777"):
            with self.subTest(surface=surface):
                code, dumps, err = run("frames 1\ntap 120 80\ndump\n", surface=surface)
                self.assertEqual(code, 0, err)
                d = dumps[0]
                self.assertEqual((d["began"], d["ended"]), (1, 1))
                self.assertEqual(d["frames"], 3, "a tap is down, a frame, up, a frame")
                self.assertAlmostEqual(d["last"][0], 120, delta=0.01)
                self.assertAlmostEqual(d["last"][1], 80, delta=0.01)
                self.assertEqual(d["audio"], [{"call": "playEffect", "args": ["tap.ogg", False], "id": 1}])

    def test_touch_phases_by_id(self):
        code, dumps, err = run("frames 1\ndown 3 10 20\nmove 3 30 40\nmove 3 50 60\nup 3 50 60\n"
                               "down 4 1 1\ncancel 4 1 1\ndump\n")
        self.assertEqual(code, 0, err)
        d = dumps[0]
        self.assertEqual((d["began"], d["moved"], d["ended"], d["cancelled"]), (2, 2, 1, 1))
        self.assertEqual(d["frames"], 1, "single phases advance no frame")

    def test_back_key_and_java_record(self):
        code, dumps, err = run("frames 1\nback\nback\ndump\n")
        self.assertEqual(code, 0, err)
        d = dumps[0]
        self.assertEqual(d["back"], 2)
        self.assertEqual(d["java"][1], {"class": "org/example/Probe", "method": "onBack",
                                        "signature": "(Ljava/lang/String;I)V", "args": ["probe", 2],
                                        "found": False, "static": True})

    def test_pause_and_resume_reach_the_app(self):
        code, dumps, err = run("frames 1\ndown 1 5 5\npause\nframes 30\ndump\nresume\nframes 30\ndump\n")
        self.assertEqual(code, 0, err)
        self.assertEqual(dumps[0]["background"], 1)
        self.assertEqual(dumps[0]["cancelled"], 1, "going to the background cancels live touches")
        self.assertEqual(dumps[0]["frames"], 1, "no frames while the animation is stopped")
        self.assertEqual(dumps[0]["settings"], {"backgrounds": 1})
        self.assertEqual(dumps[1]["foreground"], 1)
        self.assertEqual(dumps[1]["frames"], 31)

    def test_seed_makes_the_random_source_repeat(self):
        first = run("seed 42\nrand\ndump\nrand\ndump\n")[1]
        second = run("seed 42\nrand\ndump\n")[1]
        other = run("seed 43\nrand\ndump\n")[1]
        self.assertEqual(first[0]["rand"], second[0]["rand"])
        self.assertNotEqual(first[0]["rand"], first[1]["rand"])
        self.assertNotEqual(first[0]["rand"], other[0]["rand"])

    def test_game_commands_and_scene_stack(self):
        code, dumps, err = run("frames 1\npush\nframes 1\ndump\n")
        self.assertEqual(code, 0, err)
        self.assertEqual(dumps[0]["stack"], 2)

    def test_bad_lines_print_one_error_each_and_are_skipped(self):
        script = "\n".join([
            "# comment",         # 1
            "bogus 1 2",         # 2
            "wait soon",         # 3
            "tap 1",             # 4
            "frames -3",         # 5
            "down x 1 2",        # 6
            "push now",          # 7
            "frames 5",          # 8
            "dump",              # 9
        ]) + "\n"
        code, dumps, err = run(script)
        self.assertEqual(code, 1, "a rejected line makes the exit code 1")
        errors = [l for l in err.splitlines() if l.startswith("error: ")]
        self.assertEqual([e.split(":")[1].strip() for e in errors],
                         ["line 2", "line 3", "line 4", "line 5", "line 6", "line 7"], err)
        self.assertEqual(dumps[0]["frames"], 5, "good lines after bad ones still run")
        self.assertEqual(dumps[0]["stack"], 1)

    def test_screenshot_draws_the_scene_into_a_png(self):
        work = tempfile.mkdtemp(prefix="host_shot_")
        try:
            shot = os.path.join(work, "shot.png")
            code, dumps, err = run("frames 1\nscreenshot %s\ndump\n" % shot, surface="320x200")
            self.assertEqual(code, 0, err)
            w, h, rows = read_png(shot)
            self.assertEqual((w, h), (320, 200))
            left, right = rows[100][40 * 4:40 * 4 + 4], rows[100][280 * 4:280 * 4 + 4]
            self.assertEqual(tuple(left), (255, 0, 0, 255))
            self.assertEqual(tuple(right), (0, 0, 255, 255))
            self.assertFalse(dumps[0]["drawing"], "a screenshot does not switch drawing on")
        finally:
            shutil.rmtree(work, ignore_errors=True)

    def test_script_file_option(self):
        work = tempfile.mkdtemp(prefix="host_file_")
        try:
            path = os.path.join(work, "s.txt")
            with open(path, "w") as f:
                f.write("frames 3\ndump\n")
            code, dumps, err = run("frames 100\ndump\n", "--script", path)
            self.assertEqual(code, 0, err)
            self.assertEqual([d["frames"] for d in dumps], [3], "the file is read, not stdin")
            code, _, err = run("", "--script", os.path.join(work, "missing.txt"))
            self.assertEqual(code, 2)
            self.assertIn("missing.txt", err)
        finally:
            shutil.rmtree(work, ignore_errors=True)

    def test_a_script_that_cannot_be_read_ends_the_run_with_code_2(self):
        work = tempfile.mkdtemp(prefix="host_unreadable_")
        try:
            code, dumps, err = run("dump\n", "--script", work)
            self.assertEqual((code, dumps), (2, []), err)
            self.assertIn("a directory", err)
            # Standard input that is a directory: the same.
            fd = os.open(work, os.O_RDONLY)
            try:
                p = subprocess.run([APP, "--writable", os.path.join(work, "w"), "--assets", work], stdin=fd,
                                   capture_output=True, text=True, timeout=60, cwd=work)
            finally:
                os.close(fd)
            self.assertEqual(p.returncode, 2, p.stderr)
            self.assertIn("standard input", p.stderr)
        finally:
            shutil.rmtree(work, ignore_errors=True)

    def test_an_endless_line_ends_the_run_with_an_error(self):
        # /dev/zero is one line without end: read within a bound, never into memory whole.
        code, dumps, err = run("", "--script", "/dev/zero")
        self.assertEqual(code, 1, err)
        self.assertIn("error: line 1: longer than 1048576 bytes", err)
        # From standard input: the lines before it run, nothing after it does.
        code, dumps, err = run("frames 2\ndump\nframes 1 " + "x" * (1024 * 1024 + 10) + "\nframes 5\ndump\n")
        self.assertEqual(code, 1, err)
        self.assertEqual([d["frames"] for d in dumps], [2])
        self.assertIn("error: line 3: longer than", err)
        # A long line within the bound is an ordinary line.
        code, dumps, err = run("frames 1\n# " + "y" * (1024 * 1024 - 2) + "\ndump\n")
        self.assertEqual(code, 0, err)
        self.assertEqual([d["frames"] for d in dumps], [1])

    def test_every_command_says_its_usage_as_help_lists_it(self):
        work = tempfile.mkdtemp(prefix="host_help_")
        try:
            p = subprocess.run([APP, "--writable", os.path.join(work, "w"), "--assets", work],
                               input="help\n", capture_output=True, text=True, timeout=60, cwd=work)
        finally:
            shutil.rmtree(work, ignore_errors=True)
        self.assertEqual(p.returncode, 0, p.stderr)
        rows = [line for line in p.stdout.splitlines() if line and not line.startswith("(others)")]
        usages = {line.split()[0]: line[:28].rstrip() for line in rows}
        self.assertEqual(set(usages), {"wait", "frames", "tap", "down", "move", "up", "cancel", "back", "pause",
                                       "resume", "surface-lost", "init", "seed", "screenshot", "dump", "help", "quit",
                                       "frame", "touch", "low-memory", "writable-path", "apk-path", "setting",
                                       "java-return"})
        # A path command takes the rest of the line, whatever it holds.
        names = sorted(n for n in usages if n not in ("writable-path", "apk-path"))
        code, _, err = run("".join(name + " 1 2 3 4 5\n" for name in names))
        self.assertEqual(code, 1)
        errors = [l.split(": ", 2)[2] for l in err.splitlines() if l.startswith("error: ")]
        self.assertEqual(errors, ["usage: " + usages[name] for name in names])

    def test_far_taps_stay_numbers(self):
        code, dumps, err = run("frames 1\ntap 3.4e38 3.4e38\ndump\ntap -3.4e38 1e30\ndump\n")
        self.assertEqual(code, 0, err)
        for d in dumps:
            self.assertEqual(d["ended"] - d["began"], 0)
            x, y = d["last"]
            self.assertIsNotNone(x, "the touch became no place at all")
            self.assertIsNotNone(y, "the touch became no place at all")
        self.assertGreater(dumps[0]["last"][0], 480)
        self.assertGreater(dumps[0]["last"][1], 320)
        self.assertLess(dumps[1]["last"][0], 0)

    def test_a_touch_still_down_at_the_end_ends_cleanly(self):
        # Under the sanitizers a touch left behind would be a leak and a failed exit.
        code, dumps, err = run("frames 1\ndown 4 10 10\ndown 9 20 20\nframes 1\ndump\n")
        self.assertEqual(code, 0, err)
        self.assertEqual(dumps[0]["began"], 2)

    def test_records_between_dumps_are_bounded_and_the_drops_counted(self):
        # 12,000 taps play 12,000 effects and 12,000 bad lines log 12,000 warnings
        # (after the app's own first line) before the one dump: the newest
        # 10,000 of each are kept.
        script = "frames 1\n" + "tap 1 1\nbogus\n" * 12000 + "dump\ntap 1 1\ndump\n"
        code, dumps, err = run(script)
        self.assertEqual(code, 1)
        first, second = dumps
        self.assertEqual(first["ended"], 12000)
        self.assertEqual(len(first["audio"]), 10000)
        self.assertEqual(len(first["log"]), 10000)
        self.assertEqual(first["dropped"], {"log": 2001, "audio": 2000, "java": 0})
        self.assertEqual(first["log"][-1]["text"], "script line 24001 skipped: unknown command: bogus")
        self.assertEqual(first["log"][0]["text"], "script line 4003 skipped: unknown command: bogus")
        self.assertEqual(len(second["audio"]), 1)
        self.assertNotIn("dropped", second, "the count restarts with each dump")

    def test_bad_options_stop_the_program(self):
        p = subprocess.run([APP, "--surface", "wide"], input="", capture_output=True, text=True, timeout=30)
        self.assertEqual(p.returncode, 2)
        self.assertIn("--surface", p.stderr)


class Conversation(unittest.TestCase):
    def test_each_dump_is_answered_at_once_through_pipes(self):
        work = tempfile.mkdtemp(prefix="host_pipe_")
        p = subprocess.Popen([APP, "--writable", os.path.join(work, "w"), "--assets", work],
                             stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                             text=True, bufsize=1)
        try:
            def ask(lines):
                p.stdin.write(lines)
                p.stdin.flush()
                ready, _, _ = select.select([p.stdout], [], [], 20)
                self.assertTrue(ready, "no answer while stdin stays open")
                return json.loads(p.stdout.readline())

            self.assertEqual(ask("dump\n")["frames"], 0)
            self.assertEqual(ask("wait 1\ndump\n")["frames"], 60)
            self.assertEqual(ask("dump\n")["scene"], "ProbeLayer")
            self.assertEqual(ask("tap 240 160\ndump\n")["ended"], 1)
            p.stdin.write("quit\n")
            p.stdin.flush()
            self.assertEqual(p.wait(timeout=20), 0)
        finally:
            if p.poll() is None:
                p.kill()
            shutil.rmtree(work, ignore_errors=True)


def boxes_of(path):
    """Bounding boxes (x0, y0, x1, y1) of the pure red and pure blue pixels of a PNG."""
    w, h, rows = read_png(path)
    found = {}
    for y, row in enumerate(rows):
        for x in range(w):
            r, g, b = row[4 * x], row[4 * x + 1], row[4 * x + 2]
            key = "red" if (r, g, b) == (255, 0, 0) else "blue" if (r, g, b) == (0, 0, 255) else None
            if key:
                x0, y0, x1, y1 = found.get(key, (x, y, x, y))
                found[key] = (min(x0, x), min(y0, y), max(x1, x), max(y1, y))
    return found


class XClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("client", XClientMessage), ("pad", ctypes.c_long * 24)]


class FakeInput:
    """Pointer, keys, focus, window size and closing on an X display, through XTest and Xlib."""

    def __init__(self, display):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        x, t, p = self.x11, self.xtst, ctypes.c_void_p
        x.XOpenDisplay.restype, x.XOpenDisplay.argtypes = p, [ctypes.c_char_p]
        x.XCloseDisplay.argtypes = [p]
        x.XFlush.argtypes = [p]
        x.XSync.argtypes = [p, ctypes.c_int]
        x.XDefaultRootWindow.restype, x.XDefaultRootWindow.argtypes = ctypes.c_ulong, [p]
        x.XQueryTree.argtypes = [p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)), ctypes.POINTER(ctypes.c_uint)]
        x.XSetInputFocus.argtypes = [p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
        x.XResizeWindow.argtypes = [p, ctypes.c_ulong, ctypes.c_uint, ctypes.c_uint]
        x.XInternAtom.restype, x.XInternAtom.argtypes = ctypes.c_ulong, [p, ctypes.c_char_p, ctypes.c_int]
        x.XChangeProperty.argtypes = [p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                      ctypes.c_void_p, ctypes.c_int]
        x.XKeysymToKeycode.restype, x.XKeysymToKeycode.argtypes = ctypes.c_ubyte, [p, ctypes.c_ulong]
        x.XSendEvent.argtypes = [p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(XEvent)]
        t.XTestFakeMotionEvent.argtypes = [p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
        t.XTestFakeButtonEvent.argtypes = [p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        t.XTestFakeKeyEvent.argtypes = [p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.d = x.XOpenDisplay(display.encode())
        if not self.d:
            raise RuntimeError("cannot open display " + display)

    def close(self):
        self.x11.XCloseDisplay(self.d)

    def _sent(self):
        # Each event gets a few frames of the host's loop before the next.
        self.x11.XSync(self.d, 0)
        time.sleep(0.25)

    def window(self):
        """The one top-level window (there is no window manager)."""
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        kids, n = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        self.x11.XQueryTree(self.d, self.x11.XDefaultRootWindow(self.d), ctypes.byref(root), ctypes.byref(parent),
                            ctypes.byref(kids), ctypes.byref(n))
        assert n.value == 1, "expected one window, found %d" % n.value
        return kids[0]

    def move(self, x, y):
        self.xtst.XTestFakeMotionEvent(self.d, -1, x, y, 0)
        self._sent()

    def button(self, down):
        self.xtst.XTestFakeButtonEvent(self.d, 1, 1 if down else 0, 0)
        self._sent()

    def key(self, keysym):
        code = self.x11.XKeysymToKeycode(self.d, keysym)
        for down in (1, 0):
            self.xtst.XTestFakeKeyEvent(self.d, code, down, 0)
            self._sent()

    def focus(self, window):
        self.x11.XSetInputFocus(self.d, window, 1, 0)  # RevertToPointerRoot, CurrentTime
        self._sent()

    def minimise(self, window, hidden):
        """What a window manager does to minimise or restore: the window's _NET_WM_STATE
        holds _NET_WM_STATE_HIDDEN or not."""
        state = self.x11.XInternAtom(self.d, b"_NET_WM_STATE", 0)
        atoms = (ctypes.c_ulong * 1)(self.x11.XInternAtom(self.d, b"_NET_WM_STATE_HIDDEN", 0))
        xa_atom, replace = 4, 0
        self.x11.XChangeProperty(self.d, window, state, xa_atom, 32, replace, ctypes.cast(atoms, ctypes.c_void_p),
                                 1 if hidden else 0)
        self._sent()

    def close_window(self, window):
        """What a window manager sends when the user closes the window: WM_DELETE_WINDOW."""
        event = XEvent()
        event.client.type = 33  # ClientMessage
        event.client.window = window
        event.client.message_type = self.x11.XInternAtom(self.d, b"WM_PROTOCOLS", 0)
        event.client.format = 32
        event.client.l[0] = self.x11.XInternAtom(self.d, b"WM_DELETE_WINDOW", 0)
        self.x11.XSendEvent(self.d, window, 0, 0, ctypes.byref(event))
        self._sent()

    def resize(self, window, w, h):
        self.x11.XResizeWindow(self.d, window, w, h)
        self._sent()


class OnXvfb(unittest.TestCase):
    """A virtual X display and one program on it, whose log lines are read as they come."""
    SCREEN = "800x600"

    def setUp(self):
        if not all(shutil.which(t) for t in ("Xvfb", "xwd", "convert")):
            self.skipTest("needs Xvfb, xwd and convert (the set-up installs them)")
        self.work = tempfile.mkdtemp(prefix="host_desktop_")
        self.addCleanup(shutil.rmtree, self.work, True)
        self.display = None
        # A display number of its own, far from 0: servers of tests running
        # side by side come and go, and one that is shutting down still holds
        # its number's sockets for a moment.
        for number in random.Random().sample(range(100, 30000), 8):
            read_fd, write_fd = os.pipe()
            self.xvfb_log = os.path.join(self.work, "xvfb-%d.log" % number)
            with open(self.xvfb_log, "w") as log:
                xvfb = subprocess.Popen(["Xvfb", ":%d" % number, "-displayfd", str(write_fd), "-screen", "0",
                                         self.SCREEN + "x24", "-nolisten", "tcp", "-noreset"],
                                        pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=log)
            os.close(write_fd)
            ready, _, _ = select.select([read_fd], [], [], 20)
            said = os.read(read_fd, 64).decode().split() if ready else []
            if said[:1] == [str(number)] and xvfb.poll() is None:
                self.xvfb, self.display = xvfb, ":%d" % number
                # The server may write its number again; a closed pipe would end it.
                self.addCleanup(os.close, read_fd)
                self.addCleanup(self._stop_xvfb)
                break
            os.close(read_fd)
            xvfb.kill()
            xvfb.wait()
        self.assertIsNotNone(self.display, "Xvfb did not start")
        self.app = None

    def start(self, args):
        env = dict(os.environ, DISPLAY=self.display, SDL_AUDIODRIVER="dummy")
        env.pop("SDL_VIDEODRIVER", None)
        env.pop("WAYLAND_DISPLAY", None)
        # SDL's desktop support keeps a D-Bus buffer to the end; in the sanitizer
        # build that one is not ours to report.
        suppressions = os.path.join(self.work, "lsan.supp")
        with open(suppressions, "w") as f:
            f.write("leak:libdbus-1.so\n")
        env["LSAN_OPTIONS"] = ":".join(filter(None, [os.environ.get("LSAN_OPTIONS"), "suppressions=" + suppressions]))
        # A sanitizer's report goes to a file of its own (stderr is read for the
        # narration and only its tail shown), printed when the program ends
        # non-zero. Without abort a sanitizer's error or leak ends it with code 1
        # and a report, so a bare SIGABRT is another cause's (abort, assert).
        self.sanitizer_log = os.path.join(self.work, "sanitizer")
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS"):
            env[name] = ":".join(filter(None, [os.environ.get(name), "abort_on_error=0",
                                               "log_path=" + self.sanitizer_log]))
        self.app = subprocess.Popen(args + ["--writable", os.path.join(self.work, "w")],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, env=env,
                                    cwd=self.work)
        self.addCleanup(self._stop_app)
        self.narrated, self.heard_at, self.stderr_lines, self.heard = [], [], [], threading.Condition()
        self.started_at = time.monotonic()
        self.reader = threading.Thread(target=self._read_stderr, daemon=True)
        self.reader.start()

    def _read_stderr(self):
        for line in self.app.stderr:
            with self.heard:
                self.stderr_lines.append(line)
                if line.startswith("I/probe: "):
                    self.narrated.append(line[len("I/probe: "):].rstrip("\n"))
                    self.heard_at.append(time.monotonic() - self.started_at)
                self.heard.notify_all()

    def ended_early(self):
        """Why the program is gone, for a failure message."""
        self.reader.join(timeout=20)
        return "the program ended with code %s: %s%s" % (self.app.poll(), "".join(self.stderr_lines[-5:]),
                                                         self.sanitizer_reports())

    def sanitizer_reports(self):
        """The sanitizers' reports of the run (log_path files end in the process id)."""
        reports = []
        for path in sorted(glob.glob(self.sanitizer_log + ".*")):
            with open(path, errors="replace") as f:
                reports.append("\n== %s\n%s" % (os.path.basename(path), f.read()))
        return "".join(reports)

    def _stop_app(self):
        if self.app.poll() is None:
            self.app.kill()
            self.app.wait()
        self.reader.join(timeout=20)
        self.app.stderr.close()
        if self.app.returncode != 0 and self.sanitizer_reports():
            sys.stderr.write("the program ended with code %s%s\n" % (self.app.returncode, self.sanitizer_reports()))

    def _stop_xvfb(self):
        self.xvfb.terminate()
        self.xvfb.wait(timeout=20)

    def wait_for(self, line, times=1, seconds=20):
        """Waits until the app has narrated line times times (so every earlier event is handled)."""
        with self.heard:
            self.heard.wait_for(lambda: self.narrated.count(line) >= times or self.app.poll() is not None,
                                timeout=seconds)
            return self.narrated.count(line) >= times

    def capture(self):
        """The whole screen as an RGBA PNG; returns its path."""
        shot, png = os.path.join(self.work, "root.xwd"), os.path.join(self.work, "root.png")
        with open(shot, "wb") as f:
            p = subprocess.run(["xwd", "-root", "-silent", "-display", self.display], stdout=f, stderr=subprocess.PIPE,
                               text=True, timeout=20)
        if p.returncode != 0:
            with open(self.xvfb_log) as log:
                self.fail("xwd: %s; Xvfb %s: %s" % (p.stderr.strip(), "alive" if self.xvfb.poll() is None else
                                                   "ended with %s" % self.xvfb.poll(), log.read()[-800:]))
        subprocess.run(["convert", shot, "-depth", "8", "PNG32:" + png], timeout=20, check=True)
        return png

    def screen_until(self, look, done, seconds=20):
        """look(screen PNG) once done(it) or when time is up (or the program ended)."""
        seen = None
        deadline = time.time() + seconds
        while time.time() < deadline and self.app.poll() is None:
            seen = look(self.capture())
            if done(seen):
                break
            time.sleep(0.2)
        return seen

    def close_and_read_log(self):
        """Ends the run as a closed window does (SIGTERM arrives as a quit event): exit code 0.
        Returns what the app narrated."""
        self.app.send_signal(signal.SIGTERM)
        code = self.app.wait(timeout=20)
        self.reader.join(timeout=20)
        self.assertEqual(code, 0, "the program ended with code %s: %s%s" % (code, "".join(self.stderr_lines[-40:]),
                                                                            self.sanitizer_reports()))
        return list(self.narrated)


class DesktopWindow(OnXvfb):
    """The desktop host with the test app, which narrates its events."""

    def setUp(self):
        super().setUp()
        # 600 x 300 pixels is not 3:2: the 480 x 320 window stretches to fill it.
        self.start([APP, "--desktop", "--surface", "600x300", "--assets", self.work])
        self.boxes = self.screen_until(boxes_of, lambda b: "red" in b and "blue" in b) or {}
        self.assertIsNone(self.app.poll(), self.ended_early() if self.app.poll() is not None else "")
        self.assertIn("red", self.boxes, "the left half of the scene is not on the screen")
        self.assertIn("blue", self.boxes, "the right half of the scene is not on the screen")

    @staticmethod
    def size(box):
        return (box[2] - box[0] + 1, box[3] - box[1] + 1)

    def test_scene_fills_the_window_stretched_also_after_a_resize(self):
        red, blue = self.boxes["red"], self.boxes["blue"]
        self.assertEqual(self.size(red), (300, 300))
        self.assertEqual(self.size(blue), (300, 300))
        self.assertEqual((blue[0], blue[1]), (red[2] + 1, red[1]), "the halves sit side by side")

        x = FakeInput(self.display)
        try:
            window = x.window()
            x.resize(window, 400, 400)
            boxes = self.screen_until(boxes_of, lambda b: "red" in b and self.size(b["red"]) == (200, 400)) or {}
            self.assertEqual(self.size(boxes.get("red", (0, 0, -1, -1))), (200, 400))
            self.assertEqual(self.size(boxes.get("blue", (0, 0, -1, -1))), (200, 400))
            # Closing the window ends the program cleanly.
            x.close_window(window)
        finally:
            x.close()
        self.assertEqual(self.app.wait(timeout=20), 0, self.sanitizer_reports())
        self.reader.join(timeout=20)
        # On its way out the app goes to the background, as a device sends it there.
        self.assertEqual([line for line in self.narrated if not line.startswith("frames ")],
                         ["surface 600x300", "background"])

    def test_mouse_keys_focus_and_minimise_reach_the_app_as_a_device_gives_them(self):
        left, top = self.boxes["red"][0], self.boxes["red"][1]
        x = FakeInput(self.display)
        try:
            # Window pixel (60, 50) of 600 x 300 is window point (48, 266.7); (450, 150) is (360, 160).
            x.move(left + 60, top + 50)
            x.button(True)
            x.move(left + 450, top + 150)
            x.button(False)
            x.key(0xFF1B)  # Escape
            x.key(0xFF08)  # BackSpace
            window = x.window()
            x.focus(0)  # focus to nobody: the app goes to the background
            x.focus(window)
            x.minimise(window, True)
            x.minimise(window, False)
        finally:
            x.close()
        self.assertTrue(self.wait_for("foreground", times=2), self.narrated)
        narrated, heard_at = self.close_and_read_log(), list(self.heard_at)
        counts = [(int(line.split()[1]), at) for line, at in zip(narrated, heard_at) if line.startswith("frames ")]
        self.assertEqual([line for line in narrated if not line.startswith("frames ")],
                         ["surface 600x300", "began 48.0 266.7", "moved 360.0 160.0", "ended 360.0 160.0",
                          "back", "back", "background", "foreground", "background", "foreground", "background"])
        # Real time paced by the 1/60 s frame interval: never faster, and not stalled.
        self.assertEqual(len(counts), 3, narrated)
        frames, seconds = counts[0]
        self.assertLessEqual(frames, 60 * seconds * 1.1 + 2, "%d frames in %.2f s" % (frames, seconds))
        self.assertGreaterEqual(frames, 10 * (seconds - 2), "%d frames in %.2f s" % (frames, seconds))


class GameWindow(OnXvfb):
    """The game program in its window shows what its headless run draws at the same moment.
    Needs HIDDEN_OBJECTS (the program) and HIDDEN_OBJECTS_ASSETS (the generated assets)."""
    SCREEN = "1280x800"

    def setUp(self):
        self.game, self.assets = os.environ.get("HIDDEN_OBJECTS"), os.environ.get("HIDDEN_OBJECTS_ASSETS")
        if not self.game or not self.assets:
            self.skipTest("HIDDEN_OBJECTS and HIDDEN_OBJECTS_ASSETS are not set")
        if importlib.util.find_spec("PIL") is None:
            self.skipTest("needs PIL (python3-pil)")
        super().setUp()

    def headless_picture(self, mode, seconds):
        """(scene, picture) of the program run headless for seconds."""
        from PIL import Image
        shot = os.path.join(self.work, "headless.png")
        script = "wait %s\ndump\nscreenshot %s\nquit\n" % (seconds, shot)
        p = subprocess.run([self.game, "--headless"] + mode + ["--assets", self.assets,
                                                                "--writable", os.path.join(self.work, "hw")],
                           input=script, capture_output=True, text=True, timeout=120, cwd=self.work)
        self.assertEqual(p.returncode, 0, p.stderr)
        dump = json.loads(next(line for line in p.stdout.splitlines() if line.startswith("{")))
        with Image.open(shot) as im:
            return dump["scene"], im.convert("RGB")

    def check_window_shows(self, mode, scene):
        from PIL import Image, ImageChops, ImageStat
        seen_scene, want = self.headless_picture(mode, 3)
        self.assertEqual(seen_scene, scene)
        self.assertGreater(max(ImageStat.Stat(want).stddev), 20, "the headless picture is (nearly) one colour")

        def difference(png):
            with Image.open(png) as im:
                return max(ImageStat.Stat(ImageChops.difference(im.convert("RGB"), want)).mean)

        self.start([self.game] + mode + ["--assets", self.assets])
        time.sleep(2.5)  # its entry animations settle as in the headless run
        diff = self.screen_until(difference, lambda d: d < 3)
        self.assertIsNotNone(diff, self.ended_early() if self.app.poll() is not None else "no picture taken")
        self.assertLess(diff, 3, "mean difference per channel from the headless picture, of 255")
        self.close_and_read_log()

    def test_play_command_opens_the_splash_screen(self):
        self.check_window_shows([], "SplashActivity")

    def test_gallery_shows_the_kit_widgets(self):
        self.check_window_shows(["--gallery"], "WidgetGalleryScene")

    def test_closing_the_window_stores_the_score_and_hints(self):
        # A player ends a desktop session by closing the window; nothing has sent
        # the app to the background before, and the progress must still be kept.
        self.start([self.game, "--assets", self.assets])
        settings = os.path.join(self.work, "w", "settings.txt")
        deadline = time.time() + 20
        while time.time() < deadline and not os.path.exists(settings) and self.app.poll() is None:
            time.sleep(0.1)
        time.sleep(0.5)
        self.assertIsNone(self.app.poll(), self.ended_early() if self.app.poll() is not None else "")
        with open(settings) as f:
            self.assertNotIn("i a ", f.read(), "the score is stored before any background")
        self.close_and_read_log()
        with open(settings) as f:
            lines = f.read().splitlines()
        self.assertIn("i a 0", lines)
        self.assertIn("i b 999", lines)


class Desktop(unittest.TestCase):
    def test_without_a_display_it_says_so_and_fails(self):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
        p = subprocess.run([APP, "--desktop"], input="", capture_output=True, text=True, timeout=30, env=env)
        self.assertNotEqual(p.returncode, 0)
        self.assertIn("no display: run with --headless", p.stdout)


if __name__ == "__main__":
    APP = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:])
