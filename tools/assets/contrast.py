#!/usr/bin/python3
"""How well the level labels' gold stands out from the painted scenes.

    contrast.py [ASSETS_DIR]      (default: build/Resources)

"+10" and "-5" are drawn in RGB (239, 198, 8) over the scene: the backdrop
with its upper-objects layer, above the frame's bar (picture rows 0 to 575).
For the three brightest scenes (by mean relative luminance) this prints the
luminance contrast ratio of the gold against the scene: against its mean
colour, the median and the tenth percentile (the worst tenth) over its pixels, and the share
of pixels where the gold reaches 3:1 (the usual floor for large, bold text).
The bar under the panel, where "+10" lands, is given for comparison.
Ratios follow the sRGB relative luminance: (L1 + 0.05) / (L2 + 0.05).
"""
import os
import sys

from PIL import Image

GOLD = (239, 198, 8)
FRAME_TOP_ROW = 576
BAR = (92, 52, 30)  # the frame's wood, as shared.frame_picture paints it


def _linear(c):
    c /= 255
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def relative_luminance(rgb):
    r, g, b = rgb[:3]
    return 0.2126 * _linear(r) + 0.7152 * _linear(g) + 0.0722 * _linear(b)


def ratio_of_luminances(a, b):
    hi, lo = max(a, b), min(a, b)
    return (hi + 0.05) / (lo + 0.05)


def contrast_ratio(c1, c2):
    """Luminance contrast of two sRGB colours, 1 (none) to 21 (black on white)."""
    return ratio_of_luminances(relative_luminance(c1), relative_luminance(c2))


def scene(out, n):
    two = "%02d" % n
    upper = "Upper-Objects-Level-1.png" if n == 1 else "Upper-Objects-Level-%s.png" % two
    with Image.open(os.path.join(out, "Backgrounds-Level-%s.png" % two)) as back, \
            Image.open(os.path.join(out, upper)) as up:
        im = back.convert("RGBA")
        im.alpha_composite(up.convert("RGBA"))
    return im.convert("RGB").crop((0, 0, im.size[0], FRAME_TOP_ROW))


def measure(out, label=GOLD):
    """Per level: (level, mean luminance, ratio to the mean colour, median ratio,
    worst-tenth ratio, share of pixels at 3:1 or more), brightest first."""
    gold = relative_luminance(label)
    rows = []
    for n in range(1, 16):
        # Every other pixel both ways: the figures do not move at that grain.
        im = scene(out, n).reduce(2)
        lums = [relative_luminance(p) for p in im.getdata()]
        mean_colour = tuple(sum(ch) / len(ch) for ch in zip(*im.getdata()))
        ratios = sorted(ratio_of_luminances(gold, v) for v in lums)
        rows.append((n, sum(lums) / len(lums), contrast_ratio(label, mean_colour), ratios[len(ratios) // 2],
                     ratios[len(ratios) // 10], sum(1 for r in ratios if r >= 3) / len(ratios)))
    rows.sort(key=lambda r: -r[1])
    return rows


def main(argv):
    out = argv[1] if len(argv) > 1 else "build/Resources"
    rows = measure(out)
    print("label RGB %s, luminance %.3f; on the bar RGB %s: %.2f:1"
          % (GOLD, relative_luminance(GOLD), BAR, contrast_ratio(GOLD, BAR)))
    print("level  mean L  vs mean colour  median   worst tenth  pixels >= 3:1")
    for n, lum, mean_r, med, tenth, share in rows[:3]:
        print("%5d  %6.3f  %12.2f:1  %5.2f:1  %12.2f:1  %12.0f %%" % (n, lum, mean_r, med, tenth, 100 * share))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
