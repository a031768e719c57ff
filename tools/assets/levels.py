# One level's pictures: the painted backdrop, the upper-objects layer of
# clutter, the fifteen hidden objects and their fifteen panel pictures, and
# the level's button on the level selection.
import math
import os
import random

from PIL import Image, ImageFilter

import fonts
import paint
from coords import OBJECT_COORDS
from paint import Canvas
from themes import THEMES

# The game's window and its mean scale (the objects' scale).
WIN_W, WIN_H = 480, 320
S = (WIN_W / 1024 + WIN_H / 768) / 2
FRAME_TOP_ROW = 576       # the frame's bar covers picture rows from here down
# Panel pictures: the first seven are drawn at s x 0.85 (Level 2: s x 0.7) and
# a refill at s, the larger. 64 px at s cover 68 design pixels upright, inside
# the slot's 74-pixel-high light interior with a little air at both scales.
PANEL_LONGEST = 64
OBJECT_LONGEST = 96      # before shrinking to keep neighbours apart
OBJECT_MIN = 72
COINCIDENT = 0.6          # boxes overlapping this much after shrinking are drawn apart
APART = 0.75              # ... until their centres are this part of their mean width apart
# Objects and clutter share one soft shadow, so that no object gives itself
# away by lacking one. It grows a picture by SHADOW_PAD on every side.
SHADOW = dict(offset=(2, 3), blur=2, opacity=70)
SHADOW_PAD = 2 * 2 + 3


def names(n):
    two = "%02d" % n
    return {
        "background": "Backgrounds-Level-%s.png" % two,
        "upper": "Upper-Objects-Level-1.png" if n == 1 else "Upper-Objects-Level-%s.png" % two,
        "object": "Hidden Objects Backgrounds Level %s (%%d).png" % two,
        "panel": "Hidden-Objects-Panel-Level-%s-(%%d).png" % two,
        "button": ("Bunch1_%d.png" % n) if n <= 10 else ("Bunch2_%d.png" % (n - 10)),
    }


def home(x, y):
    """Window point of a design coordinate, as the level's set-up computes it."""
    hx = int(WIN_W * x * (1 / 1024))
    hy = int(WIN_H * y / 768)
    if 200 <= hy <= 260:
        hy = int(hy + WIN_H * 30 / 768)
    return hx, hy


def home_pixel(x, y):
    """The object's centre in picture pixels of the design space (row 0 at the top)."""
    hx, hy = home(x, y)
    return hx * 1024 / WIN_W, 768 - hy * 768 / WIN_H


def shown_size(w, h):
    """Design pixels covered by a picture of w x h drawn at scale s."""
    return w * S * 1024 / WIN_W, h * S * 768 / WIN_H


def overlap_fraction(a, b):
    """Overlap area of two boxes (cx, cy, w, h) over the smaller box's area."""
    ox = min(a[0] + a[2] / 2, b[0] + b[2] / 2) - max(a[0] - a[2] / 2, b[0] - b[2] / 2)
    oy = min(a[1] + a[3] / 2, b[1] + b[3] / 2) - max(a[1] - a[3] / 2, b[1] - b[3] / 2)
    if ox <= 0 or oy <= 0:
        return 0.0
    return ox * oy / min(a[2] * a[3], b[2] * b[3])


def object_pictures(n, rng):
    """The fifteen object pictures, each rotated a little and sized so that
    neighbours overlap little: returns [(image, angle)]."""
    theme = THEMES[n]
    angles = [rng.choice((-1, 1)) * rng.uniform(8, 30) if rng.random() < 0.7 else 0.0 for _ in range(15)]
    longest = [OBJECT_LONGEST] * 15
    base = [paint.emoji_sized(ch, 136, a) for ch, a in zip(theme.hidden, angles)]
    aspect = [im.size[0] / im.size[1] for im in base]
    centres = [home_pixel(*p) for p in OBJECT_COORDS[n]]

    shift = [0.0] * 15  # design pixels the object is drawn right of its home

    def box(i):
        a = aspect[i]
        w, h = (longest[i], longest[i] / a) if a >= 1 else (longest[i] * a, longest[i])
        sw, sh = shown_size(w + 2 * SHADOW_PAD, h + 2 * SHADOW_PAD)
        return (centres[i][0], centres[i][1], sw + 2 * abs(shift[i]), sh)

    def place():
        """Sets the shifts for the current sizes."""
        shift[:] = [0.0] * 15
        # Some homes nearly coincide (the band rule can stack two objects), and
        # even at the smallest size the later picture, drawn on top, would all
        # but hide the earlier one. Such a pair is drawn apart along x, each
        # object off the centre of a picture widened by clear margin, so both
        # can be seen; the pictures stay centred on their homes.
        unshifted = [box(i) for i in range(15)]
        for i in range(15):
            for j in range(i + 1, 15):
                bi, bj = unshifted[i], unshifted[j]
                if overlap_fraction(bi, bj) <= COINCIDENT:
                    continue
                apart = APART * (bi[2] + bj[2]) / 2 - abs(bj[0] - bi[0])
                if apart <= 0:
                    continue
                right, left = (j, i) if bj[0] >= bi[0] else (i, j)
                # Half each way, less for one that would leave the picture's edge.
                room_r = max(0.0, paint.W - unshifted[right][0] - unshifted[right][2] / 2)
                room_l = max(0.0, unshifted[left][0] - unshifted[left][2] / 2)
                to_r = min(room_r, max(apart / 2, apart - room_l))
                shift[right] += to_r
                shift[left] -= min(room_l, apart - to_r)
        # A home at the left or right edge would leave part of the object off
        # the screen: it is drawn inward by as much, the same way.
        for i in range(15):
            cx, _, w, _ = unshifted[i]
            shift[i] += max(0.0, w / 2 - (cx + shift[i])) - max(0.0, cx + shift[i] + w / 2 - paint.W)

    # Sizes are settled with the shifts in place: a shifted picture reaches
    # further towards its neighbours.
    for _ in range(12):
        place()
        changed = False
        for i in range(15):
            for j in range(i + 1, 15):
                if overlap_fraction(box(i), box(j)) > 0.12:
                    for k in (i, j):
                        if longest[k] > OBJECT_MIN:
                            longest[k] -= 4
                            changed = True
        if not changed:
            break
    place()
    pics = []
    for i in range(15):
        im = paint.tint(paint.fit(base[i], longest[i]), theme.mood, 0.12)
        im = paint.shadow(im, **SHADOW)
        if shift[i]:
            margin = round(2 * abs(shift[i]) * WIN_W / (S * 1024))  # design to picture pixels
            wide = Image.new("RGBA", (im.size[0] + margin, im.size[1]), (0, 0, 0, 0))
            wide.paste(im, (margin if shift[i] > 0 else 0, 0))
            im = wide
        pics.append(im)
    return pics, [box(i) for i in range(15)]


def panel_picture(ch):
    """The panel's clear, upright picture with a light outline."""
    pad = 4
    im = paint.fit(paint.emoji(ch), PANEL_LONGEST - 2 * pad)
    canvas = Image.new("RGBA", (im.size[0] + 2 * pad, im.size[1] + 2 * pad), (0, 0, 0, 0))
    canvas.paste(im, (pad, pad))
    halo = canvas.getchannel("A").filter(ImageFilter.MaxFilter(7)).filter(ImageFilter.GaussianBlur(1))
    out = Image.new("RGBA", canvas.size, (255, 250, 235, 0))
    out.putalpha(halo.point(lambda v: min(255, v * 2)))
    out.alpha_composite(canvas)
    return out


def backdrop(n, rng):
    theme = THEMES[n]
    c = Canvas((paint.W, paint.H), (0, 0, 0, 255))
    theme.painter(c, rng)
    im = c.finish()
    im.alpha_composite(paint.mottle(im.size, rng, strength=14, cell=16))
    for ch, cx, cy, size in theme.props:
        prop = paint.darken(paint.tint(paint.emoji_sized(ch, size), theme.mood, 0.15), 0.9)
        paint.paste_center(im, paint.shadow(prop, (5, 6), 5, 70), cx, cy)
    return im.convert("RGB")


def clutter_layer(n, rng, object_boxes):
    """Scene clutter of the same size as the hidden objects, so that they have
    to be looked for: some of it crowds round each object, the rest fills the
    scene. Objects are drawn above this layer, so none is ever covered."""
    theme = THEMES[n]
    layer = Image.new("RGBA", (paint.W, paint.H), (0, 0, 0, 0))
    placed = []
    k = 0

    def put(cx, cy, size):
        nonlocal k
        ch = theme.clutter[k % len(theme.clutter)]
        angle = rng.uniform(-25, 25) if rng.random() < 0.6 else 0
        im = paint.tint(paint.emoji_sized(ch, int(size), angle), theme.mood, 0.12)
        paint.paste_center(layer, paint.shadow(im, **SHADOW), cx, cy)
        placed.append((cx, cy, size, size))
        k += 1

    # Neighbours for every object, half overlapping it from one side.
    for ox, oy, ow, oh in object_boxes:
        for _ in range(2):
            for _ in range(30):
                a = rng.uniform(0, 2 * math.pi)
                d = rng.uniform(0.55, 0.8) * max(ow, oh)
                cx, cy = ox + d * math.cos(a), oy + d * math.sin(a)
                size = rng.uniform(64, 104)
                if not (20 < cx < paint.W - 20 and 20 < cy < FRAME_TOP_ROW - 10):
                    continue
                if any(overlap_fraction((cx, cy, size, size), p) > 0.3 for p in placed):
                    continue
                put(cx, cy, size)
                break
    # The rest of the scene.
    tries = 0
    while len(placed) < 46 and tries < 3000:
        tries += 1
        size = rng.uniform(64, 116)
        cx = rng.uniform(30, paint.W - 30)
        cy = rng.uniform(40, FRAME_TOP_ROW - 20)
        if any(overlap_fraction((cx, cy, size, size), p) > 0.15 for p in placed):
            continue
        put(cx, cy, size)
    return layer


def level_button(n, scene):
    """The level's button on the level selection: the scene in a card with
    its number."""
    w, h = 300, 340
    first = n <= 10
    c = Canvas((w, h))
    edge = (250, 200, 60) if first else (120, 220, 120)
    body = (60, 40, 110) if first else (30, 90, 60)
    c.rrect((6, 10, w - 6, h - 2), 34, (0, 0, 0, 90))
    c.rrect((4, 4, w - 8, h - 10), 34, body, edge, 8)
    im = c.finish()
    thumb = scene.crop((0, 0, 1024, FRAME_TOP_ROW)).resize((252, 190), Image.LANCZOS)
    mask = Image.new("L", thumb.size, 0)
    m = Canvas(thumb.size)
    m.rrect((0, 0, thumb.size[0] - 1, thumb.size[1] - 1), 20, (255, 255, 255, 255))
    mask = m.finish().getchannel("A")
    im.paste(thumb, (22, 24), mask)
    t = Canvas((w, h))
    t.rrect((22, 24, 274, 214), 20, None, (255, 255, 255, 200), 3)
    t.text((w / 2 - 2, 270), str(n), fonts.title_font(), 84, (255, 240, 180), stroke=5, stroke_fill=(40, 20, 10))
    im.alpha_composite(t.finish())
    return im


def build(n, out):
    """Writes every picture of level n into `out`; returns manifest entries."""
    theme = THEMES[n]
    nm = names(n)
    rng = random.Random(7919 * n)
    made = []

    def save(im, name):
        paint.save_png(im, os.path.join(out, name))
        made.append(("image", name, "%dx%d" % im.size))

    back = backdrop(n, rng)
    save(back, nm["background"])
    pics, boxes = object_pictures(n, rng)
    upper = clutter_layer(n, rng, boxes)
    save(upper, nm["upper"])
    for i, im in enumerate(pics, 1):
        save(im, nm["object"] % i)
    for i, ch in enumerate(theme.hidden, 1):
        save(panel_picture(ch), nm["panel"] % i)
    scene = back.convert("RGBA")
    scene.alpha_composite(upper)
    save(level_button(n, scene), nm["button"])
    return made
