# Drawing helpers shared by every picture: emoji glyphs, gradients, soft
# shapes and text. Everything is deterministic: randomness comes only from the
# random.Random instances the callers pass in.
import functools
import math
import os

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

EMOJI_FONT = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"
# Noto Color Emoji holds one bitmap strike; PIL renders it only at this size.
EMOJI_STRIKE = 109

W, H = 1024, 768  # design space in pixels


class AssetError(Exception):
    pass


@functools.lru_cache(maxsize=None)
def _emoji_font():
    if not os.path.exists(EMOJI_FONT):
        raise AssetError("missing %s (Debian package fonts-noto-color-emoji)" % EMOJI_FONT)
    return ImageFont.truetype(EMOJI_FONT, EMOJI_STRIKE)


@functools.lru_cache(maxsize=None)
def emoji(ch):
    """The colour glyph of one emoji, cropped to its opaque pixels."""
    im = Image.new("RGBA", (160, 160), (0, 0, 0, 0))
    ImageDraw.Draw(im).text((4, 4), ch, font=_emoji_font(), embedded_color=True)
    box = im.getchannel("A").getbbox()
    if box is None:
        raise AssetError("emoji U+%s has no glyph in %s" % ("+".join("%04X" % ord(c) for c in ch), EMOJI_FONT))
    return im.crop(box)


def fit(im, longest):
    """Scales a picture so that its longer side is `longest` pixels."""
    w, h = im.size
    k = longest / max(w, h)
    return im.resize((max(1, round(w * k)), max(1, round(h * k))), Image.LANCZOS)


def emoji_sized(ch, longest, angle=0.0):
    im = emoji(ch)
    if angle:
        im = im.rotate(angle, resample=Image.BICUBIC, expand=True)
        im = im.crop(im.getchannel("A").getbbox())
    return fit(im, longest)


def tint(im, color, amount):
    """Blends the colour channels towards `color`, keeping alpha."""
    if amount <= 0:
        return im
    solid = Image.new("RGBA", im.size, tuple(color) + (255,))
    mixed = Image.blend(im, solid, amount)
    mixed.putalpha(im.getchannel("A"))
    return mixed


def darken(im, factor):
    r, g, b, a = im.split()
    r, g, b = (c.point(lambda v: int(v * factor)) for c in (r, g, b))
    return Image.merge("RGBA", (r, g, b, a))


def shadow(im, offset=(4, 5), blur=4, opacity=90):
    """The picture over a soft dark shadow, on a canvas grown to fit both."""
    pad = blur * 2 + max(abs(offset[0]), abs(offset[1]))
    w, h = im.size
    out = Image.new("RGBA", (w + 2 * pad, h + 2 * pad), (0, 0, 0, 0))
    a = im.getchannel("A").point(lambda v: v * opacity // 255)
    sh = Image.new("RGBA", im.size, (0, 0, 0, 255))
    sh.putalpha(a)
    out.alpha_composite(sh, (pad + offset[0], pad + offset[1]))
    out = out.filter(ImageFilter.GaussianBlur(blur))
    out.alpha_composite(im, (pad, pad))
    return out


def paste_center(base, im, cx, cy):
    """Alpha-composites im onto base centred at (cx, cy) in pixel coordinates."""
    x = int(round(cx - im.size[0] / 2))
    y = int(round(cy - im.size[1] / 2))
    layer = Image.new("RGBA", base.size, (0, 0, 0, 0))
    layer.paste(im, (x, y))
    base.alpha_composite(layer)


def paste_center_fast(base, im, cx, cy):
    """Like paste_center, for pictures known to lie inside the base."""
    x = int(round(cx - im.size[0] / 2))
    y = int(round(cy - im.size[1] / 2))
    if x >= 0 and y >= 0 and x + im.size[0] <= base.size[0] and y + im.size[1] <= base.size[1]:
        base.alpha_composite(im, (x, y))
    else:
        paste_center(base, im, cx, cy)


def vgradient(size, top, bottom):
    w, h = size
    mask = Image.linear_gradient("L").resize((w, h))
    a = Image.new("RGB", size, tuple(top))
    b = Image.new("RGB", size, tuple(bottom))
    return Image.composite(b, a, mask)


def radial(size, inner, outer, center=None, radius=None):
    w, h = size
    g = Image.radial_gradient("L")  # 256 x 256, 0 at the centre
    radius = radius or max(w, h) * 0.75
    cx, cy = center or (w / 2, h / 2)
    big = g.resize((int(radius * 2), int(radius * 2)))
    mask = Image.new("L", size, 255)
    mask.paste(big, (int(cx - radius), int(cy - radius)))
    a = Image.new("RGB", size, tuple(inner))
    b = Image.new("RGB", size, tuple(outer))
    return Image.composite(b, a, mask)


def mottle(size, rng, strength=18, cell=12):
    """Soft low-frequency light/dark variation, as an RGBA overlay."""
    w, h = size
    sw, sh = max(2, w // cell), max(2, h // cell)
    small = Image.new("L", (sw, sh))
    small.putdata([rng.randint(0, 255) for _ in range(sw * sh)])
    big = small.resize((w, h), Image.BICUBIC).filter(ImageFilter.GaussianBlur(cell / 2))
    # 128 = no change; lighter pixels lighten, darker darken.
    dark = big.point(lambda v: max(0, 128 - v) * strength // 64)
    light = big.point(lambda v: max(0, v - 128) * strength // 64)
    over = Image.new("RGBA", size, (0, 0, 0, 0))
    over.paste((255, 255, 255, 255), mask=light)
    black = Image.new("RGBA", size, (0, 0, 0, 255))
    black.putalpha(dark)
    over.alpha_composite(black)
    return over


def lerp(c1, c2, t):
    return tuple(int(round(a + (b - a) * t)) for a, b in zip(c1, c2))


def shade(c, f):
    return tuple(max(0, min(255, int(v * f))) for v in c[:3]) + tuple(c[3:])


class Canvas:
    """An RGBA picture drawn at twice its size and scaled down on finish, so
    that polygons and ellipses get smooth edges. Translucent ink is blended
    over what is there (PIL's draw would replace the pixels)."""

    SS = 2

    def __init__(self, size, fill=(0, 0, 0, 0)):
        self.size = size
        self.im = Image.new("RGBA", (size[0] * self.SS, size[1] * self.SS), fill)
        self.d = ImageDraw.Draw(self.im)

    def _p(self, pts):
        k = self.SS
        return [(x * k, y * k) for x, y in pts]

    def _b(self, box):
        k = self.SS
        return [v * k for v in box]

    @staticmethod
    def _translucent(*inks):
        return any(c is not None and len(c) == 4 and c[3] < 255 for c in inks)

    def _draw(self, method, pts, inks, pad, **kw):
        """Runs an ImageDraw method on scaled points; translucent ink goes
        through a small layer that is alpha-composited."""
        if not self._translucent(*inks):
            getattr(self.d, method)(pts if method in ("polygon", "line") else _flat(pts), **kw)
            return
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        x0, y0 = int(math.floor(min(xs) - pad)), int(math.floor(min(ys) - pad))
        x1, y1 = int(math.ceil(max(xs) + pad)), int(math.ceil(max(ys) + pad))
        x0, y0 = max(0, x0), max(0, y0)
        x1, y1 = min(self.im.size[0], x1), min(self.im.size[1], y1)
        if x1 <= x0 or y1 <= y0:
            return
        layer = Image.new("RGBA", (x1 - x0, y1 - y0), (0, 0, 0, 0))
        moved = [(x - x0, y - y0) for x, y in pts]
        getattr(ImageDraw.Draw(layer), method)(moved if method in ("polygon", "line") else _flat(moved), **kw)
        self.im.alpha_composite(layer, (x0, y0))

    def poly(self, pts, fill, outline=None, width=1):
        self._draw("polygon", self._p(pts), (fill, outline), width * self.SS + 2, fill=fill, outline=outline,
                   width=width * self.SS if outline else 0)

    def rect(self, box, fill, outline=None, width=1):
        b = self._b(box)
        self._draw("rectangle", [(b[0], b[1]), (b[2], b[3])], (fill, outline), 2, fill=fill, outline=outline,
                   width=width * self.SS)

    def rrect(self, box, r, fill, outline=None, width=1):
        b = self._b(box)
        self._draw("rounded_rectangle", [(b[0], b[1]), (b[2], b[3])], (fill, outline), 2, radius=r * self.SS,
                   fill=fill, outline=outline, width=width * self.SS)

    def ellipse(self, box, fill, outline=None, width=1):
        b = self._b(box)
        self._draw("ellipse", [(b[0], b[1]), (b[2], b[3])], (fill, outline), 2, fill=fill, outline=outline,
                   width=width * self.SS)

    def circle(self, cx, cy, r, fill, outline=None, width=1):
        self.ellipse((cx - r, cy - r, cx + r, cy + r), fill, outline, width)

    def line(self, pts, fill, width=1):
        w = max(1, int(width * self.SS))
        self._draw("line", self._p(pts), (fill,), w + 2, fill=fill, width=w, joint="curve")

    def arc(self, box, start, end, fill, width=1):
        b = self._b(box)
        self._draw("arc", [(b[0], b[1]), (b[2], b[3])], (fill,), 2, start=start, end=end, fill=fill,
                   width=int(width * self.SS))

    def pieslice(self, box, start, end, fill):
        b = self._b(box)
        self._draw("pieslice", [(b[0], b[1]), (b[2], b[3])], (fill,), 2, start=start, end=end, fill=fill)

    def paste(self, im, xy):
        """Pastes a full-resolution picture (scaled up to the canvas)."""
        k = self.SS
        big = im.resize((im.size[0] * k, im.size[1] * k), Image.BICUBIC)
        self.im.alpha_composite(big, (int(xy[0] * k), int(xy[1] * k)))

    def text(self, xy, s, font_path, size, fill, anchor="mm", stroke=0, stroke_fill=None):
        f = ImageFont.truetype(font_path, int(size * self.SS))
        if self._translucent(fill, stroke_fill):
            layer = Image.new("RGBA", self.im.size, (0, 0, 0, 0))
            ImageDraw.Draw(layer).text(self._p([xy])[0], s, font=f, fill=fill, anchor=anchor,
                                       stroke_width=int(stroke * self.SS), stroke_fill=stroke_fill)
            self.im.alpha_composite(layer)
            return
        self.d.text(self._p([xy])[0], s, font=f, fill=fill, anchor=anchor,
                    stroke_width=int(stroke * self.SS), stroke_fill=stroke_fill)

    def finish(self):
        return self.im.resize(self.size, Image.LANCZOS)


def _flat(pts):
    return [pts[0][0], pts[0][1], pts[1][0], pts[1][1]]


def wavy(rng, x0, x1, base, amp, step=16, phase=None, freq=None):
    """Points of a gentle horizon from x0 to x1 around row `base`."""
    phase = rng.uniform(0, 6.28) if phase is None else phase
    freq = freq or rng.uniform(1.5, 3.5)
    pts = []
    x = x0
    while x <= x1 + step:
        t = (x - x0) / max(1, (x1 - x0))
        y = base + amp * math.sin(phase + t * freq * math.pi) + amp * 0.35 * math.sin(phase * 2.3 + t * freq * 2.7 * math.pi)
        pts.append((x, y))
        x += step
    return pts


def save_png(im, path):
    # Fixed settings keep two runs byte-identical; level 6 is PIL's default.
    im.save(path, format="PNG", optimize=False, compress_level=6)
