# The named fonts of the game, each a copy of a freely licensed TrueType file
# from a Debian fonts-* package. The game asks for a font by name and the
# engine opens "<name>.ttf" among the assets.
import os
import shutil
import sys

from PIL import ImageFont

DEJAVU_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"

# asset name -> (source file, Debian package, family shown in the manifest)
FONTS = {
    # A heavy rounded display face for titles and the level labels.
    "GROBOLD.ttf": ("/usr/share/fonts/truetype/eurofurence/eurof75.ttf", "fonts-eurofurence"),
    # The labels of Levels 3 to 15: the slanted cut of the same face, as heavy
    # as GROBOLD, since the countdown and score are small on the dark bar.
    "Cheeseburger.ttf": ("/usr/share/fonts/truetype/eurofurence/eurof76.ttf", "fonts-eurofurence"),
    # "+10" and "-5" fly over the painted scenes, which are bright and busy:
    # DejaVu Sans Bold, a face made for screens, with the heaviest strokes, the
    # largest figures and the broadest plus and minus of the free bold sans
    # faces Debian has (FreeSans Bold, B612 Bold, Clear Sans Bold, Open Sans
    # Bold and ExtraBold, Roboto Bold and Black were set beside it).
    "Helvetica.ttf": (DEJAVU_BOLD, "fonts-dejavu-core"),
    # The engine's default: the font of labels that name none and the fallback
    # of a named font missing from the package (never a font of the system).
    "DejaVuSans.ttf": (DEJAVU, "fonts-dejavu-core"),
    # The alert view's face.
    "angrybirdsregular.ttf": ("/usr/share/fonts/truetype/eurofurence/eurof55.ttf", "fonts-eurofurence"),
}


def source(name):
    """The file behind a named font; DejaVu Sans Bold (with one warning) when
    its package is not installed, so the build still gives a usable font."""
    path, package = FONTS[name]
    if os.path.exists(path):
        return path
    print("assets: %s not found (install %s); using DejaVu Sans Bold for %s" % (path, package, name),
          file=sys.stderr)
    return DEJAVU_BOLD


def title_font():
    return source("GROBOLD.ttf")


def write_fonts(out):
    made = []
    for name in sorted(FONTS):
        src = source(name)
        shutil.copyfile(src, os.path.join(out, name))
        family = ImageFont.truetype(src, 12).getname()[0]
        made.append(("font", name, family))
    return made
