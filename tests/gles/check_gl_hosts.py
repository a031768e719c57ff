#!/usr/bin/python3
"""The GL renderer in the hosts: the headless host's `--renderer gles` draws what the
software renderer draws, and the play command's window under Xvfb draws through
OpenGL ES 2.0 (Mesa) the picture the headless host draws in software.

Usage: check_gl_hosts.py PROGRAM ASSETS HOST_TEST_APP [unittest arguments]
"""
import os
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "host"))
import host_tests  # noqa: E402  (the Xvfb fixture)

PROGRAM = ASSETS = None


def measure(software, gl):
    """(mean difference per channel of 255, share of pixels with a channel off by more than 40)."""
    from PIL import ImageChops, ImageStat
    diff = ImageChops.difference(software.convert("RGBA"), gl.convert("RGBA"))
    mean = sum(ImageStat.Stat(diff).mean) / 4
    far = diff.convert("RGB").point(lambda v: 255 if v > 40 else 0).convert("L").point(lambda v: 255 if v else 0)
    share = ImageStat.Stat(far).mean[0] / 255
    return mean, share


def headless(work, script, *options):
    """Runs the program headless on script; returns (exit code, stderr)."""
    p = subprocess.run([PROGRAM, "--headless", "--assets", ASSETS, "--writable", os.path.join(work, "w")] +
                       list(options), input=script, capture_output=True, text=True, timeout=120, cwd=work)
    return p.returncode, p.stderr


class HeadlessRenderer(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="gl_hosts_")

    def test_screenshots_of_either_renderer_match(self):
        from PIL import Image
        shots = {}
        for renderer in ("software", "gles"):
            script = "".join("seed 7\nopen %s\nwait 1.5\nscreenshot %s/%s-%s.png\n" % (scene, self.work, scene, renderer)
                             for scene in ("MainScreenScene", "Level3Scene", "LevelCompletedScene"))
            code, err = headless(self.work, script, "--renderer", renderer, "--surface", "960x600")
            self.assertEqual(code, 0, err)
        for scene in ("MainScreenScene", "Level3Scene", "LevelCompletedScene"):
            with Image.open("%s/%s-software.png" % (self.work, scene)) as sw, \
                    Image.open("%s/%s-gles.png" % (self.work, scene)) as gl:
                self.assertEqual(gl.size, (960, 600))
                self.assertEqual(gl.mode, "RGBA")
                mean, share = measure(sw, gl)
                self.assertLess(mean, 2, scene)
                self.assertLessEqual(share, 0.005, scene)

    def test_a_new_surface_reaches_either_renderer(self):
        """`surface-lost` and `init W H` as a device's: screenshots at the new size, the
        same picture from a new GL context as from the software renderer."""
        from PIL import Image
        sizes = ((1920, 1080), (800, 1280))
        for renderer in ("software", "gles"):
            script = "open MainScreenScene\nwait 1.5\n"
            for w, h in sizes:
                script += "surface-lost\ninit %d %d\nframes 1\nscreenshot %s/%dx%d-%s.png\n" % (
                    w, h, self.work, w, h, renderer)
            code, err = headless(self.work, script, "--renderer", renderer)
            self.assertEqual(code, 0, err)
        for w, h in sizes:
            with Image.open("%s/%dx%d-software.png" % (self.work, w, h)) as sw, \
                    Image.open("%s/%dx%d-gles.png" % (self.work, w, h)) as gl:
                self.assertEqual(sw.size, (w, h))
                self.assertEqual(gl.size, (w, h))
                mean, share = measure(sw, gl)
                self.assertLess(mean, 2, "%dx%d" % (w, h))
                self.assertLessEqual(share, 0.005, "%dx%d" % (w, h))

    def test_an_unknown_renderer_is_refused_with_one_line(self):
        code, err = headless(self.work, "quit\n", "--renderer", "vulkan")
        self.assertEqual(code, 2)
        self.assertIn("--renderer wants gles or software, got vulkan", err)


class GlWindow(host_tests.GameWindow):
    """The README's play command under Xvfb: an OpenGL ES 2.0 window."""
    # The fixture's own tests run in tests/host.
    test_play_command_opens_the_splash_screen = None
    test_gallery_shows_the_kit_widgets = None
    test_closing_the_window_stores_the_score_and_hints = None

    def test_play_command_draws_the_splash_through_gl(self):
        from PIL import Image
        _, want = self.headless_picture([], 3)
        # Xvfb's GL is llvmpipe, where the window draws in software unless GL is asked for.
        self.start([self.game, "--renderer", "gles", "--assets", self.assets])
        time.sleep(2.5)  # the entry animations settle as in the headless run
        best = None

        def look(png):
            with Image.open(png) as im:
                return measure(want, im.convert("RGB"))

        best = self.screen_until(look, lambda m: m[0] < 2 and m[1] <= 0.005)
        self.assertIsNotNone(best, self.ended_early() if self.app.poll() is not None else "no picture taken")
        self.assertTrue(any("drawing with OpenGL ES 2.0" in line for line in self.stderr_lines),
                        "the window is not drawn through GL: " + "".join(self.stderr_lines[-5:]))
        self.assertLess(best[0], 2, "mean difference per channel, of 255")
        self.assertLessEqual(best[1], 0.005, "share of pixels off by more than 40")
        self.close_and_read_log()

    def test_on_a_cpu_rasteriser_the_window_draws_into_its_framebuffer_without_gl(self):
        from PIL import Image
        _, want = self.headless_picture([], 3)
        self.start([self.game, "--assets", self.assets])
        time.sleep(2.5)

        def look(png):
            with Image.open(png) as im:
                return measure(want, im.convert("RGB"))

        best = self.screen_until(look, lambda m: m[0] < 2 and m[1] <= 0.005)
        self.assertIsNotNone(best, self.ended_early() if self.app.poll() is not None else "no picture taken")
        said = [line for line in self.stderr_lines if "CPU rasteriser" in line]
        self.assertEqual(len(said), 1, "one line says why: " + "".join(self.stderr_lines[-5:]))
        self.assertIn("llvmpipe", said[0])
        self.assertFalse(any("drawing with OpenGL ES 2.0" in line for line in self.stderr_lines))
        self.assertLess(best[0], 2, "mean difference per channel, of 255")
        self.assertLessEqual(best[1], 0.005, "share of pixels off by more than 40")
        self.close_and_read_log()


if __name__ == "__main__":
    PROGRAM, ASSETS = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    host_tests.APP = os.path.abspath(sys.argv[3])
    os.environ["HIDDEN_OBJECTS"], os.environ["HIDDEN_OBJECTS_ASSETS"] = PROGRAM, ASSETS
    unittest.main(argv=[sys.argv[0]] + sys.argv[4:])
