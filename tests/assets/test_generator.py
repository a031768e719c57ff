#!/usr/bin/python3
"""The asset generator: two runs give the same bytes, every file the game
names is made and has the right form, and the level pictures obey the rules
that make them playable (distinct objects, little overlap, not hidden by the
frame)."""
import array
import os
import plistlib
import re
import struct
import subprocess
import sys
import tempfile
import unittest
import wave

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
TOOL = os.path.join(ROOT, "tools", "assets")
sys.path.insert(0, TOOL)

import contrast  # noqa: E402
import levels  # noqa: E402
import particles  # noqa: E402
import sounds  # noqa: E402
from coords import OBJECT_COORDS  # noqa: E402
from themes import THEMES  # noqa: E402

from PIL import Image, ImageChops, ImageDraw, ImageFont  # noqa: E402

# Every asset name the game's screens use, as the screens spell them.
SHARED_PICTURES = """Frame.png pause.png hint.png PauseScreen_bg.png Pauseframe.png game-paused.png
menu.png resume.png level-completd.png level-failed.png replay.png next.png splash_trellwick_landscape.png
play_portrait.png Mainscreen_bg.png title-frame.png title_english.png play.png play2.png sertting1.png
back.png Icon-72.png alertbg.png alert_body.png alert_button1.png""".split()
SHARED_PICTURES += ["sound on1.png", "sound off1.png", "share1.png"]
SHARED_PICTURES += ["gauge_low.png", "gauge_mid.png", "gauge_high.png", "gauge_track.png"]  # the widget gallery's bar
SHARED_PICTURES += ["bunch-%d.png" % i for i in (1, 2, 3)]
SHARED_PICTURES += ["Bunch1_%d.png" % i for i in range(1, 11)] + ["Bunch2_%d.png" % i for i in range(1, 6)]
SOUNDS = ["correct.ogg", "incorrect.ogg", "Hint.ogg", "Button.ogg", "Particle.ogg", "Level Button.ogg",
          "Setting Button.ogg", "Startup Button.ogg", "other button.mp3", "Brambleton.ogg", "HiddenMainScreen.mp3"]
FONTS = ["GROBOLD.ttf", "Cheeseburger.ttf", "Helvetica.ttf", "angrybirdsregular.ttf"]
PARTICLES = ["star.plist", "hint.plist", "Partical_gloden.plist"]
FULL_SCREEN = ["Frame.png", "PauseScreen_bg.png", "Pauseframe.png", "splash_trellwick_landscape.png",
               "Mainscreen_bg.png", "title-frame.png"]


def level_pictures(n):
    two = "%02d" % n
    names = ["Backgrounds-Level-%s.png" % two,
             "Upper-Objects-Level-1.png" if n == 1 else "Upper-Objects-Level-%s.png" % two]
    names += ["Hidden Objects Backgrounds Level %s (%d).png" % (two, i) for i in range(1, 16)]
    names += ["Hidden-Objects-Panel-Level-%s-(%d).png" % (two, i) for i in range(1, 16)]
    return names


def read_manifest(out):
    rows = {}
    with open(os.path.join(out, "manifest.txt"), encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            kind, name, detail = line.rstrip("\n").split("\t")
            rows[name] = (kind, detail)
    return rows


def decoded_peak(path, tmp):
    """Peak of a sound file as the game's mixer gets it, a fraction of full scale."""
    wav = os.path.join(tmp, "decoded.wav")
    if path.endswith(".ogg"):
        cmd = ["oggdec", "--quiet", "-o", wav, path]
    else:
        cmd = ["lame", "--quiet", "--decode", path, wav]
    subprocess.run(cmd, check=True, stdin=subprocess.DEVNULL)
    with wave.open(wav) as w:
        assert w.getsampwidth() == 2, path
        samples = array.array("h", w.readframes(w.getnframes()))
    return max(map(abs, samples)) / 32768


RUNS = {}


def setUpModule():
    RUNS["tmp"] = tempfile.TemporaryDirectory()
    RUNS["a"] = os.path.join(RUNS["tmp"].name, "a")
    RUNS["b"] = os.path.join(RUNS["tmp"].name, "b")
    # The two runs go side by side with different pool sizes: neither the
    # order of work nor the number of workers may change a byte.
    procs = [subprocess.Popen(["/usr/bin/python3", os.path.join(TOOL, "generate.py"), "--out", RUNS[d], "--jobs", j])
             for d, j in (("a", "2"), ("b", "1"))]
    codes = [p.wait() for p in procs]
    if codes != [0, 0]:
        raise RuntimeError("generator failed: exit codes %s" % codes)


def tearDownModule():
    RUNS["tmp"].cleanup()


class Generated(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.a, cls.b = RUNS["a"], RUNS["b"]
        cls.manifest = read_manifest(cls.a)

    def test_two_runs_give_identical_bytes(self):
        files_a, files_b = sorted(os.listdir(self.a)), sorted(os.listdir(self.b))
        self.assertEqual(files_a, files_b)
        differ = []
        for name in files_a:
            with open(os.path.join(self.a, name), "rb") as fa, open(os.path.join(self.b, name), "rb") as fb:
                if fa.read() != fb.read():
                    differ.append(name)
        self.assertEqual(differ, [], "files differ between two runs")

    def test_manifest_lists_exactly_the_files_written(self):
        on_disk = set(os.listdir(self.a)) - {"manifest.txt"}
        self.assertEqual(on_disk, set(self.manifest))

    def test_every_named_asset_is_made_with_its_kind(self):
        want = {n: "image" for n in SHARED_PICTURES}
        for n in range(1, 16):
            want.update({p: "image" for p in level_pictures(n)})
        want.update({s: ("music" if s == "HiddenMainScreen.mp3" else "sound") for s in SOUNDS})
        want.update({f: "font" for f in FONTS})
        want.update({p: "particle" for p in PARTICLES})
        missing = sorted(n for n in want if n not in self.manifest)
        self.assertEqual(missing, [])
        wrong = sorted(n for n, k in want.items() if self.manifest[n][0] != k)
        self.assertEqual(wrong, [])

    def test_pictures_are_pngs_of_the_size_the_manifest_gives(self):
        for name, (kind, detail) in self.manifest.items():
            if kind != "image":
                continue
            with open(os.path.join(self.a, name), "rb") as f:
                head = f.read(24)
            self.assertEqual(head[:8], b"\x89PNG\r\n\x1a\n", name)
            w, h = struct.unpack(">II", head[16:24])
            self.assertEqual("%dx%d" % (w, h), detail, name)

    def test_screen_pictures_fill_the_design_space(self):
        names = FULL_SCREEN + [p for n in range(1, 16) for p in level_pictures(n)[:2]]
        for name in names:
            self.assertEqual(self.manifest[name][1], "1024x768", name)

    def test_sound_buttons_have_one_size(self):
        self.assertEqual(self.manifest["sound on1.png"][1], self.manifest["sound off1.png"][1])

    def test_sound_buttons_are_one_drawing_but_for_the_symbol(self):
        # On and off are the same button: where they differ lies inside the
        # middle of the disc (the waves or the cross), never its colour or rim.
        with Image.open(os.path.join(self.a, "sound on1.png")) as on, \
                Image.open(os.path.join(self.a, "sound off1.png")) as off:
            on, off = on.convert("RGBA"), off.convert("RGBA")
            w, h = on.size
            differ = ImageChops.difference(on, off).convert("L").point(lambda v: 255 if v > 24 else 0)
        box = differ.getbbox()
        self.assertIsNotNone(box, "on and off look the same")
        left, top, right, bottom = box
        self.assertTrue(left >= 0.2 * w and right <= 0.8 * w and top >= 0.2 * h and bottom <= 0.8 * h,
                        "the pictures differ at %s of %dx%d" % (box, w, h))

    def test_sounds_are_vorbis_and_mp3_streams(self):
        for name in SOUNDS:
            with open(os.path.join(self.a, name), "rb") as f:
                data = f.read()
            if name.endswith(".ogg"):
                self.assertEqual(data[:4], b"OggS", name)
                self.assertIn(b"\x01vorbis", data[:64], name)
            else:
                # No ID3 tag is written: the file starts with an MPEG audio frame.
                self.assertTrue(data[0] == 0xFF and (data[1] & 0xE0) == 0xE0, name)
            seconds = float(self.manifest[name][1])
            self.assertTrue(0.05 < seconds <= 20, "%s lasts %s s" % (name, seconds))

    def test_an_effect_over_the_music_stays_below_full_scale(self):
        # The music loops under every screen and the mixer adds each effect on
        # top of it: their decoded peaks together must leave room, or taps crackle.
        with tempfile.TemporaryDirectory() as tmp:
            peaks = {name: decoded_peak(os.path.join(self.a, name), tmp) for name in SOUNDS}
        music = peaks.pop("HiddenMainScreen.mp3")
        too_loud = {name: round(p + music, 3) for name, p in peaks.items() if p + music > 0.95}
        self.assertEqual(too_loud, {}, "effect peak + music peak (music %.3f)" % music)

    def test_level_label_fonts_write_bold_full_height_digits(self):
        # Countdown, score and hint count are drawn about 11 points high on the
        # panel's dark bar: a hairline or small-figured face cannot be read there.
        for name in ("GROBOLD.ttf", "Cheeseburger.ttf"):
            font = ImageFont.truetype(os.path.join(self.a, name), 100)
            for digit in "0123456789":
                im = Image.new("L", (200, 200), 0)
                ImageDraw.Draw(im).text((50, 20), digit, font=font, fill=255)
                left, top, right, bottom = im.getbbox()
                ink = sum(1 for v in im.getdata() if v > 127)
                self.assertGreaterEqual(bottom - top, 50, "%s: %s is small" % (name, digit))
                self.assertGreaterEqual(ink, 1000, "%s: %s is thin (%d px of ink)" % (name, digit, ink))

    def test_label_face_is_bold_with_full_height_figures_and_broad_signs(self):
        # "+10" and "-5" fly over bright, busy scenes at about 13 points: the
        # face behind "Helvetica" must be a bold one (regular faces measure a
        # stem of about 0.12 of the figure height and a 7-pixel minus at 100 px).
        font = ImageFont.truetype(os.path.join(self.a, "Helvetica.ttf"), 100)

        def glyph(ch):
            im = Image.new("L", (300, 300), 0)
            ImageDraw.Draw(im).text((50, 50), ch, font=font, fill=255)
            return im.point(lambda v: 255 if v > 127 else 0)

        one = glyph("1")
        _, top, _, bottom = one.getbbox()
        height = bottom - top
        self.assertGreaterEqual(height, 70, "small figures")
        stem = sum(1 for x in range(300) if one.getpixel((x, (top + bottom) // 2)))
        self.assertGreaterEqual(stem / height, 0.18, "the 1 is thin: stem %d of %d" % (stem, height))
        for sign in "+-":
            im = glyph(sign)
            box = im.getbbox()
            self.assertIsNotNone(box, sign)
            # The horizontal bar, a quarter in from its left end (off the plus's upright).
            x = box[0] + (box[2] - box[0]) // 4
            thickness = sum(1 for y in range(300) if im.getpixel((x, y)))
            self.assertGreaterEqual(thickness, 0.15 * height, "the bar of %s is thin" % sign)
            self.assertGreaterEqual(box[2] - box[0], 0.35 * height, "%s is narrow" % sign)

    def test_particle_files_use_known_keys_and_name_made_textures(self):
        with open(os.path.join(ROOT, "engine", "scene", "Particles.h"), encoding="utf-8") as f:
            header = f.read()
        known = set(re.findall(r"\b([a-z][A-Za-z]+)\b", header))
        # "startColorRed/Green/Blue/Alpha" in the header names four keys.
        for prefix in re.findall(r"\b([a-z][A-Za-z]*)Red/Green/Blue/Alpha", header):
            known |= {prefix + c for c in ("Red", "Green", "Blue", "Alpha")}
        for name in PARTICLES:
            with open(os.path.join(self.a, name), "rb") as f:
                plist = plistlib.load(f)
            unknown = sorted(k for k in plist if k not in known)
            self.assertEqual(unknown, [], name)
            self.assertIn(plist["textureFileName"], self.manifest, name)
            self.assertEqual(self.manifest[plist["textureFileName"]][0], "image")
            self.assertTrue(0 < plist["maxParticles"] <= 10000, name)
            self.assertTrue(plist["autoRemoveOnFinish"], "%s would stay in the level forever" % name)
        with open(os.path.join(self.a, "hint.plist"), "rb") as f:
            hint = plistlib.load(f)
        # The hint shows as long as the system emits: long enough to see, not forever.
        self.assertTrue(1.0 <= hint["duration"] <= 4.0, hint["duration"])


class ContactSheets(unittest.TestCase):
    def test_sheets_show_every_level_and_shared_picture(self):
        import contact
        with tempfile.TemporaryDirectory() as dest:
            contact.write(RUNS["a"], dest, boxes=False)
            with Image.open(os.path.join(dest, "levels.png")) as im:
                # Three columns of 640-pixel scenes, five rows.
                self.assertGreaterEqual(im.size[0], 3 * 640)
                self.assertGreaterEqual(im.size[1], 5 * 480)
            for name in ("shared.png", "screens.png"):
                self.assertTrue(os.path.getsize(os.path.join(dest, name)) > 10000, name)
            for n in range(1, 16):
                with Image.open(os.path.join(dest, "level-%02d.png" % n)) as im:
                    self.assertEqual(im.size, (1024, 768))


class LevelRules(unittest.TestCase):
    def test_object_coordinates_match_the_game_table(self):
        with open(os.path.join(ROOT, "Classes", "LevelTable.cpp"), encoding="utf-8") as f:
            src = f.read()
        body = src[src.index("kObjects"):]
        body = body[:body.index("};")]
        rows = re.findall(r"\{((?:\{\d+, \d+\},? ?)+)\}", body)
        table = {n + 1: [tuple(map(int, p)) for p in re.findall(r"\{(\d+), (\d+)\}", r)] for n, r in enumerate(rows)}
        self.assertEqual(table, OBJECT_COORDS)

    def test_hidden_objects_are_distinct_and_never_in_the_clutter(self):
        for n, theme in THEMES.items():
            self.assertEqual(len(theme.hidden), 15, n)
            self.assertEqual(len(set(theme.hidden)), 15, "level %d hides one thing twice" % n)
            scenery = set(theme.clutter) | {p[0] for p in theme.props}
            self.assertEqual(sorted(set(theme.hidden) & scenery), [], "level %d" % n)

    def test_home_positions_follow_the_band_rule(self):
        # (design y, window y): 479 stays, 480 and 626 are lifted, 627 stays.
        for y, want in ((409, 170), (479, 199), (480, 212), (500, 220), (626, 272), (627, 261)):
            self.assertEqual(levels.home(65, y)[1], want, y)
        self.assertEqual(levels.home(65, 409)[0], 30)


class LevelPictures(unittest.TestCase):
    """Geometry of the generated level pictures at their home positions."""

    @classmethod
    def setUpClass(cls):
        cls.out = RUNS["a"]

    def boxes(self, n):
        nm = levels.names(n)
        out = []
        for i, (x, y) in enumerate(OBJECT_COORDS[n], 1):
            with Image.open(os.path.join(self.out, nm["object"] % i)) as im:
                w, h = im.size
                left, _, right, _ = im.getchannel("A").getbbox()
            cx, cy = levels.home_pixel(x, y)
            sw, sh = levels.shown_size(w, h)
            # The longer side of the object itself, without its shadow margin
            # nor the clear margin of an object drawn off its home.
            core = w - max(0, left - levels.SHADOW_PAD) - max(0, w - right - levels.SHADOW_PAD)
            out.append((cx, cy, sw, sh, max(core, h) - 2 * levels.SHADOW_PAD))
        return out

    def opaque_in_scene(self, n, i):
        """Object i of level n as a mask over the design space, at its home and
        scale, and the count of its opaque pixels wherever they fall."""
        x, y = OBJECT_COORDS[n][i - 1]
        with Image.open(os.path.join(self.out, levels.names(n)["object"] % i)) as im:
            sw, sh = levels.shown_size(*im.size)
            alpha = im.getchannel("A").resize((max(1, round(sw)), max(1, round(sh))))
        opaque = alpha.point(lambda v: 255 if v > 128 else 0)
        cx, cy = levels.home_pixel(x, y)
        mask = Image.new("L", (1024, 768), 0)
        mask.paste(opaque, (round(cx - sw / 2), round(cy - sh / 2)))
        return mask, opaque.histogram()[255]

    def test_objects_stand_inside_the_screen(self):
        # Homes reach the very edges (design x 8 and 1004); the object drawn there
        # must not be cut off by the screen's edge.
        for n in range(1, 16):
            for i in range(1, 16):
                mask, opaque = self.opaque_in_scene(n, i)
                self.assertGreaterEqual(mask.histogram()[255] / opaque, 0.9, "level %d object %d" % (n, i))

    def test_no_object_is_mostly_hidden_under_later_objects(self):
        # Objects are drawn in number order, so a later one covers an earlier
        # one where they meet; the player must still see most of each.
        for n in range(1, 16):
            masks = [self.opaque_in_scene(n, i)[0] for i in range(1, 16)]
            above = Image.new("L", (1024, 768), 0)
            for i in range(15, 0, -1):
                own = masks[i - 1].histogram()[255]
                seen = ImageChops.subtract(masks[i - 1], above).histogram()[255]
                self.assertGreaterEqual(seen / own, 0.6, "level %d object %d is under later objects" % (n, i))
                above = ImageChops.lighter(above, masks[i - 1])

    def test_objects_overlap_little_unless_already_smallest(self):
        for n in range(1, 16):
            b = self.boxes(n)
            for i in range(15):
                for j in range(i + 1, 15):
                    f = levels.overlap_fraction(b[i][:4], b[j][:4])
                    if f > 0.12:
                        # Only pairs whose homes almost coincide may overlap: both
                        # pictures must then be as small as objects get.
                        self.assertTrue(b[i][4] <= levels.OBJECT_MIN + 4 or b[j][4] <= levels.OBJECT_MIN + 4,
                                        "level %d objects %d and %d overlap %.0f%%" % (n, i + 1, j + 1, f * 100))

    def test_objects_are_large_enough_to_tap(self):
        for n in range(1, 16):
            for i, (_, _, sw, sh, longest) in enumerate(self.boxes(n), 1):
                # At least 30 window points along the longer side.
                self.assertGreaterEqual(longest * levels.S, 30, "level %d object %d" % (n, i))

    def test_frame_leaves_most_of_every_object_visible(self):
        with Image.open(os.path.join(self.out, "Frame.png")) as frame:
            alpha = frame.getchannel("A")
            for n in range(1, 16):
                for i, (cx, cy, sw, sh, _) in enumerate(self.boxes(n), 1):
                    col = min(1023, max(0, int(cx)))
                    top = next(r for r in range(768) if alpha.getpixel((col, r)) > 128)
                    visible = min(sh, max(0, top - (cy - sh / 2)))
                    self.assertGreaterEqual(visible / sh, 0.55, "level %d object %d is under the frame" % (n, i))

    def slot_interiors(self):
        """The light interior of each of the seven slots painted on Frame.png,
        measured from its pixels: (left, top, right, bottom) in design pixels,
        around the slot centre where the level shows a panel picture."""
        out = []
        with Image.open(os.path.join(self.out, "Frame.png")) as frame:
            px = frame.convert("RGB").load()
            for j in range(1, 8):
                cx, cy = 290 + 90 * j, 768 - 150
                fill = px[cx, cy]

                def same(x, y):
                    return all(abs(a - b) <= 12 for a, b in zip(px[x, y], fill))

                left, right, top, bottom = cx, cx, cy, cy
                while same(left - 1, cy):
                    left -= 1
                while same(right + 1, cy):
                    right += 1
                while same(cx, top - 1):
                    top -= 1
                while same(cx, bottom + 1):
                    bottom += 1
                out.append((left, top, right + 1, bottom + 1))
        return out

    def test_panel_pictures_fit_their_slots(self):
        slots = self.slot_interiors()
        for k, (left, top, right, bottom) in enumerate(slots, 1):
            # A real slot, not a stray pixel of the bar.
            self.assertGreaterEqual(right - left, 60, "slot %d" % k)
            self.assertGreaterEqual(bottom - top, 60, "slot %d" % k)
        # The first seven are drawn at s x the panel factor (0.85; Level 2: 0.7),
        # a refill at s, in any slot; x and y scale differently into design pixels.
        to_design_x, to_design_y = 1024 / levels.WIN_W, 768 / levels.WIN_H
        for n in range(1, 16):
            factor = 0.7 if n == 2 else 0.85
            for i in range(1, 16):
                with Image.open(os.path.join(self.out, levels.names(n)["panel"] % i)) as im:
                    w, h = im.size
                for what, scale in (("first seven", levels.S * factor), ("refill", levels.S)):
                    dw, dh = w * scale * to_design_x, h * scale * to_design_y
                    for k, (left, top, right, bottom) in enumerate(slots, 1):
                        cx, cy = 290 + 90 * k, 768 - 150
                        inside = (cx - dw / 2 >= left and cx + dw / 2 <= right and
                                  cy - dh / 2 >= top and cy + dh / 2 <= bottom)
                        self.assertTrue(inside, "level %d panel %d (%s, %.0f x %.0f) spills over slot %d %s"
                                        % (n, i, what, dw, dh, k, (left, top, right, bottom)))
                # and inside the 90-point pitch
                self.assertLessEqual(w * levels.S, 90 * levels.WIN_W / 1024, "level %d panel %d" % (n, i))


class Contrast(unittest.TestCase):
    def test_ratios_follow_srgb_relative_luminance(self):
        # Reference values of the luminance contrast ratio.
        for a, b, want in (((255, 255, 255), (0, 0, 0), 21.0), ((0, 0, 0), (255, 255, 255), 21.0),
                           ((239, 198, 8), (239, 198, 8), 1.0), ((118, 118, 118), (255, 255, 255), 4.54),
                           ((255, 0, 0), (255, 255, 255), 4.0), ((0, 0, 255), (0, 0, 0), 2.44)):
            self.assertAlmostEqual(contrast.contrast_ratio(a, b), want, places=2, msg="%s on %s" % (a, b))


class Music(unittest.TestCase):
    def test_loop_seam_is_silent(self):
        buf = sounds.s_music()
        peak = max(abs(v) for v in buf.s)
        # The last 20 ms have faded out and the first millisecond is still
        # rising from zero, so the jump from end to start is inaudible.
        tail = buf.s[-int(0.02 * sounds.RATE):]
        head = buf.s[:int(0.001 * sounds.RATE)]
        self.assertLess(max(abs(v) for v in tail), 0.02 * peak)
        self.assertLess(abs(buf.s[0]), 0.005 * peak)
        self.assertLess(max(abs(v) for v in head), 0.15 * peak)


if __name__ == "__main__":
    unittest.main(verbosity=2)
