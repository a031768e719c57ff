// Label text with FreeType.
//
// Layout is worked out in points from the font's unscaled advances and
// kerning, so a text measures the same at every pixel density; glyphs are then
// rendered at size x pixelsPerPoint pixels and placed at the laid-out pen
// positions. Lines break at '\n' and, in a box, at the last space that fits
// (a word wider than the box breaks between letters).
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/render/image/Image.h"

namespace engine::image {

namespace {

constexpr const char* kTag = "engine";
// The package's own font (tools/assets): the font of a label that names none
// and the fallback of every font that cannot be read. Never a file of the
// system: a phone has no /usr/share/fonts.
constexpr const char* kPackageFont = "DejaVuSans.ttf";

// The decoded UTF-8; a bad byte becomes U+FFFD.
std::u32string decodeUtf8(const std::string& s) {
    // The lead byte gives the number of continuation bytes, each adding six bits: 0xC3 0xA9 starts
    // as 3 and becomes (3 << 6) | 0x29 = U+00E9. A bad sequence consumes just its first byte, so
    // 0xC3 followed by 'A' yields U+FFFD and then 'A'.
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const uint8_t c = uint8_t(s[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + size_t(extra) >= s.size() + (extra == 0 ? 1 : 0)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const uint8_t cc = uint8_t(s[i + size_t(k)]);
            if ((cc >> 6) != 2) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok || cp > 0x10FFFF) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

bool readFile(const std::string& path, std::vector<uint8_t>& out) {
    out.clear();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    uint8_t chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) out.insert(out.end(), chunk, chunk + got);
    // fread returns 0 both at the end of the file and on an error; only ferror tells them apart.
    // After a failed read, out may hold part of the file.
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// A font file's bytes and its FreeType face (the face reads from the bytes).
struct Font {
    // Must stay allocated and unchanged as long as the face lives, since FreeType does not copy a
    // memory font.
    std::vector<uint8_t> bytes;
    FT_Face face = nullptr;
};

class Fonts {
public:
    static Fonts& shared() {
        static Fonts* fonts = new Fonts();  // never destroyed: labels may outlive statics
        return *fonts;
    }
    // Callers take this before face() and keep it until they finish with the face: loading a glyph
    // overwrites the face's single glyph slot, and setting a size changes the face for everyone.
    std::mutex lock;

    // The face for a font path ("" = the default font); nullptr when neither
    // it nor the default font can be read.
    FT_Face face(const std::string& path) {
        if (!library_) return nullptr;
        const std::string p = path.empty() ? defaultFontPath() : path;
        if (p.empty()) return nullptr;
        auto it = fonts_.find(p);
        // A font that failed before is remembered with a null face, so later labels go straight to
        // the fallback without reading the file or logging again.
        if (it != fonts_.end()) return it->second->face ? it->second->face : fallback(p);
        auto font = std::make_unique<Font>();
        // Asset fonts by name (an absolute path is a file the caller chose).
        const bool read = FileUtils::readAsset(p, font->bytes) || (p[0] == '/' && readFile(p, font->bytes));
        if (read && !font->bytes.empty()) {
            // Bitmap-only fonts are refused as well, because the layout needs advances in unscaled
            // font units.
            if (FT_New_Memory_Face(library_, font->bytes.data(), FT_Long(font->bytes.size()), 0, &font->face) != 0 ||
                !FT_IS_SCALABLE(font->face)) {
                if (font->face) FT_Done_Face(font->face);
                font->face = nullptr;
            }
        }
        // Makes FT_Get_Char_Index take Unicode code points, which is what decodeUtf8 delivers.
        if (font->face) FT_Select_Charmap(font->face, FT_ENCODING_UNICODE);
        else Log::write(kBadInputSeverity, kTag, "cannot open font %s", p.c_str());
        FT_Face f = font->face;
        // Moving the unique_ptr leaves the Font and its bytes where they are. Entries are never
        // removed, so a face handed out stays valid.
        fonts_[p] = std::move(font);
        return f ? f : fallback(p);
    }

private:
    Fonts() {
        if (FT_Init_FreeType(&library_) != 0) {
            library_ = nullptr;
            Log::write(LogPriority::Error, kTag, "text disabled: FreeType did not start");
        }
    }
    // Ends the recursion: a failing named font leads to one try of the default font, and a failing
    // default font to nullptr.
    FT_Face fallback(const std::string& p) { return p == defaultFontPath() ? nullptr : face(""); }
    FT_Library library_ = nullptr;
    std::map<std::string, std::unique_ptr<Font>> fonts_;
};

struct Glyph {
    FT_UInt index;
    float x;  // pen position in points from the line's start
};
struct Line {
    std::vector<Glyph> glyphs;
    float width = 0;  // points
};

// Lines of the text at size points, wrapped at maxWidth points (0: no wrap).
struct Layout {
    std::vector<Line> lines;
    float ascent = 0, descent = 0, lineHeight = 0;  // points; descent <= 0
    float width() const {
        float w = 0;
        for (const Line& l : lines) w = std::max(w, l.width);
        return w;
    }
    float height() const {
        if (lines.empty()) return 0;
        return (ascent - descent) + lineHeight * float(lines.size() - 1);
    }
};

Layout layOut(FT_Face face, const std::u32string& text, float size, float maxWidth) {
    Layout layout;
    // Points per font unit. With 2048 units to the em and size 12, an advance of 1024 units
    // becomes 6 points.
    const float unit = size / float(face->units_per_EM);
    layout.ascent = float(face->ascender) * unit;
    layout.descent = float(face->descender) * unit;
    // At least the full ascent-to-descent span, so neighbouring lines do not overlap even if the
    // font states a smaller height.
    layout.lineHeight = std::max(float(face->height) * unit, layout.ascent - layout.descent);
    const bool kerning = FT_HAS_KERNING(face);

    auto advanceOf = [&](FT_UInt index) {
        if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) return 0.0f;
        return float(face->glyph->advance.x) * unit;
    };
    // One paragraph (no '\n') into lines.
    auto paragraph = [&](size_t begin, size_t end) {
        Line line;
        FT_UInt previous = 0;
        size_t lastSpace = SIZE_MAX;  // index in line.glyphs of the last space
        size_t lastSpaceText = 0;
        for (size_t i = begin; i < end; ++i) {
            const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(text[i]));
            float pen = line.width;
            // Index 0 is the font's missing glyph and also marks the start of a line, so neither
            // is kerned.
            if (kerning && previous && index) {
                FT_Vector k;
                if (FT_Get_Kerning(face, previous, index, FT_KERNING_UNSCALED, &k) == 0) pen += float(k.x) * unit;
            }
            const float advance = advanceOf(index);
            const bool space = text[i] == U' ';
            // Spaces never cause a break and may hang past the box's edge. The first glyph of a
            // line is placed even when it is wider than the box; otherwise the loop would push
            // empty lines without advancing.
            if (maxWidth > 0 && !space && pen + advance > maxWidth && !line.glyphs.empty()) {
                if (lastSpace != SIZE_MAX) {
                    // Break at the last space: the words after it start the next line.
                    Line done;
                    done.glyphs.assign(line.glyphs.begin(), line.glyphs.begin() + long(lastSpace));
                    // The line ends where the space began, so the space does not count in
                    // alignment. With 10-point glyphs and a 50-point box, "ab cdef" overflows at
                    // 'e': "ab" is stored with width 20, and "cdef" is laid out afresh from pen 0.
                    done.width = lastSpace == 0 ? 0 : line.glyphs[lastSpace].x;
                    layout.lines.push_back(std::move(done));
                    line = Line{};
                    previous = 0;
                    lastSpace = SIZE_MAX;
                    i = lastSpaceText;  // the loop's ++i goes to the letter after the space
                    continue;
                }
                layout.lines.push_back(std::move(line));  // a word wider than the box
                line = Line{};
                // Drops the kerning against the letter that stayed on the line above.
                pen = 0;
            }
            if (space) {
                lastSpace = line.glyphs.size();
                lastSpaceText = i;
            }
            line.glyphs.push_back(Glyph{index, pen});
            line.width = pen + advance;
            previous = index;
        }
        // Runs for an empty paragraph too, so a blank line between two '\n' keeps its height and
        // an empty text still measures one line high.
        layout.lines.push_back(std::move(line));
    };
    size_t start = 0;
    // Goes one past the end so that the last paragraph, which has no '\n' after it, is laid out as
    // well.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == U'\n') {
            paragraph(start, i);
            start = i + 1;
        }
    }
    return layout;
}

// Rough metrics when there is no font at all, so layouts stay sane.
Size guessSize(const std::string& text, const TextStyle& style) {
    // Counts bytes, not characters. "ab\nabcd" at size 10 has a longest line of 4 and 2 lines,
    // giving about 24 x 24 points.
    size_t longest = 0, lines = 1, current = 0;
    for (char c : text) {
        if (c == '\n') {
            ++lines;
            current = 0;
        } else {
            longest = std::max(longest, ++current);
        }
    }
    const float w = style.dimensions.width > 0 ? style.dimensions.width : std::ceil(style.size * 0.6f * float(longest));
    return Size(w, std::ceil(style.size * 1.2f * float(lines)));
}

// Keeps layout and FreeType within a workable range: 0 becomes 1, 5000 becomes 1000, and NaN or
// infinity becomes 12.
float safeSize(float size) { return std::isfinite(size) ? std::clamp(size, 1.0f, 1000.0f) : 12.0f; }

}  // namespace

const std::string& defaultFontPath() {
    static const std::string name = kPackageFont;
    return name;
}

Size measureText(const std::string& text, const TextStyle& style) {
    const Size box = style.dimensions;
    // A full box needs no font. With only a width, the text wraps and its height is measured; a
    // height without a width is ignored.
    if (box.width > 0 && box.height > 0) return Size(std::ceil(box.width), std::ceil(box.height));
    Fonts& fonts = Fonts::shared();
    std::lock_guard<std::mutex> hold(fonts.lock);
    FT_Face face = fonts.face(style.fontPath);
    if (!face) return guessSize(text, style);
    const Layout layout = layOut(face, decodeUtf8(text), safeSize(style.size), std::max(0.0f, box.width));
    const float w = box.width > 0 ? box.width : layout.width();
    return Size(std::ceil(w), std::ceil(layout.height()));
}

Image rasterizeText(const std::string& text, const TextStyle& style, float pixelsPerPoint) {
    Image out;
    if (text.empty()) return out;
    if (!std::isfinite(pixelsPerPoint) || pixelsPerPoint <= 0) pixelsPerPoint = 1;
    pixelsPerPoint = std::min(pixelsPerPoint, 64.0f);
    // Has to come before the lock below: measureText takes the same mutex, which is not recursive.
    const Size box = measureText(text, style);
    Fonts& fonts = Fonts::shared();
    std::lock_guard<std::mutex> hold(fonts.lock);
    FT_Face face = fonts.face(style.fontPath);
    if (!face) return out;
    const float size = safeSize(style.size);
    const Layout layout = layOut(face, decodeUtf8(text), size, std::max(0.0f, style.dimensions.width));
    const int w = std::max(1, int(std::lround(std::max(1.0f, box.width) * pixelsPerPoint)));
    const int h = std::max(1, int(std::lround(std::max(1.0f, box.height) * pixelsPerPoint)));
    // Checked before the pixels are allocated; a label beyond the texture bounds gives an empty
    // image.
    if (!sizeAllowed(w, h)) return out;
    out.width = w;
    out.height = h;
    out.rgba.assign(size_t(w) * size_t(h) * 4, 0);
    // Every pixel is white from the start, so drawing a glyph only has to write alpha.
    for (size_t i = 0; i < out.rgba.size(); i += 4) out.rgba[i] = out.rgba[i + 1] = out.rgba[i + 2] = 255;

    const float pixelSize = size * pixelsPerPoint;
    // The size is in 64ths of a point, and at 72 dpi a point is a pixel: size 12 at 2 pixels a
    // point gives 1536, or 24 pixels. If this fails, the caller gets a fully transparent image of
    // the measured size.
    if (FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(pixelSize * 64)), 72, 72) != 0) return out;
    const float boxWidth = style.dimensions.width > 0 ? style.dimensions.width : box.width;
    for (size_t li = 0; li < layout.lines.size(); ++li) {
        const Line& line = layout.lines[li];
        float left = 0;  // points
        // In a 100-point box a 60-point line starts at 0, 20 or 40 for alignments 0, 1 and 2.
        // Without a box width, a single line is centred whatever its alignment, which splits the
        // fraction added by rounding up: 37.4 in 38 starts at 0.3. Several lines then align
        // against the widest one.
        if (style.alignment == 1 || style.dimensions.width <= 0) left = (boxWidth - line.width) / 2;
        if (style.alignment == 2 && style.dimensions.width > 0) left = boxWidth - line.width;
        if (style.alignment == 0 && style.dimensions.width <= 0 && layout.lines.size() > 1) left = 0;
        if (style.alignment == 2 && style.dimensions.width <= 0 && layout.lines.size() > 1) left = boxWidth - line.width;
        const float baseline = (layout.ascent + layout.lineHeight * float(li)) * pixelsPerPoint;
        for (const Glyph& g : line.glyphs) {
            // A glyph that fails to load is skipped without shifting the others, as their
            // positions come from the layout.
            if (FT_Load_Glyph(face, g.index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) continue;
            const FT_Bitmap& bm = face->glyph->bitmap;
            if (bm.pixel_mode != FT_PIXEL_MODE_GRAY) continue;
            const int ox = int(std::lround((left + g.x) * pixelsPerPoint)) + face->glyph->bitmap_left;
            // bitmap_top counts upwards from the baseline while image rows count downwards, hence
            // the subtraction.
            const int oy = int(std::lround(baseline)) - face->glyph->bitmap_top;
            for (unsigned r = 0; r < bm.rows; ++r) {
                const int y = oy + int(r);
                if (y < 0 || y >= h) continue;
                // Rows are pitch bytes apart, which can differ from the width; the signed cast
                // keeps a negative pitch negative.
                const uint8_t* src = bm.buffer + ptrdiff_t(r) * bm.pitch;
                for (unsigned c = 0; c < bm.width; ++c) {
                    const int x = ox + int(c);
                    if (x < 0 || x >= w || !src[c]) continue;
                    uint8_t& a = out.rgba[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3];
                    // Adding could wrap in a byte, 200 + 100 becoming 44; the maximum keeps 200.
                    a = std::max(a, src[c]);  // overlapping glyphs: the stronger coverage
                }
            }
        }
    }
    return out;
}

}  // namespace engine::image
