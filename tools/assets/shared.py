# The pictures every level and screen shares: the level frame and its
# buttons, the pause and result screens, splash, main screen, settings,
# level-selection pictures, the alert view and the particle textures.
import math
import os
import random

from PIL import Image, ImageFilter

import fonts
import paint
import themes
from paint import Canvas, lerp, shade

W, H = paint.W, paint.H
GOLD = (239, 198, 8)
FRAME_TOP_ROW = 576
SLOT_XS = [380 + 90 * j for j in range(7)]
SLOT_ROW = 768 - 150
SETTINGS_BUTTON = 80
SOUND_GREEN = (60, 170, 80)


def glossy_circle(c, cx, cy, r, color, rim=(255, 255, 255)):
    c.circle(cx + 2, cy + 4, r, (0, 0, 0, 80))
    c.circle(cx, cy, r, shade(color, 0.7))
    c.circle(cx, cy, r * 0.9, color)
    c.ellipse((cx - r * 0.62, cy - r * 0.8, cx + r * 0.62, cy - r * 0.15), (255, 255, 255, 70))
    c.circle(cx, cy, r, None, rim + (230,), max(2, int(r * 0.07)))


def round_button(size, color, draw_symbol):
    c = Canvas((size, size))
    r = size / 2 - 5
    glossy_circle(c, size / 2, size / 2 - 1, r, color)
    draw_symbol(c, size / 2, size / 2, r * 0.5)
    return c.finish()


def sym_pause(c, x, y, r):
    c.rrect((x - r * 0.75, y - r, x - r * 0.2, y + r), r * 0.15, (255, 255, 255))
    c.rrect((x + r * 0.2, y - r, x + r * 0.75, y + r), r * 0.15, (255, 255, 255))


def sym_play(c, x, y, r):
    c.poly([(x - r * 0.6, y - r), (x + r, y), (x - r * 0.6, y + r)], (255, 255, 255))


def sym_next(c, x, y, r):
    c.poly([(x - r, y - r * 0.8), (x, y), (x - r, y + r * 0.8)], (255, 255, 255))
    c.poly([(x - r * 0.1, y - r * 0.8), (x + r * 0.9, y), (x - r * 0.1, y + r * 0.8)], (255, 255, 255))


def sym_back(c, x, y, r):
    c.poly([(x - r, y), (x, y - r), (x, y - r * 0.4), (x + r, y - r * 0.4), (x + r, y + r * 0.4),
            (x, y + r * 0.4), (x, y + r)], (255, 255, 255))


def sym_menu(c, x, y, r):
    for k in (-1, 0, 1):
        c.rrect((x - r, y + k * r * 0.7 - r * 0.18, x + r, y + k * r * 0.7 + r * 0.18), r * 0.15, (255, 255, 255))


def sym_replay(c, x, y, r):
    w = max(3, r * 0.32)
    c.arc((x - r, y - r, x + r, y + r), 60, 360, (255, 255, 255), w)
    c.poly([(x + r * 0.45, y - r * 1.25), (x + r * 1.25, y - r * 0.55), (x + r * 0.25, y - r * 0.25)], (255, 255, 255))


def sym_share(c, x, y, r):
    pts = [(x + r * 0.7, y - r * 0.75), (x - r * 0.7, y), (x + r * 0.7, y + r * 0.75)]
    c.line([pts[0], pts[1], pts[2]], (255, 255, 255), max(3, r * 0.18))
    for px, py in pts:
        c.circle(px, py, r * 0.32, (255, 255, 255))


def _speaker(c, x, y, r):
    """A white loudspeaker whose cone opens to the right; returns the x where
    the sound (or its cross) starts."""
    bx = x - r * 0.55
    c.rrect((bx - r * 0.45, y - r * 0.32, bx, y + r * 0.32), r * 0.08, (255, 255, 255))
    c.poly([(bx - r * 0.05, y - r * 0.32), (bx + r * 0.5, y - r * 0.8), (bx + r * 0.5, y + r * 0.8),
            (bx - r * 0.05, y + r * 0.32)], (255, 255, 255))
    return bx + r * 0.5


def sym_sound_on(c, x, y, r):
    start = _speaker(c, x - r * 0.1, y, r)
    w = max(3, r * 0.2)
    for k, rr in enumerate((r * 0.45, r * 0.85)):
        c.arc((start - rr, y - rr, start + rr, y + rr), -50, 50, (255, 255, 255), w)


def sym_sound_off(c, x, y, r):
    start = _speaker(c, x - r * 0.1, y, r)
    w = max(3, r * 0.2)
    cx, d = start + r * 0.5, r * 0.38
    c.line([(cx - d, y - d), (cx + d, y + d)], (255, 255, 255), w)
    c.line([(cx - d, y + d), (cx + d, y - d)], (255, 255, 255), w)


def emoji_button(size, color, ch):
    def sym(c, x, y, r):
        pass
    im = round_button(size, color, sym)
    e = paint.fit(paint.emoji(ch), int(size * 0.52))
    paint.paste_center(im, e, size / 2, size / 2 - 1)
    return im


def text_picture(text, size, fill, stroke_fill, box, font=None, stroke=6, lines=None):
    c = Canvas(box)
    font = font or fonts.title_font()
    rows = lines or [text]
    for k, line in enumerate(rows):
        y = box[1] / 2 + (k - (len(rows) - 1) / 2) * size * 1.0
        c.text((box[0] / 2 + 3, y + 5), line, font, size, (0, 0, 0, 110), stroke=stroke, stroke_fill=(0, 0, 0, 110))
        c.text((box[0] / 2, y), line, font, size, fill, stroke=stroke, stroke_fill=stroke_fill)
    return c.finish()


def frame_picture():
    """The level's frame: transparent above, the panel bar along the bottom."""
    c = Canvas((W, H))
    top = FRAME_TOP_ROW
    wood = (92, 52, 30)
    c.rect((0, top, W, H), wood)
    for k in range(10):
        y = top + 14 + k * 18
        c.line([(0, y), (W, y + (k % 3) - 1)], shade(wood, 0.85 + 0.05 * (k % 3)), 2)
    c.rect((0, top - 6, W, top + 6), (200, 150, 50))
    c.rect((0, top + 6, W, top + 10), (120, 80, 30))
    # Left block: score, timer, pause and hint.
    c.rrect((10, top + 22, 300, H - 10), 22, (50, 26, 14), (200, 150, 50), 4)
    # The panel of seven slots.
    c.rrect((325, top + 16, 975, H - 70), 24, (50, 26, 14), (200, 150, 50), 4)
    for x in SLOT_XS:
        c.rrect((x - 41, SLOT_ROW - 40, x + 41, SLOT_ROW + 40), 14, (240, 228, 200), (170, 120, 50), 3)
    im = c.finish()
    return im


def frame_caption(im):
    # A thin label strip under the panel ("find these").
    c = Canvas((W, H))
    c.text((650, H - 38), "FIND THESE OBJECTS", fonts.title_font(), 26, (239, 198, 8), stroke=2, stroke_fill=(40, 20, 10))
    im.alpha_composite(c.finish())
    return im


def scenic_backdrop(rng, top, bottom, accent):
    """A soft night-blue backdrop with bokeh lights, for menus and overlays."""
    im = paint.radial((W, H), top, bottom, (W / 2, H * 0.45), W * 0.8).convert("RGBA")
    c = Canvas((W, H))
    for _ in range(60):
        x, y = rng.uniform(0, W), rng.uniform(0, H)
        r = rng.uniform(6, 40)
        c.circle(x, y, r, accent + (rng.randint(18, 50),))
    im.alpha_composite(c.finish().filter(ImageFilter.GaussianBlur(3)))
    return im


def mainscreen_bg(rng):
    im = scenic_backdrop(rng, (70, 110, 170), (20, 30, 70), (255, 220, 150))
    # Silhouettes of hidden things along the bottom.
    row = "🔍🗝🕰🎩🦉📜🧭🔮🪶⏳🎻🌍"
    for k, ch in enumerate(row):
        e = paint.emoji_sized(ch, rng.randint(80, 130), rng.uniform(-20, 20))
        e = paint.tint(e, (30, 40, 90), 0.55)
        paint.paste_center(im, e, 50 + k * 84 + rng.uniform(-15, 15), 690 + rng.uniform(-30, 30))
    return im.convert("RGB")


def title_frame():
    """The sign behind the title (design y 392 to 585 at (512, 500)). Its top
    edge stays at design y 620, below the settings buttons slid out at y 670."""
    c = Canvas((W, H))
    top, bottom = 768 - 620, 768 - 360
    cx, cy, half = 512, (top + bottom) / 2, (bottom - top) / 2
    c.rrect((cx - 330, top, cx + 330, bottom), 60, (60, 30, 14, 235), (230, 180, 60), 10)
    c.rrect((cx - 312, top + 18, cx + 312, bottom - 18), 48, None, (140, 90, 30), 4)
    for sx in (-1, 1):
        for sy in (-1, 1):
            c.circle(cx + sx * 300, cy + sy * (half - 18), 14, (230, 180, 60))
    # Ribbon under the sign.
    c.poly([(cx - 250, bottom + 10), (cx + 250, bottom + 10), (cx + 220, bottom + 50), (cx - 220, bottom + 50)],
           (170, 40, 50))
    c.text((cx, bottom + 30), "FIND  \u2022  TAP  \u2022  WIN", fonts.title_font(), 26, (255, 230, 160))
    return c.finish()


def splash(rng):
    im = paint.vgradient((W, H), (40, 90, 160), (250, 190, 120)).convert("RGBA")
    c = Canvas((W, H))
    c.circle(512, 420, 150, (255, 230, 160, 200))
    for k, col in enumerate(((70, 120, 90), (50, 100, 70), (34, 76, 52))):
        pts = paint.wavy(rng, -20, W + 20, 430 + k * 70, 40 - k * 8, 16)
        c.poly(pts + [(W + 20, H), (-20, H)], col)
    for x in range(40, W, 120):
        themes.pine(c, x + rng.uniform(-30, 30), 560 + rng.uniform(-10, 30), rng.uniform(90, 140), (24, 60, 40))
    c.text((512, 150), "Trellwick", fonts.title_font(), 120, (255, 245, 220), stroke=8, stroke_fill=(60, 30, 20))
    c.text((512, 250), "G A M E S", fonts.title_font(), 48, (255, 220, 120), stroke=4, stroke_fill=(60, 30, 20))
    im.alpha_composite(c.finish())
    return im.convert("RGB")


def pill_button(size, color, text, text_size):
    w, h = size
    c = Canvas(size)
    c.rrect((6, 10, w - 4, h - 2), h / 2 - 6, (0, 0, 0, 90))
    c.rrect((4, 4, w - 8, h - 10), h / 2 - 8, shade(color, 0.7))
    c.rrect((8, 8, w - 12, h - 16), h / 2 - 12, color)
    c.rrect((24, 12, w - 28, h / 2 - 4), h / 4, (255, 255, 255, 70))
    c.rrect((4, 4, w - 8, h - 10), h / 2 - 8, None, (255, 255, 255, 230), 4)
    c.text((w / 2, h / 2 - 4), text, fonts.title_font(), text_size, (255, 255, 255), stroke=4, stroke_fill=shade(color, 0.45))
    return c.finish()


def pause_background(rng):
    return scenic_backdrop(rng, (90, 50, 120), (25, 12, 45), (255, 200, 255)).convert("RGB")


def pause_frame():
    c = Canvas((W, H))
    box = (172, 130, 852, 640)
    c.rrect((box[0] + 8, box[1] + 12, box[2] + 8, box[3] + 12), 50, (0, 0, 0, 110))
    c.rrect(box, 50, (250, 236, 204), (200, 140, 40), 14)
    c.rrect((box[0] + 22, box[1] + 22, box[2] - 22, box[3] - 22), 36, None, (230, 190, 110), 4)
    return c.finish()


def alert_background():
    # Grey, so that the alert's red tint gives a dark red veil.
    im = Image.new("RGBA", (480, 320), (110, 110, 110, 170))
    return im


def alert_body():
    w, h = 300, 200
    c = Canvas((w, h))
    c.rrect((4, 6, w - 2, h - 1), 22, (0, 0, 0, 90))
    c.rrect((2, 2, w - 6, h - 6), 22, (250, 240, 215), (190, 120, 40), 5)
    c.rect((20, 58, w - 24, 61), (210, 170, 110))
    return c.finish()


def alert_button():
    w, h = 120, 44
    c = Canvas((w, h))
    c.rrect((2, 4, w - 2, h - 1), 14, (0, 0, 0, 80))
    c.rrect((2, 2, w - 4, h - 5), 14, (250, 200, 60), (170, 110, 20), 3)
    c.rrect((10, 6, w - 12, h / 2 - 2), 8, (255, 255, 255, 90))
    return c.finish()


def lock_icon():
    c = Canvas((72, 72))
    c.circle(36, 37, 33, (0, 0, 0, 150))
    c.circle(36, 36, 33, (40, 40, 60, 200), (255, 255, 255, 200), 3)
    im = c.finish()
    paint.paste_center(im, paint.fit(paint.emoji("🔒"), 44), 36, 35)
    return im


def bunch_card(k):
    # 320 wide: the strip of three (at W/1024 each, spacing 10) is then exactly
    # the window's width, so all three cards show and a tap does not shift it.
    w, h = 320, 300
    colors = [(70, 120, 200), (200, 110, 60), (90, 160, 90)]
    icons = ["🌻🍳🐚🔨🕯", "🌙🦊🧸🐙⛄", "🍎🎻🐪🐄🎪"]
    c = Canvas((w, h))
    c.rrect((8, 12, w - 4, h - 2), 40, (0, 0, 0, 90))
    c.rrect((4, 4, w - 8, h - 10), 40, colors[k - 1], (255, 240, 200), 8)
    c.text((w / 2, 60), "BUNCH %d" % k, fonts.title_font(), 52, (255, 250, 230), stroke=5, stroke_fill=shade(colors[k - 1], 0.4))
    c.text((w / 2, 250), "Levels %d-%d" % (1 + 5 * (k - 1), 5 * k), fonts.title_font(), 30, (255, 240, 200))
    im = c.finish()
    for j, ch in enumerate(icons[k - 1]):
        paint.paste_center(im, paint.fit(paint.emoji(ch), 52), w / 2 + (j - 2) * 56, 150)
    return im


# The widget gallery's progress bar: one gauge picture per band of the bar
# (red, amber, green), all of one size, and the empty track drawn behind it.
GAUGE_SIZE = (360, 64)
GAUGE_COLOURS = {"gauge_low.png": (220, 60, 50), "gauge_mid.png": (245, 170, 30), "gauge_high.png": (70, 190, 80)}


def gauge(color):
    w, h = GAUGE_SIZE
    r = h / 2 - 5
    c = Canvas(GAUGE_SIZE)
    c.rrect((4, 4, w - 4, h - 4), r, shade(color, 0.75))
    c.rrect((8, 8, w - 8, h - 10), r - 4, color)
    c.rrect((18, 10, w - 18, h / 2 - 2), (h / 2 - 12) / 2, (255, 255, 255, 80))
    # Segment marks, so a part of the gauge still reads as a gauge.
    for x in range(40, w - 20, 40):
        c.line([(x, 14), (x, h - 14)], shade(color, 0.6) + (160,), 3)
    c.rrect((4, 4, w - 4, h - 4), r, None, (255, 255, 255, 230), 3)
    return c.finish()


def gauge_track():
    w, h = GAUGE_SIZE
    r = h / 2 - 5
    c = Canvas(GAUGE_SIZE)
    c.rrect((4, 4, w - 4, h - 4), r, (20, 22, 40, 230))
    c.rrect((8, 10, w - 8, h - 8), r - 4, (45, 48, 72, 230))
    c.rrect((4, 4, w - 4, h - 4), r, None, (200, 200, 220, 200), 3)
    return c.finish()


def particle_star():
    c = Canvas((64, 64))
    pts = []
    for k in range(10):
        r = 30 if k % 2 == 0 else 12
        a = -math.pi / 2 + k * math.pi / 5
        pts.append((32 + r * math.cos(a), 33 + r * math.sin(a)))
    c.poly(pts, (255, 255, 255, 255))
    im = c.finish()
    glow = im.filter(ImageFilter.GaussianBlur(3))
    glow.alpha_composite(im)
    return glow


def particle_glow():
    size = 64
    g = Image.radial_gradient("L").resize((size, size))
    a = g.point(lambda v: max(0, 255 - v * 255 // 128) if v < 128 else 0)
    im = Image.new("RGBA", (size, size), (255, 255, 255, 255))
    im.putalpha(a)
    return im


def particle_spark():
    size = 32
    g = Image.radial_gradient("L").resize((size, size))
    a = g.point(lambda v: 255 if v < 40 else max(0, 255 - (v - 40) * 3))
    im = Image.new("RGBA", (size, size), (255, 255, 255, 255))
    im.putalpha(a)
    return im


def build(out):
    """Writes every shared picture; returns manifest entries."""
    rng = random.Random(424242)
    made = []

    def save(im, name):
        paint.save_png(im, os.path.join(out, name))
        made.append(("image", name, "%dx%d" % im.size))

    save(frame_caption(frame_picture()), "Frame.png")
    save(round_button(80, (60, 140, 220), sym_pause), "pause.png")
    save(emoji_button(80, (240, 170, 30), "💡"), "hint.png")
    save(pause_background(rng), "PauseScreen_bg.png")
    save(pause_frame(), "Pauseframe.png")
    save(text_picture("GAME PAUSED", 74, (255, 210, 60), (120, 50, 20), (560, 120)), "game-paused.png")
    save(text_picture("LEVEL COMPLETED", 62, (255, 220, 60), (40, 110, 40), (600, 110)), "level-completd.png")
    save(text_picture("LEVEL FAILED", 74, (255, 120, 90), (110, 20, 20), (560, 120)), "level-failed.png")
    save(round_button(140, (240, 150, 30), sym_replay), "replay.png")
    save(round_button(140, (60, 170, 80), sym_next), "next.png")
    save(round_button(140, (60, 120, 210), sym_menu), "menu.png")
    save(round_button(140, (60, 170, 80), sym_play), "resume.png")
    save(splash(rng), "splash_trellwick_landscape.png")
    save(pill_button((280, 120), (230, 80, 40), "PLAY", 60), "play_portrait.png")
    save(mainscreen_bg(rng), "Mainscreen_bg.png")
    save(title_frame(), "title-frame.png")
    save(text_picture("", 96, (255, 230, 120), (120, 50, 20), (600, 230), lines=["Hidden", "Objects"]),
         "title_english.png")
    play = pill_button((340, 150), (60, 170, 80), "PLAY", 80)
    save(paint.darken(paint.shadow(play, (0, 8), 8, 150), 0.7).resize(play.size, Image.LANCZOS), "play.png")
    save(play, "play2.png")
    # The settings row: 80 px, so that slid out beside the gear at design y 670
    # the buttons stay clear of the title frame's top edge (design y 620).
    # Both sound pictures are one drawing, on and off told apart by the symbol.
    save(emoji_button(SETTINGS_BUTTON, (120, 90, 200), "⚙"), "sertting1.png")
    save(round_button(SETTINGS_BUTTON, SOUND_GREEN, sym_sound_on), "sound on1.png")
    save(round_button(SETTINGS_BUTTON, SOUND_GREEN, sym_sound_off), "sound off1.png")
    save(round_button(SETTINGS_BUTTON, (60, 140, 220), sym_share), "share1.png")
    save(round_button(110, (230, 120, 40), sym_back), "back.png")
    for k in (1, 2, 3):
        save(bunch_card(k), "bunch-%d.png" % k)
    save(lock_icon(), "Icon-72.png")
    save(alert_background(), "alertbg.png")
    save(alert_body(), "alert_body.png")
    save(alert_button(), "alert_button1.png")
    for name, color in GAUGE_COLOURS.items():
        save(gauge(color), name)
    save(gauge_track(), "gauge_track.png")
    save(particle_star(), "particle_star.png")
    save(particle_glow(), "particle_glow.png")
    save(particle_spark(), "particle_spark.png")
    return made
