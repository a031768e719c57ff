# The fifteen level themes: what is hidden, what clutters the scene, and how
# the backdrop is painted. Rows are picture rows (0 at the top, 768 high); the
# level's frame covers rows 576 and below, so the scenery that matters lies
# above that.
import math

from PIL import Image

import paint
from paint import Canvas, lerp, shade, wavy

W, H = paint.W, paint.H


def sky(c, top, bottom, rows=(0, H)):
    # Banded gradient: cheaper than per-row lines and smooth after scaling.
    y0, y1 = rows
    steps = 48
    for i in range(steps):
        a = y0 + (y1 - y0) * i / steps
        b = y0 + (y1 - y0) * (i + 1) / steps + 1
        c.rect((0, a, W, b), lerp(top, bottom, i / (steps - 1)))


def hills(c, rng, base, amp, color, step=16):
    pts = wavy(rng, -20, W + 20, base, amp, step)
    c.poly(pts + [(W + 20, H), (-20, H)], color)


def clouds(c, rng, n, rows, color=(255, 255, 255, 210)):
    for _ in range(n):
        x = rng.uniform(0, W)
        y = rng.uniform(*rows)
        s = rng.uniform(30, 60)
        for k in range(5):
            dx = (k - 2) * s * 0.6
            r = s * (0.6 if k in (0, 4) else 0.9 if k in (1, 3) else 1.05)
            c.circle(x + dx, y - (r - s * 0.6) * 0.5, r, color)


def planks(c, rng, box, color, vertical=False, width=60, gap=3):
    x0, y0, x1, y1 = box
    pos = x0 if vertical else y0
    end = x1 if vertical else y1
    while pos < end:
        col = shade(color, rng.uniform(0.88, 1.1))
        if vertical:
            c.rect((pos, y0, min(x1, pos + width - gap), y1), col)
            c.rect((pos + width - gap, y0, pos + width, y1), shade(color, 0.6))
        else:
            c.rect((x0, pos, x1, min(y1, pos + width - gap)), col)
            c.rect((x0, pos + width - gap, x1, pos + width), shade(color, 0.6))
        pos += width


def tiles(c, box, size, c1, c2, grout):
    x0, y0, x1, y1 = box
    c.rect(box, grout)
    j = 0
    y = y0
    while y < y1:
        i = 0
        x = x0
        while x < x1:
            c.rect((x + 2, y + 2, x + size - 2, y + size - 2), c1 if (i + j) % 2 == 0 else c2)
            x += size
            i += 1
        y += size
        j += 1


def window(c, box, sky_top, sky_bottom, frame=(250, 246, 236)):
    x0, y0, x1, y1 = box
    steps = 16
    for i in range(steps):
        a = y0 + (y1 - y0) * i / steps
        c.rect((x0, a, x1, a + (y1 - y0) / steps + 1), lerp(sky_top, sky_bottom, i / (steps - 1)))
    c.rect(box, None, frame, 10)
    c.rect(((x0 + x1) / 2 - 4, y0, (x0 + x1) / 2 + 4, y1), frame)
    c.rect((x0, (y0 + y1) / 2 - 4, x1, (y0 + y1) / 2 + 4), frame)


def shelf(c, x0, x1, y, color, depth=14):
    c.rect((x0, y, x1, y + depth), color)
    c.rect((x0, y + depth, x1, y + depth + 5), shade(color, 0.55))


def book_row(c, rng, x0, x1, ybottom, hmin=50, hmax=90):
    x = x0
    palette = [(150, 40, 40), (40, 80, 140), (40, 110, 60), (170, 120, 40), (100, 50, 110), (60, 60, 70), (180, 90, 50)]
    while x < x1 - 10:
        w = rng.uniform(12, 26)
        h = rng.uniform(hmin, hmax)
        col = shade(rng.choice(palette), rng.uniform(0.8, 1.15))
        c.rect((x, ybottom - h, x + w, ybottom), col)
        c.rect((x + 2, ybottom - h + 8, x + w - 2, ybottom - h + 12), shade(col, 1.5))
        x += w + rng.uniform(0, 3)


def stars(c, rng, n, rows, color=(255, 255, 230)):
    for _ in range(n):
        x, y = rng.uniform(0, W), rng.uniform(*rows)
        r = rng.choice((1, 1, 1.5, 2, 2.5))
        c.circle(x, y, r, color + (rng.randint(120, 255),))


def tree(c, rng, x, ybase, h, trunk=(110, 75, 45), leaf=(60, 140, 60)):
    c.rect((x - h * 0.06, ybase - h * 0.55, x + h * 0.06, ybase), trunk)
    for k in range(4):
        r = h * rng.uniform(0.22, 0.3)
        c.circle(x + rng.uniform(-h * 0.2, h * 0.2), ybase - h * 0.55 - rng.uniform(0, h * 0.3), r,
                 shade(leaf, rng.uniform(0.85, 1.15)))


def pine(c, x, ybase, h, color=(40, 100, 60), trunk=(90, 60, 40)):
    c.rect((x - h * 0.05, ybase - h * 0.2, x + h * 0.05, ybase), trunk)
    for k in range(3):
        top = ybase - h + k * h * 0.22
        wide = h * (0.22 + 0.1 * k)
        c.poly([(x, top), (x - wide, top + h * 0.4), (x + wide, top + h * 0.4)], shade(color, 1 - 0.08 * k))


def house(c, x, ybase, w, h, wall, roof, door=(120, 70, 40)):
    c.rect((x, ybase - h, x + w, ybase), wall)
    c.poly([(x - w * 0.1, ybase - h), (x + w / 2, ybase - h - w * 0.5), (x + w * 1.1, ybase - h)], roof)
    c.rect((x + w * 0.4, ybase - h * 0.5, x + w * 0.6, ybase), door)
    c.rect((x + w * 0.1, ybase - h * 0.8, x + w * 0.3, ybase - h * 0.55), (250, 230, 150))
    c.rect((x + w * 0.7, ybase - h * 0.8, x + w * 0.9, ybase - h * 0.55), (250, 230, 150))


# ---------------------------------------------------------------- painters


def paint_garden(c, rng):
    sky(c, (120, 190, 240), (210, 236, 250), (0, 340))
    c.circle(880, 80, 50, (255, 236, 140))
    clouds(c, rng, 5, (40, 160))
    hills(c, rng, 300, 25, (120, 180, 90))
    hills(c, rng, 360, 18, (95, 160, 70))
    c.rect((0, 420, W, H), (88, 150, 62))
    # Fence across the middle distance.
    for x in range(-10, W, 46):
        c.poly([(x, 300), (x + 18, 286), (x + 36, 300), (x + 36, 390), (x, 390)], (236, 226, 204))
    c.rect((0, 318, W, 328), (214, 202, 178))
    c.rect((0, 360, W, 370), (214, 202, 178))
    # A path and flower beds.
    c.poly([(460, 390), (560, 390), (760, H), (260, H)], (200, 170, 120))
    for bx, by in ((60, 470), (760, 450), (120, 560), (860, 560)):
        c.ellipse((bx - 110, by - 40, bx + 110, by + 40), (120, 80, 50))
    house(c, 80, 330, 140, 110, (170, 120, 80), (120, 60, 50))


def paint_kitchen(c, rng):
    tiles(c, (0, 0, W, 430), 48, (236, 232, 220), (214, 228, 232), (190, 190, 186))
    window(c, (380, 50, 640, 250), (150, 200, 240), (220, 240, 250))
    c.rect((360, 250, 660, 266), (240, 240, 240))
    for y in (140, 300):
        shelf(c, 40, 330, y, (160, 110, 70))
        shelf(c, 700, 990, y, (160, 110, 70))
    # Counter and cupboards.
    c.rect((0, 430, W, 460), (120, 90, 70))
    c.rect((0, 460, W, H), (196, 150, 100))
    for x in range(10, W, 170):
        c.rrect((x, 480, x + 155, 740), 8, (214, 170, 120), (150, 110, 70), 3)
        c.circle(x + 135, 600, 6, (90, 80, 70))
    # Hanging rail.
    c.rect((680, 360, 1000, 366), (110, 110, 120))


def paint_beach(c, rng):
    sky(c, (90, 170, 235), (200, 230, 250), (0, 260))
    c.circle(150, 90, 55, (255, 240, 150))
    clouds(c, rng, 4, (40, 150))
    sky(c, (40, 120, 190), (90, 180, 210), (250, 380))
    for k in range(10):
        y = 270 + k * 11
        c.line(wavy(rng, 0, W, y, 3, 32), (220, 240, 250, 140), 2)
    hills(c, rng, 390, 10, (238, 214, 160), 24)
    hills(c, rng, 470, 14, (226, 196, 140), 24)
    for _ in range(90):
        x, y = rng.uniform(0, W), rng.uniform(420, H)
        c.circle(x, y, rng.uniform(1, 3), (200, 170, 120))
    # Rock groups on the shore.
    for x in (60, 900):
        c.ellipse((x - 70, 380, x + 70, 450), (150, 140, 130))


def paint_workshop(c, rng):
    planks(c, rng, (0, 0, W, 440), (150, 105, 70), vertical=True, width=64)
    # Pegboard.
    c.rect((320, 60, 760, 300), (200, 170, 130), (120, 90, 60), 6)
    for y in range(80, 290, 22):
        for x in range(340, 750, 22):
            c.circle(x, y, 3, (120, 95, 70))
    window(c, (60, 60, 260, 240), (170, 200, 220), (230, 235, 230), (90, 70, 50))
    shelf(c, 800, 1010, 150, (110, 80, 55))
    shelf(c, 800, 1010, 300, (110, 80, 55))
    # Workbench and floor.
    c.rect((0, 440, W, 470), (120, 85, 55))
    c.rect((0, 470, W, H), (90, 80, 75))
    planks(c, rng, (0, 470, W, H), (100, 90, 82), width=40)
    for x in (40, 980):
        c.rect((x - 12, 470, x + 12, 700), (100, 70, 45))


def paint_library(c, rng):
    c.rect((0, 0, W, H), (70, 45, 30))
    for sx in (0, 700):
        c.rect((sx + 10, 20, sx + 314, 560), (100, 65, 40))
        for k, y in enumerate((130, 245, 360, 475)):
            book_row(c, rng, sx + 20, sx + 304, y)
            shelf(c, sx + 14, sx + 310, y, (130, 85, 50), 10)
    # Arched window and reading nook.
    c.pieslice((360, 40, 664, 344), 180, 360, (40, 60, 110))
    c.rect((360, 192, 664, 380), (40, 60, 110))
    stars(c, rng, 40, (60, 370))
    c.rect((500, 40, 524, 380), (90, 60, 35))
    c.rect((360, 200, 664, 212), (90, 60, 35))
    c.rect((340, 380, 684, 400), (120, 80, 45))
    c.rect((0, 560, W, H), (110, 40, 40))
    c.ellipse((250, 520, 780, 680), (150, 60, 50), (200, 150, 80), 6)


def paint_night(c, rng):
    sky(c, (10, 14, 40), (50, 50, 110), (0, 440))
    stars(c, rng, 260, (0, 430))
    # Aurora ribbon.
    for k in range(6):
        c.line(wavy(rng, 0, W, 120 + k * 9, 30, 24, phase=1.0, freq=2.0), (80, 220, 170, 36), 14)
    hills(c, rng, 420, 30, (30, 40, 70))
    hills(c, rng, 470, 20, (22, 30, 52))
    for x in range(20, W, 110):
        pine(c, x + rng.uniform(-20, 20), 500 + rng.uniform(-10, 10), rng.uniform(90, 140), (18, 40, 40))
    c.rect((0, 500, W, H), (20, 28, 45))


def paint_forest(c, rng):
    sky(c, (170, 210, 170), (120, 170, 110), (0, 400))
    for layer, (col, n) in enumerate((((90, 130, 90), 14), ((70, 110, 70), 10), ((60, 90, 50), 7))):
        for _ in range(n):
            x = rng.uniform(0, W)
            w = rng.uniform(18, 34) * (1 + layer * 0.4)
            c.rect((x, 0, x + w, 480 + layer * 20), shade((100, 75, 50), 0.8 + layer * 0.15))
        for _ in range(n * 2):
            c.circle(rng.uniform(0, W), rng.uniform(-20, 160 + layer * 30), rng.uniform(50, 100), col)
    c.rect((0, 470, W, H), (90, 110, 50))
    hills(c, rng, 470, 10, (100, 120, 55))
    for _ in range(120):
        x, y = rng.uniform(0, W), rng.uniform(470, H)
        c.ellipse((x, y, x + 10, y + 5), rng.choice([(170, 100, 40), (190, 140, 50), (120, 80, 40)]))


def paint_toyroom(c, rng):
    c.rect((0, 0, W, 460), (250, 214, 222))
    for x in range(0, W, 64):
        c.rect((x, 0, x + 28, 460), (246, 200, 212))
    for y in range(30, 440, 80):
        for x in range(20, W, 80):
            c.circle(x + (y // 80 % 2) * 40, y, 5, (255, 240, 245))
    window(c, (400, 60, 620, 250), (160, 210, 250), (230, 245, 255))
    shelf(c, 40, 340, 220, (240, 240, 240))
    shelf(c, 690, 990, 220, (240, 240, 240))
    shelf(c, 690, 990, 360, (240, 240, 240))
    planks(c, rng, (0, 460, W, H), (210, 170, 120), width=48)
    c.ellipse((200, 520, 820, 720), (120, 180, 230), (250, 250, 250), 8)


def paint_reef(c, rng):
    sky(c, (40, 150, 200), (10, 50, 110), (0, 520))
    for k in range(7):
        x = rng.uniform(0, W)
        c.poly([(x, 0), (x + 60, 0), (x - 120, 520), (x - 220, 520)], (200, 240, 255, 26))
    c.rect((0, 500, W, H), (200, 180, 120))
    hills(c, rng, 500, 16, (210, 190, 130), 24)
    for _ in range(12):
        x = rng.uniform(0, W)
        c.ellipse((x - 60, 470, x + 60, 530), (90, 90, 110))
    for _ in range(24):
        x = rng.uniform(0, W)
        h = rng.uniform(100, 260)
        col = rng.choice([(40, 140, 80), (60, 160, 90), (120, 80, 140)])
        pts = [(x + 14 * math.sin(t * 0.5), 520 - h * t / 10) for t in range(11)]
        c.line(pts, col, 9)
    for _ in range(40):
        c.circle(rng.uniform(0, W), rng.uniform(0, 480), rng.uniform(3, 8), None, (220, 240, 255, 150), 2)


def paint_winter(c, rng):
    sky(c, (170, 200, 230), (230, 238, 245), (0, 380))
    hills(c, rng, 330, 30, (220, 230, 240))
    for x in range(0, W, 90):
        pine(c, x + rng.uniform(-20, 20), 360, rng.uniform(90, 130), (60, 100, 90))
    for k, x in enumerate((40, 300, 620, 860)):
        house(c, x, 420, 130, 90, [(190, 90, 70), (200, 170, 120), (120, 140, 170), (170, 110, 90)][k], (240, 244, 250))
    c.rect((0, 410, W, H), (236, 242, 248))
    hills(c, rng, 430, 12, (226, 234, 244))
    for _ in range(150):
        c.circle(rng.uniform(0, W), rng.uniform(0, 560), rng.uniform(1.5, 3.5), (255, 255, 255, 220))


def paint_market(c, rng):
    sky(c, (240, 200, 150), (250, 230, 190), (0, 200))
    for k, x in enumerate(range(0, W, 205)):
        c.rect((x, 40, x + 200, 320), [(210, 170, 130), (190, 140, 110), (220, 190, 150)][k % 3])
        for wx in (x + 30, x + 120):
            c.rect((wx, 80, wx + 50, 150), (90, 110, 140))
    # Striped awning.
    for x in range(0, W, 64):
        c.poly([(x, 170), (x + 32, 170), (x + 32, 250), (x, 250)], (200, 50, 50))
        c.poly([(x + 32, 170), (x + 64, 170), (x + 64, 250), (x + 32, 250)], (250, 245, 235))
    for x in range(0, W, 32):
        c.pieslice((x, 234, x + 32, 266), 0, 180, (200, 50, 50) if (x // 32) % 2 == 0 else (250, 245, 235))
    # Crates and cobbles.
    c.rect((0, 320, W, H), (150, 140, 130))
    for y in range(330, H, 26):
        for x in range(-(y // 26 % 2) * 20, W, 40):
            c.ellipse((x + 2, y + 2, x + 38, y + 24), (170, 160, 150))
    for x in range(10, W, 200):
        c.rect((x, 360, x + 180, 470), (180, 130, 80), (120, 80, 50), 4)
        c.line([(x, 400), (x + 180, 400)], (130, 90, 55), 4)
        c.line([(x, 435), (x + 180, 435)], (130, 90, 55), 4)


def paint_music(c, rng):
    c.rect((0, 0, W, 470), (110, 40, 60))
    for x in range(0, W, 48):
        for y in range(0, 470, 48):
            c.poly([(x + 24, y + 6), (x + 42, y + 24), (x + 24, y + 42), (x + 6, y + 24)], (125, 50, 72))
    # Curtains.
    for x0, x1 in ((0, 140), (884, W)):
        for x in range(x0, x1, 28):
            c.rect((x, 0, x + 20, 470), (170, 30, 40))
            c.rect((x + 20, 0, x + 28, 470), (130, 20, 30))
    c.rect((0, 0, W, 40), (200, 150, 60))
    # Stage and piano silhouette.
    c.rect((0, 440, W, 470), (90, 50, 30))
    planks(c, rng, (0, 470, W, H), (150, 100, 60), width=36)
    c.rrect((560, 300, 860, 450), 20, (30, 25, 28))
    c.rect((560, 360, 860, 380), (240, 240, 235))
    for x in range(566, 860, 14):
        c.rect((x, 360, x + 7, 372), (20, 20, 20))
    c.circle(512, 60, 40, (250, 220, 150, 120))


def paint_desert(c, rng):
    sky(c, (250, 170, 90), (255, 220, 160), (0, 360))
    c.circle(780, 130, 70, (255, 245, 200))
    # Mesas.
    c.poly([(40, 330), (80, 220), (260, 220), (300, 330)], (190, 100, 70))
    c.poly([(650, 330), (690, 250), (900, 250), (960, 330)], (200, 115, 80))
    hills(c, rng, 330, 20, (230, 170, 100), 24)
    hills(c, rng, 400, 26, (236, 186, 116), 24)
    hills(c, rng, 480, 22, (242, 200, 130), 24)
    for _ in range(60):
        x, y = rng.uniform(0, W), rng.uniform(350, H)
        c.line([(x, y), (x + 30, y + 2)], (220, 160, 100), 2)


def paint_farm(c, rng):
    sky(c, (150, 200, 240), (230, 240, 250), (0, 300))
    clouds(c, rng, 4, (40, 140))
    hills(c, rng, 280, 20, (150, 190, 90))
    for k in range(8):
        y0 = 300 + k * 25
        c.rect((0, y0, W, y0 + 25), (190, 170, 80) if k % 2 else (170, 160, 70))
    # Red barn.
    c.rect((640, 170, 900, 360), (180, 40, 40))
    c.poly([(620, 175), (770, 90), (920, 175)], (120, 40, 40))
    c.rect((720, 250, 820, 360), (240, 230, 220))
    c.line([(720, 250), (820, 360)], (180, 40, 40), 8)
    c.line([(820, 250), (720, 360)], (180, 40, 40), 8)
    c.rect((0, 420, W, H), (110, 160, 70))
    for x in range(0, W, 60):
        c.rect((x, 380, x + 10, 450), (200, 170, 130))
    c.rect((0, 395, W, 403), (200, 170, 130))
    c.rect((0, 425, W, 433), (200, 170, 130))
    for x, y in ((90, 360), (200, 370)):
        c.ellipse((x - 50, y - 30, x + 50, y + 30), (230, 200, 100), (190, 160, 70), 3)


def paint_circus(c, rng):
    for x in range(0, W, 80):
        c.poly([(x, 0), (x + 40, 0), (x + 40, 480), (x, 480)], (200, 40, 50))
        c.poly([(x + 40, 0), (x + 80, 0), (x + 80, 480), (x + 40, 480)], (250, 220, 120))
    c.poly([(0, 0), (W, 0), (W, 60), (0, 60)], (120, 30, 60))
    # Bunting.
    for row, y in enumerate((70, 150)):
        pts = [(x, y + 20 * math.sin(x / 80)) for x in range(0, W + 10, 10)]
        c.line(pts, (90, 60, 40), 3)
        for x in range(20 + row * 20, W, 56):
            yy = y + 20 * math.sin(x / 80)
            c.poly([(x - 14, yy), (x + 14, yy), (x, yy + 30)], rng.choice([(60, 140, 220), (250, 200, 60), (80, 190, 100), (240, 120, 40)]))
    c.rect((0, 480, W, H), (120, 70, 40))
    c.ellipse((120, 440, 904, 720), (200, 60, 60))
    c.ellipse((150, 455, 874, 705), (236, 210, 150))
    for _ in range(30):
        c.circle(rng.uniform(0, W), rng.uniform(0, 460), 4, (255, 250, 200, 200))


class Theme:
    def __init__(self, name, painter, mood, hidden, clutter, props):
        self.name = name
        self.painter = painter
        self.mood = mood          # colour objects and clutter lean towards
        self.hidden = hidden      # fifteen emoji, object 1 first
        self.clutter = clutter    # scene emoji, never one of the hidden
        self.props = props        # [(emoji, cx, cy, size)] large scenery on the backdrop


def E(s):
    """Splits a string of emoji into single code points (variation selectors dropped)."""
    return [ch for ch in s if ch not in "\ufe0f "]


THEMES = {
    1: Theme("garden", paint_garden, (90, 150, 60),
             E("🐌🦋🐞🍄🥕🐝🐸🪣🧤🍓🐦🔑👒🍅🐛"),
             E("🌷🌼🌸🌿🌱🪴🍀🌾🪨🌹💐🌺🍃🌻🥀"),
             [("🌳", 960, 250, 260), ("🌲", 300, 270, 200), ("🌳", 560, 280, 170)]),
    2: Theme("kitchen", paint_kitchen, (200, 160, 110),
             E("🍳🥄🧀🥚🍞🧂🍋🥛🍩🫖🍪🥐🧁🍌🥨"),
             E("🍴🥣🫙🍶🥫🍯🍎🍐🥖🧈🍚🥗🍲🍵🥤"),
             [("🪴", 60, 380, 120), ("🕰", 510, 330, 90)]),
    3: Theme("beach", paint_beach, (230, 200, 150),
             E("🐚🦀🕶🩴🏐🍦🥥🪁🐠🦩⚓🦞🐙👙🍉"),
             E("🌴⛱🌊🪨🐢🐬⛵🐳🦭🐡🧴🌺🍹🐟🪸"),
             [("🌴", 920, 230, 300), ("⛱", 300, 330, 200), ("⛵", 620, 260, 110)]),
    4: Theme("workshop", paint_workshop, (140, 100, 70),
             E("🔨🔧🪛🪚🔩🧲📏📐🔦🪜🧰⚙🔋🪝🔌"),
             E("🪵🛢📦🧱⛓🗜🧯🔗🛠🪤🧹💡🕯🪣🧪"),
             [("🚲", 170, 390, 200), ("📦", 880, 420, 140)]),
    5: Theme("library", paint_library, (110, 70, 45),
             E("🪶🖋📜🔍🗝⏳🕰🦉🌍✉🎩👓🧭☕🐈"),
             E("📚📖📗📘📙🗃🗄🖼🪔🏺🗿📰🕯🪴📓"),
             [("🪑", 300, 480, 170), ("🛋", 780, 470, 220)]),
    6: Theme("night sky", paint_night, (60, 60, 120),
             E("🌙🚀🛸🪐☄🔭🛰👽🦇🎈🦉🔮🪄🧸🌂"),
             E("⭐✨🌟☁🏠🏡🌲⛺🏰💫🗼🕯🕸🪵🏮"),
             [("🏰", 820, 380, 220), ("🏡", 200, 440, 160)]),
    7: Theme("forest", paint_forest, (80, 110, 60),
             E("🦊🦔🐿🦌🐻🌰🦝🐺🏹🪓🧺🐗🦡🐇🍯"),
             E("🌲🌳🍂🍁🍄🌿🪨🌾🍃🪵⛺🌱🐛🌼🍀"),
             [("🌲", 80, 330, 280), ("🌳", 930, 300, 300), ("⛺", 520, 420, 160)]),
    8: Theme("toy room", paint_toyroom, (230, 180, 200),
             E("🪀🎲🧩🚂🦆🪆🎨🏀🎸🚗🤖🥁🎯🛼🪁"),
             E("🧸🎈🎁🧱🖍✏📚🎀🧦🎠🪅🧶🛹🎮🪄"),
             [("🛏", 150, 470, 220), ("🪑", 880, 470, 160)]),
    9: Theme("coral reef", paint_reef, (40, 110, 160),
             E("🐙🦑🦐🐡🐢🦀⚓💎🔱🏺👑🦈🦭🪙🐬"),
             E("🐟🐠🌿🪨🐚🌱🌾🦪🪸🫧🐌🐳🐋🦞🍀"),
             [("🪸", 150, 420, 200), ("🪸", 880, 430, 220), ("🐋", 560, 120, 160)]),
    10: Theme("winter village", paint_winter, (200, 215, 235),
              E("⛄🧣🧤🎿🛷⛸🧊🐧☕🎁🔔🕯🍪🧦🦌"),
              E("🌲❄🏠🏡⛪🌨⭐✨🪵🛖🏔🎄🦊🐦🌟"),
              [("⛪", 520, 330, 200), ("🎄", 930, 420, 200)]),
    11: Theme("market", paint_market, (190, 150, 110),
              E("🍎🍐🍇🍒🍑🍍🥝🥭🍆🌽🥦🫑🧄🥔🥑"),
              E("🧺📦🛒🏷⚖🥬🍈🍊🍋🥕🍅🌶🍌🥥🫐"),
              [("🛒", 120, 560, 140)]),
    12: Theme("music room", paint_music, (140, 60, 70),
              E("🎺🎻🎷🪕🥁🪘🎹🎤🎧📻🪗📯🎸🔔💿"),
              E("🎵🎶🎼🪑🛋🖼🕯💡🪴📚🎭🏆🕰🎀🌹"),
              [("🪑", 320, 460, 150), ("🪴", 940, 450, 160)]),
    13: Theme("desert", paint_desert, (220, 160, 100),
              E("🐪🦂🦎🐍🏺🪔🧭🥾🗺🧿🪙🦅💧🧳📿"),
              E("🌵🪨🌴🦴⛺🌾🗿⛰🌞🐚🌼🪲🪶🪵🐞"),
              [("🌵", 120, 400, 240), ("🌵", 880, 420, 200), ("⛺", 520, 330, 150)]),
    14: Theme("farm", paint_farm, (150, 170, 80),
              E("🐄🐖🐑🐓🐐🐎🦆🥚🚜🎃🪣🐕🐈🐇🥛"),
              E("🌾🌻🌳🏡🪵🌽🥕🍂🌲🪨🧺🍁🌿🐤🍎"),
              [("🌳", 80, 300, 240), ("🌻", 470, 360, 120)]),
    15: Theme("circus", paint_circus, (200, 90, 80),
              E("🎩🎭🍿🍭🍬🎟🐘🦁🐒🪄🃏🎳🎉🦒🐅"),
              E("🎪🎈🎊🎀✨⭐🎠🎡🎢🏮🎏🚩🪅🧁🥁"),
              [("🎪", 512, 300, 220), ("🎡", 120, 330, 200), ("🎠", 900, 380, 180)]),
}
