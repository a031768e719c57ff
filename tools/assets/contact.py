# Contact sheets: the fifteen levels composed as the game draws them (the
# backdrop, the upper objects, every hidden object at its home position and
# scale, the frame, its buttons and a full panel), and the shared pictures.
import os

from PIL import Image, ImageDraw, ImageFont

import fonts
import levels
import shared
from coords import OBJECT_COORDS

S = levels.S
FX, FY = levels.WIN_W / 1024, levels.WIN_H / 768  # full-screen scale
DESIGN_PER_POINT_X, DESIGN_PER_POINT_Y = 1024 / levels.WIN_W, 768 / levels.WIN_H


def _load(out, name):
    return Image.open(os.path.join(out, name)).convert("RGBA")


def _at_scale(base, im, design_x, design_y, sx, sy):
    """Draws im centred on a design point, scaled by (sx, sy) window points
    per pixel, as the game does."""
    w = max(1, round(im.size[0] * sx * DESIGN_PER_POINT_X))
    h = max(1, round(im.size[1] * sy * DESIGN_PER_POINT_Y))
    shown = im.resize((w, h), Image.LANCZOS)
    x = round(design_x - w / 2)
    y = round(768 - design_y - h / 2)
    layer = Image.new("RGBA", base.size, (0, 0, 0, 0))
    layer.paste(shown, (x, y))
    base.alpha_composite(layer)


def level_scene(out, n, panel=True, outline=False):
    nm = levels.names(n)
    im = _load(out, nm["background"])
    im.alpha_composite(_load(out, nm["upper"]))
    boxes = []
    for i, (x, y) in enumerate(OBJECT_COORDS[n], 1):
        hx, hy = levels.home(x, y)
        pic = _load(out, nm["object"] % i)
        dx, dy = hx * DESIGN_PER_POINT_X, hy * DESIGN_PER_POINT_Y
        _at_scale(im, pic, dx, dy, S, S)
        bw, bh = pic.size[0] * S * DESIGN_PER_POINT_X, pic.size[1] * S * DESIGN_PER_POINT_Y
        boxes.append((i, dx - bw / 2, 768 - dy - bh / 2, dx + bw / 2, 768 - dy + bh / 2))
    im.alpha_composite(_load(out, "Frame.png"))
    f95 = 0.95
    if n <= 5:
        _at_scale(im, _load(out, "pause.png"), 190, 155, S * f95, S * f95)
    else:
        _at_scale(im, _load(out, "pause.png"), 190, 155, FX * f95, FY * f95)
    hs = (S, S) if n == 1 else (S * f95, S * f95) if n <= 5 else (FX * f95, FY * f95)
    _at_scale(im, _load(out, "hint.png"), 145, 90 if n == 1 else 95, *hs)
    if panel:
        factor = 0.7 if n == 2 else 0.85
        for j in range(1, 8):
            _at_scale(im, _load(out, nm["panel"] % j), 290 + 90 * j, 150, S * factor, S * factor)
    d = ImageDraw.Draw(im)
    font_name = "GROBOLD.ttf" if n <= 2 else "Cheeseburger.ttf"
    path = os.path.join(out, font_name)

    def label(text, size, x, y):
        # A label of font size `size` at scale s: size * s points tall.
        f = ImageFont.truetype(path, max(1, round(size * S * DESIGN_PER_POINT_Y)))
        d.text((x, 768 - y), text, font=f, fill=shared.GOLD, anchor="lm")

    label("999", 30, 190, 100)
    label("03:00", 30, 27, 100)
    label("0", 25, 27, 155)
    if outline:
        for i, x0, y0, x1, y1 in boxes:
            d.rectangle((x0, y0, x1, y1), outline=(255, 0, 255), width=2)
            d.text((x0 + 3, y0 + 2), str(i), fill=(255, 0, 255))
    return im


def grid(pictures, cols, cell, pad=8, bg=(30, 30, 34), captions=None):
    rows = (len(pictures) + cols - 1) // cols
    cw, ch = cell
    cap = 22 if captions else 0
    sheet = Image.new("RGB", (cols * (cw + pad) + pad, rows * (ch + pad + cap) + pad), bg)
    d = ImageDraw.Draw(sheet)
    f = ImageFont.truetype(fonts.source("Helvetica.ttf"), 16)
    for k, pic in enumerate(pictures):
        r, c = divmod(k, cols)
        x, y = pad + c * (cw + pad), pad + r * (ch + pad + cap)
        p = pic.copy()
        p.thumbnail((cw, ch), Image.LANCZOS)
        checker = Image.new("RGBA", p.size, (70, 70, 76, 255))
        checker.alpha_composite(p.convert("RGBA"))
        sheet.paste(checker.convert("RGB"), (x + (cw - p.size[0]) // 2, y + (ch - p.size[1]) // 2))
        if captions:
            d.text((x + cw / 2, y + ch + 3), captions[k], font=f, fill=(230, 230, 230), anchor="mt")
    return sheet


def write(out, dest, boxes=True):
    """levels.png, shared.png, screens.png and one level-NN.png per level (and,
    with boxes, level-NN-boxes.png with every object's bounding box)."""
    scenes = [level_scene(out, n) for n in range(1, 16)]
    for n, sc in enumerate(scenes, 1):
        sc.convert("RGB").save(os.path.join(dest, "level-%02d.png" % n))
        if boxes:
            level_scene(out, n, outline=True).convert("RGB").save(os.path.join(dest, "level-%02d-boxes.png" % n))
    grid(scenes, 3, (640, 480), captions=["Level %d" % n for n in range(1, 16)]).save(os.path.join(dest, "levels.png"))
    names = sorted(line.split("\t")[1] for line in open(os.path.join(out, "manifest.txt"), encoding="utf-8")
                   if line.startswith("image\t") and "Level" not in line and not line.split("\t")[1].startswith("Bunch"))
    names += ["Bunch1_%d.png" % k for k in range(1, 11)] + ["Bunch2_%d.png" % k for k in range(1, 6)]
    grid([_load(out, n) for n in names], 8, (220, 180), captions=names).save(os.path.join(dest, "shared.png"))
    grid(screens(out), 3, (640, 480), captions=["splash", "main screen", "level selection", "pause overlay",
                                                "level completed", "level failed"]).save(os.path.join(dest, "screens.png"))


def screens(out):
    """The menu and result screens composed as their set-ups place them."""
    full = (FX, FY)
    ms = S * 0.65

    def base(name):
        return _load(out, name)

    splash = base("splash_trellwick_landscape.png")
    _at_scale(splash, _load(out, "play_portrait.png"), 538, 203, *full)

    main = base("Mainscreen_bg.png")
    main.alpha_composite(_load(out, "title-frame.png"))
    _at_scale(main, _load(out, "title_english.png"), 512, 500, *full)
    _at_scale(main, _load(out, "play.png"), 512, 200, ms, ms)
    _at_scale(main, _load(out, "play2.png"), 512, 200, ms, ms)
    for k, name in enumerate(("sertting1.png", "sound on1.png", "share1.png")):  # panel open
        pic = _load(out, name)
        step = pic.size[0] * 0.8 * FX * DESIGN_PER_POINT_X + 15 * DESIGN_PER_POINT_X
        _at_scale(main, pic, 90 + k * step, 670, 0.8 * FX, FY)

    selection = base("Mainscreen_bg.png")
    for k in range(4):
        pic = _load(out, "Bunch1_%d.png" % (k + 1))
        _at_scale(selection, pic, 170 + k * pic.size[0], 360, *full)
    _at_scale(selection, _load(out, "back.png"), 100, 640, S, S)

    def panel(title, y_title, buttons):
        im = level_scene(out, 1)
        im.alpha_composite(_load(out, "PauseScreen_bg.png"))
        im.alpha_composite(_load(out, "Pauseframe.png"))
        _at_scale(im, _load(out, title), 512, y_title, *full)
        for name, x, y, k in buttons:
            _at_scale(im, _load(out, name), x, y, S * k, S * k)
        return im

    paused = panel("game-paused.png", 454, [("menu.png", 622, 270, 1.1), ("resume.png", 422, 270, 1.1)])
    done = panel("level-completd.png", 484, [("replay.png", 420, 230, 1), ("next.png", 512, 340, 1),
                                              ("menu.png", 600, 230, 1)])
    failed = panel("level-failed.png", 484, [("replay.png", 422, 250, 1), ("menu.png", 600, 250, 1)])
    return [splash, main, selection, paused, done, failed]
