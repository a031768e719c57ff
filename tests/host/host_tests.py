#!/usr/bin/python3
"""Script tests of the headless host, run against tests/host/HostTestApp.

Usage: host_tests.py APP [unittest arguments]
"""
import json
import os
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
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


class Desktop(unittest.TestCase):
    def test_window_under_xvfb_shows_the_scene_stretched_and_closes_cleanly(self):
        tools = [shutil.which(t) for t in ("Xvfb", "xwd", "convert")]
        if not all(tools):
            self.skipTest("needs Xvfb, xwd and convert (the set-up installs them)")
        work = tempfile.mkdtemp(prefix="host_desktop_")
        read_fd, write_fd = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "800x600x24", "-nolisten", "tcp"],
                                pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        app = None
        try:
            ready, _, _ = select.select([read_fd], [], [], 20)
            self.assertTrue(ready, "Xvfb did not start")
            display = ":" + os.read(read_fd, 64).decode().strip()
            env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
            env.pop("SDL_VIDEODRIVER", None)
            env.pop("WAYLAND_DISPLAY", None)
            # 600 x 300 pixels is not 3:2: the 480 x 320 window stretches to fill it.
            app = subprocess.Popen([APP, "--desktop", "--surface", "600x300", "--assets", work,
                                    "--writable", os.path.join(work, "w")],
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=env, cwd=work)
            shot, png, boxes = os.path.join(work, "root.xwd"), os.path.join(work, "root.png"), {}
            deadline = time.time() + 20
            while time.time() < deadline and app.poll() is None:
                with open(shot, "wb") as f:
                    subprocess.run(["xwd", "-root", "-silent", "-display", display], stdout=f, timeout=20, check=True)
                subprocess.run(["convert", shot, "-depth", "8", "PNG32:" + png], timeout=20, check=True)
                boxes = boxes_of(png)
                if "red" in boxes and "blue" in boxes:
                    break
                time.sleep(0.2)
            self.assertIsNone(app.poll(), "the desktop host ended early")
            self.assertIn("red", boxes, "the left half of the scene is not on the screen")
            self.assertIn("blue", boxes, "the right half of the scene is not on the screen")
            red, blue = boxes["red"], boxes["blue"]
            self.assertEqual((red[2] - red[0] + 1, red[3] - red[1] + 1), (300, 300))
            self.assertEqual((blue[2] - blue[0] + 1, blue[3] - blue[1] + 1), (300, 300))
            self.assertEqual((blue[0], blue[1]), (red[2] + 1, red[1]), "the halves sit side by side")
            # A window closed by the system (SIGTERM arrives as a quit event) ends the run cleanly.
            app.send_signal(signal.SIGTERM)
            out, err = app.communicate(timeout=20)
            self.assertEqual(app.returncode, 0, err)
        finally:
            if app and app.poll() is None:
                app.kill()
                app.wait()
            xvfb.terminate()
            xvfb.wait(timeout=20)
            os.close(read_fd)
            shutil.rmtree(work, ignore_errors=True)

    def test_without_a_display_it_says_so_and_fails(self):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
        p = subprocess.run([APP, "--desktop"], input="", capture_output=True, text=True, timeout=30, env=env)
        self.assertNotEqual(p.returncode, 0)
        self.assertIn("no display: run with --headless", p.stdout)


if __name__ == "__main__":
    APP = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:])
