// The SDL renderer on its offscreen software target: mapping of window points,
// textured quads on both drawing paths, blending, clipping, render targets,
// read-back and PNG files, the scaled copies kept, and the picture under each
// resolution policy against the touch path.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>
#include <unistd.h>

#include "bench/BenchPictures.h"
#include "engine/actions/GridEffects.h"
#include "engine/base/FileUtils.h"
#include "engine/base/GLView.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/render/DrawTypes.h"
#include "engine/render/RendererInterface.h"
#include "engine/render/Texture.h"
#include "engine/render/image/Image.h"
#include "engine/render/image/PngDecoders.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneRoot.h"
#include "tests/support/LetterboxScene.h"

using namespace engine;

namespace {

// Draws on an offscreen SDL surface and checks the pixels read back, and tests the PNG readers and
// writer as well. Small painters make the pictures, which become textures, are drawn as quads in
// window points and are compared through near() with worked-out colours or with a second picture.
// The fixture starts with a 480 x 320 window on 960 x 640 pixels, so a point is two pixels and
// window y = 0 lies at the last row; most coordinates rest on that. PNG fixtures are built by
// filteredRows(), zlibStored() and pngBytes(). Textures pass through keep(), so TearDown can
// destroy their handles while the renderer exists.
struct Rgba {
    int r, g, b, a;
};

// Row 0 is the top one, and rows follow each other without padding, four bytes a pixel. Nothing
// checks the bounds, so x and y must lie inside the picture.
Rgba pixel(const Image& img, int x, int y) {
    const uint8_t* p = img.rgba.data() + (size_t(y) * img.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

::testing::AssertionResult near(Rgba got, Rgba want, int tolerance = 3) {
    // Each channel, alpha included, has to be within the tolerance on its own; the small default
    // leaves room for rounding in the blending.
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.b - want.b) <= tolerance && std::abs(got.a - want.a) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected (" << want.r << "," << want.g << "," << want.b << "," << want.a
                                         << "), got (" << got.r << "," << got.g << "," << got.b << "," << got.a << ")";
}

Image solidImage(int w, int h, Color4B c) {
    return bench::paintImage(w, h, [&](int, int, uint8_t* p) {
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = c.a;
    });
}

// Top half red, bottom half blue, left column of the top half green.
Image markedImage(int w, int h) {
    return bench::paintImage(w, h, [&](int x, int y, uint8_t* p) {
        // For 16 x 8: rows 4 to 7 are blue, columns 0 to 3 of rows 0 to 3 green, the rest red. The
        // picture has no symmetry, so a flip in x or y or a quarter turn shows in the sampled
        // pixels.
        bool bottom = y >= h / 2, green = !bottom && x < w / 4;
        p[0] = !bottom && !green ? 255 : 0;
        p[1] = green ? 255 : 0;
        p[2] = bottom ? 255 : 0;
        p[3] = 255;
    });
}

// Smooth colours with an alpha ramp: sampling differences stay small.
Image smoothImage(int w, int h) {
    return bench::paintImage(w, h, [&](int x, int y, uint8_t* p) {
        // The max keeps a picture one pixel wide or high from dividing by zero.
        p[0] = uint8_t(255 * x / std::max(1, w - 1));
        p[1] = uint8_t(255 * y / std::max(1, h - 1));
        p[2] = uint8_t(128 + 100 * std::sin(x * 0.05) * std::cos(y * 0.05));
        // Runs from 80 at the left to 255 at the right, so no pixel is fully transparent and the
        // colours count everywhere.
        p[3] = uint8_t(80 + 175 * x / std::max(1, w - 1));
    });
}

// A quad over window rect (x, y, w, h) showing texture rect (u0, v0)-(u1, v1).
struct Quad {
    Vertex v[4];
    // Two triangles that share the diagonal from corner 0 to corner 2.
    int idx[6] = {0, 1, 2, 0, 2, 3};
};

// Swapping u0 with u1, or v0 with v1, mirrors the picture while the corners stay where they are;
// the flipped cases rely on it.
Quad quad(float x, float y, float w, float h, float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1,
          Color4B color = Color4B{}) {
    Quad q;
    // bottom-left, bottom-right, top-right, top-left; v = 0 at the top row.
    q.v[0] = Vertex{x, y, u0, v1, color};
    q.v[1] = Vertex{x + w, y, u1, v1, color};
    q.v[2] = Vertex{x + w, y + h, u1, v0, color};
    q.v[3] = Vertex{x, y + h, u0, v0, color};
    return q;
}

Quad rotated(float cx, float cy, float w, float h, float degrees) {
    // Built around the origin so that the turn is about the quad's centre; the move to (cx, cy)
    // comes afterwards.
    Quad q = quad(-w / 2, -h / 2, w, h);
    // With y pointing up a positive angle turns counter-clockwise, hence the minus. At 90 degrees
    // the corner (40, 20) goes to (20, -40).
    float a = -degrees * float(M_PI) / 180.0f;  // clockwise
    for (auto& v : q.v) {
        // Both new coordinates are worked out from the old ones before either is stored.
        float x = v.x * std::cos(a) - v.y * std::sin(a), y = v.x * std::sin(a) + v.y * std::cos(a);
        v.x = x + cx;
        v.y = y + cy;
    }
    return q;
}

// --- PNG files for the reader's fixtures: any row filter per row, deflate in
// stored blocks, any header, extra chunks. libspng reads them as a check.

uint32_t crcOf(const uint8_t* p, size_t n) {
    // CRC-32 as PNG chunks carry it, one bit at a time: the register starts as all ones and is
    // inverted at the end.
    uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        // 0 - (c & 1) is all ones when the low bit is set and zero otherwise, so the polynomial is
        // applied without a branch.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// Most significant byte first: 0x01020304 is written as 01 02 03 04. PNG lengths, sizes and CRCs
// and the zlib checksum use this order.
void putBE(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

void putChunk(std::vector<uint8_t>& out, const std::string& type, const std::vector<uint8_t>& body) {
    putBE(out, uint32_t(body.size()));
    // Taken after the length is written, because the CRC covers the type and the body but not the
    // length.
    size_t start = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), body.begin(), body.end());
    putBE(out, crcOf(out.data() + start, out.size() - start));
}

// Wraps the bytes in a zlib stream without compressing them, so the fixtures need no deflate
// encoder and their data bytes sit at known offsets.
std::vector<uint8_t> zlibStored(const std::vector<uint8_t>& raw) {
    std::vector<uint8_t> z = {0x78, 0x01};
    size_t pos = 0;
    // Runs at least once: a stream needs a final block even when there is no data.
    do {
        // A stored block gives its length in 16 bits, so 70000 bytes become blocks of 65535 and
        // 4465.
        size_t n = std::min<size_t>(65535, raw.size() - pos);
        // Only the last block carries the final flag; a reader stops at the first block that has
        // it.
        z.push_back(pos + n == raw.size() ? 1 : 0);
        // The length and then its complement, both low byte first, unlike the big-endian fields
        // around them.
        z.insert(z.end(), {uint8_t(n), uint8_t(n >> 8), uint8_t(~n), uint8_t(~n >> 8)});
        z.insert(z.end(), raw.begin() + long(pos), raw.begin() + long(pos + n));
        pos += n;
    } while (pos < raw.size());
    // Adler-32 over the unwrapped bytes, not over the block headers; a starts at 1 and both sums
    // are kept below 65521.
    uint32_t a = 1, b = 0;
    for (uint8_t c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    putBE(z, (b << 16) | a);
    return z;
}

// The PNG prediction for one byte from its left (a), upper (b) and upper-left (c) neighbours.
// Filter 0 and unknown numbers predict 0, so a row can be marked with a filter that does not exist
// and still be written.
int predictor(int filter, int a, int b, int c) {
    switch (filter) {
        case 1: return a;
        case 2: return b;
        case 3: return (a + b) / 2;
        case 4: {
            // Worked in int, since a + b - c can run from -255 to 510. The neighbour closest to p
            // wins and ties go to a, then b; readers must break ties alike. With a = 10, b = 20, c
            // = 15, p is 15 and c is chosen.
            int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
            return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        }
        default: return 0;
    }
}

// The picture's rows (RGB, or RGBA when alpha), row y filtered with filterOf(y).
template <class FilterOf>
std::vector<uint8_t> filteredRows(const Image& img, bool alpha, FilterOf filterOf) {
    const int bpp = alpha ? 4 : 3;
    const size_t stride = size_t(img.width) * bpp;
    std::vector<uint8_t> plain(stride * img.height), out;
    // Copies the first bpp channels of each pixel, which drops alpha for RGB files.
    for (size_t i = 0, k = 0; i < img.rgba.size(); i += 4)
        for (int ch = 0; ch < bpp; ++ch) plain[k++] = img.rgba[i + ch];
    for (int y = 0; y < img.height; ++y) {
        const int f = filterOf(y);
        // Each row is led by its filter number, so the output is height * (stride + 1) bytes long.
        out.push_back(uint8_t(f));
        const uint8_t* row = plain.data() + y * stride;
        const uint8_t* up = y > 0 ? row - stride : nullptr;
        for (size_t i = 0; i < stride; ++i) {
            // The left neighbour is the same channel of the previous pixel, bpp bytes back, not
            // the previous byte. Neighbours outside the picture count as 0. They are read from the
            // plain rows, as a reader has them once it has undone the filter.
            int a = i >= size_t(bpp) ? row[i - bpp] : 0, b = up ? up[i] : 0, c = up && i >= size_t(bpp) ? up[i - bpp] : 0;
            // The difference wraps modulo 256: a byte 5 predicted as 10 is stored as 251, and
            // adding 10 again gives 5.
            out.push_back(uint8_t(row[i] - predictor(f, a, b, c)));
        }
    }
    return out;
}

// Written into the header as given, with no check against the rows, so a test can make a header
// that disagrees with its data. Tests fill it with brace lists in field order, so moving a field
// changes what those lists mean.
struct PngLayout {
    int width = 0, height = 0;
    uint8_t bitDepth = 8, colourType = 6, interlace = 0;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> before;  // chunks before IDAT
    int idatParts = 1;  // the zlib stream cut into this many IDAT chunks
};

std::vector<uint8_t> pngBytes(const PngLayout& layout, const std::vector<uint8_t>& rows) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}, ihdr;
    putBE(ihdr, uint32_t(layout.width));
    putBE(ihdr, uint32_t(layout.height));
    // The two zeros are the compression and filter methods, for which PNG defines no other value.
    ihdr.insert(ihdr.end(), {layout.bitDepth, layout.colourType, 0, 0, layout.interlace});
    putChunk(out, "IHDR", ihdr);
    for (const auto& [type, body] : layout.before) putChunk(out, type, body);
    const std::vector<uint8_t> z = zlibStored(rows);
    // Each part starts where the one before ended, so integer division loses nothing: 100 bytes in
    // three parts are cut at 33 and 66. A reader has to join the parts before it inflates, since
    // the cuts fall anywhere in the stream.
    for (int k = 0; k < layout.idatParts; ++k)
        putChunk(out, "IDAT", std::vector<uint8_t>(z.begin() + long(z.size() * k / layout.idatParts),
                                                   z.begin() + long(z.size() * (k + 1) / layout.idatParts)));
    putChunk(out, "IEND", {});
    return out;
}

std::vector<uint8_t> pngOf(const Image& img, bool alpha, int filter, int idatParts = 1) {
    PngLayout layout{img.width, img.height, 8, uint8_t(alpha ? 6 : 2), 0, {}, idatParts};
    // A negative filter means the five filters in turn, row by row.
    return pngBytes(layout, filteredRows(img, alpha, [&](int y) { return filter >= 0 ? filter : y % 5; }));
}

// Busy colours (every filter has work to do) with alpha in 0..255.
Image busyImage(int w, int h, bool opaque) {
    return bench::paintImage(w, h, [&](int x, int y, uint8_t* p) {
        // The casts wrap at 256, so neighbouring bytes also jump between high and low and the
        // filters' wrap-around gets used.
        p[0] = uint8_t(x * 7 + y * 3);
        p[1] = uint8_t((x * x + y * 5) ^ (y * 11));
        p[2] = uint8_t(200 - x * 2 + ((x * y) & 15));
        p[3] = opaque ? 255 : uint8_t((x * 13 + y * 17) & 255);
    });
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
}

// BGRA rows pitch bytes apart back to an RGBA image.
Image fromBgra(const std::vector<uint8_t>& px, int w, int h, int pitch) {
    return bench::paintImage(w, h, [&](int x, int y, uint8_t* p) {
        const uint8_t* q = px.data() + size_t(y) * pitch + size_t(x) * 4;
        p[0] = q[2];
        p[1] = q[1];
        p[2] = q[0];
        p[3] = q[3];
    });
}

class SdlRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        GLView::shared().setDesignResolutionSize(480, 320, GLView::Policy::ExactFit);
        make(960, 640);
        // Started once the renderer is made and emptied at once, so tests that count log lines
        // begin from none.
        Log::startCapture();
        Log::takeCaptured();
    }
    void make(int w, int h) {
        GLView::shared().setFrameSize(float(w), float(h));
        // On a second call the new renderer already exists when the assignment destroys the old
        // one.
        r = SdlRenderer::createOffscreen(w, h);
        ASSERT_NE(r, nullptr);
    }
    void TearDown() override {
        // Handles go first, through the renderer that still exists here, and are nulled before the
        // release so that the texture no longer points at a destroyed one.
        for (Texture* t : textures) {
            r->destroyTextureHandle(t);
            t->handle = nullptr;
            t->release();
        }
        textures.clear();
    }
    // A null texture is passed on without being recorded, so callers can wrap a creation that may
    // fail and assert on the result.
    Texture* keep(Texture* t) {
        if (t) textures.push_back(t);
        return t;
    }
    void draw(Texture* t, const Quad& q, BlendMode blend = BlendMode::Alpha) {
        r->drawTriangles(t, q.v, 4, q.idx, 6, blend);
    }
    // The process id and the test name keep runs side by side out of each other's files. Calling
    // it again in the same test gives the same directory; removing it twice does no harm.
    std::filesystem::path tempDir() {
        auto dir = std::filesystem::temp_directory_path() /
                   ("sdl_render_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        dirs.push_back(dir);
        return dir;
    }
    // Runs after TearDown, so the textures made from files in these directories have been released
    // by then.
    ~SdlRenderTest() override {
        for (auto& d : dirs) std::filesystem::remove_all(d);
    }

    std::unique_ptr<SdlRenderer> r;
    std::vector<Texture*> textures;
    std::vector<std::filesystem::path> dirs;
};

}  // namespace

TEST_F(SdlRenderTest, WindowPointsMapToPixelsWithYFlipped) {
    r->setClearColor(Color4B{0, 0, 0, 255});
    r->beginFrame();
    // A quarter of the window: pixel columns 0 to 479 and rows 320 to 639.
    Point bottomLeft[4] = {{0, 0}, {240, 0}, {240, 160}, {0, 160}};
    r->drawSolidQuad(bottomLeft, Color4B{0, 255, 0, 255});
    r->endFrame();
    Image img = r->readSurface();
    ASSERT_EQ(img.width, 960);
    ASSERT_EQ(img.height, 640);
    EXPECT_TRUE(near(pixel(img, 10, 630), {0, 255, 0, 255})) << "bottom-left of the window is the last rows";
    EXPECT_TRUE(near(pixel(img, 470, 330), {0, 255, 0, 255})) << "window (240, 160) is pixel (480, 320)";
    EXPECT_TRUE(near(pixel(img, 10, 10), {0, 0, 0, 255}));
    // Ten pixels past the right edge at column 480; the check after it looks ten pixels above the
    // top edge at row 320.
    EXPECT_TRUE(near(pixel(img, 490, 630), {0, 0, 0, 255}));
    EXPECT_TRUE(near(pixel(img, 10, 310), {0, 0, 0, 255}));
}

// Under ShowAll the picture sits centred between clear bars, and a touch on a
// drawn box maps back onto its node; ExactFit stretches it over the surface.
TEST(SdlRenderViewport, ThePictureSitsWhereThePolicyPutsItAndTouchesHitWhatIsDrawn) {
    for (const letterbox::Case& c : letterbox::cases()) {
        SCOPED_TRACE(c.name);
        letterbox::ViewFor view(c);
        auto sdl = SdlRenderer::createOffscreen(c.surfaceW, c.surfaceH);
        ASSERT_NE(sdl, nullptr);
        // Put back at the end of each round, because sdl is destroyed there and the global pointer
        // must not outlive it.
        Renderer* previous = rendererOrNull();
        setRenderer(sdl.get());
        {
            // The inner block ends the scene while sdl still exists and is still the current
            // renderer.
            letterbox::Scene scene(*sdl);
            const Image shot = scene.draw(*sdl);
            letterbox::expectPicture(c, scene, shot);
            letterbox::expectWindowPicture(c, scene, shot);
            letterbox::expectTouchesHit(c, scene);
        }
        setRenderer(previous);
    }
}

TEST_F(SdlRenderTest, TexturedQuadShowsThePictureUprightOnBothPaths) {
    struct Case {
        const char* name;
        bool fastPath;
        // 8 x 4 points cover 16 x 8 pixels, the texture's own size, so that case is drawn without
        // scaling.
        float w, h;  // window points; 16x8 texture
    };
    const Case cases[] = {
        {"fast, 1:1 pixels", true, 8, 4},
        {"fast, scaled", true, 100, 60},
        {"geometry, scaled", false, 100, 60},
    };
    Texture* t = keep(r->createTextureFromImage(markedImage(16, 8)));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width(), 16);
    EXPECT_EQ(t->height(), 8);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        r->setFastPathEnabled(c.fastPath);
        r->beginFrame();
        draw(t, quad(100, 100, c.w, c.h));
        Image img = r->readSurface();
        // Quad in pixels: x 200 .. 200 + 2w, rows 640 - 2(100 + h) .. 440.
        int x0 = 200, x1 = 200 + int(2 * c.w), top = 640 - int(2 * (100 + c.h)), bottom = 440;
        // An eighth of the width right of the centre, well past the green quarter: column 325 for
        // a quad from 200 to 400. The rows sampled below are the middles of the two halves, far
        // from the colour edge that scaling may blur.
        int midX = (x0 + x1) / 2 + (x1 - x0) / 8;
        EXPECT_TRUE(near(pixel(img, midX, top + (bottom - top) / 4), {255, 0, 0, 255}, 20)) << "top half red";
        EXPECT_TRUE(near(pixel(img, midX, bottom - 1 - (bottom - top) / 4), {0, 0, 255, 255}, 20)) << "bottom half blue";
        EXPECT_TRUE(near(pixel(img, x0 + 1, top + 1), {0, 255, 0, 255}, 20)) << "green marks the top-left";
        EXPECT_TRUE(near(pixel(img, x0 - 2, top + 1), {0, 0, 0, 255})) << "nothing left of the quad";
        EXPECT_TRUE(near(pixel(img, x1 + 2, bottom - 2), {0, 0, 0, 255})) << "nothing right of the quad";
    }
}

TEST_F(SdlRenderTest, RotatedQuadFollowsTheFullTransform) {
    Texture* t = keep(r->createTextureFromImage(markedImage(16, 8)));
    r->beginFrame();
    // 90 degrees clockwise about window (240, 160): the picture's top (red)
    // now faces right, its bottom (blue) faces left.
    draw(t, rotated(240, 160, 80, 40, 90));
    Image img = r->readSurface();
    // Row 350 stays clear of the green part, which the turn has moved to the upper right, rows 240
    // to 280.
    EXPECT_TRUE(near(pixel(img, 480 + 20, 320 + 30), {255, 0, 0, 255}, 20));
    EXPECT_TRUE(near(pixel(img, 480 - 20, 320 + 30), {0, 0, 255, 255}, 20));
    // The rotated quad is 40 points wide and 80 high.
    // The turned quad is 40 points wide and 80 high: pixels x 440..520, rows 240..400.
    EXPECT_TRUE(near(pixel(img, 530, 320), {0, 0, 0, 255})) << "right of the turned quad";
    EXPECT_TRUE(near(pixel(img, 480, 230), {0, 0, 0, 255})) << "above the turned quad";
    // This point falls in the green part, so the check only asks that something was drawn there.
    EXPECT_FALSE(near(pixel(img, 490, 250), {0, 0, 0, 255}, 10)) << "inside the turned quad, near its top";
}

TEST_F(SdlRenderTest, FastPathGivesTheSamePictureAsGeometry) {
    struct Case {
        const char* name;
        Quad q;
        BlendMode blend;
    };
    const Color4B tint{200, 150, 255, 180};
    const Case cases[] = {
        {"full window, scaled", quad(0, 0, 480, 320), BlendMode::Alpha},
        {"flipped in x", quad(40, 30, 200, 150, 1, 0, 0, 1), BlendMode::Alpha},
        {"flipped in y", quad(40, 30, 200, 150, 0, 1, 1, 0), BlendMode::Alpha},
        {"atlas part", quad(300, 200, 90, 90, 0.25f, 0.25f, 0.75f, 0.75f), BlendMode::Alpha},
        {"tinted, half opacity", quad(10, 10, 300, 200, 0, 0, 1, 1, tint), BlendMode::Alpha},
        {"additive", quad(50, 50, 250, 180), BlendMode::Additive},
    };
    // A background that varies shows blending errors which a flat colour could hide.
    Texture* bg = keep(r->createTextureFromImage(smoothImage(64, 48)));
    Texture* t = keep(r->createTextureFromImage(smoothImage(256, 192)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image pictures[2];
        // Index 0 is drawn as geometry and index 1 by the fast path; the rest of the frame is the
        // same.
        for (int fast = 0; fast < 2; ++fast) {
            r->setFastPathEnabled(fast == 1);
            r->beginFrame();
            draw(bg, quad(0, 0, 480, 320, 0, 0, 1, 1, Color4B{255, 255, 255, 255}), BlendMode::None);
            draw(t, c.q, c.blend);
            pictures[fast] = r->readSurface();
        }
        // The two paths may round and sample a little differently, so the mean difference is
        // bounded rather than each pixel.
        EXPECT_LT(bench::meanAbsDiff(pictures[0], pictures[1]), 2.0);
    }
}

TEST_F(SdlRenderTest, LargeCopiesWithClearAndSolidPartsBlendAsAWhole) {
    // Full-window frames and overlays are drawn in runs of tiles (clear runs
    // left out, solid runs copied); the result must be the blend of the whole
    // picture. Columns: clear yellow, solid red, half-covered green; the top
    // rows are solid blue right across.
    Image overlay = bench::paintImage(200, 150, [](int x, int y, uint8_t* p) {
        const uint8_t blue[4] = {0, 0, 255, 255}, clear[4] = {255, 255, 0, 0}, red[4] = {255, 0, 0, 255},
                      green[4] = {0, 255, 0, 128};
        // Rows are tested before columns, which lets blue run across all three. The clear pixels
        // still carry yellow, so a path that ignored alpha would show yellow instead of the
        // background.
        const uint8_t* c = y < 40 ? blue : x < 70 ? clear : x < 130 ? red : green;
        std::copy(c, c + 4, p);
    });
    Texture* t = keep(r->createTextureFromImage(overlay));
    struct Case {
        const char* name;
        Color4B color;
        BlendMode blend;
        Rgba clear, red, green, blue;  // over (0, 0, 64)
    };
    // For green at half opacity the cover is 128 * 128 / 255, about 64 of 255 or a quarter: green
    // becomes 64 and the background's blue keeps three quarters of 64, which is 48. Additive
    // leaves the background whole and adds the covered colour, so there green gives (0, 128, 64).
    const Case cases[] = {
        {"full opacity", {255, 255, 255, 255}, BlendMode::Alpha, {0, 0, 64, 255}, {255, 0, 0, 255}, {0, 128, 32, 255},
         {0, 0, 255, 255}},
        {"half opacity", {255, 255, 255, 128}, BlendMode::Alpha, {0, 0, 64, 255}, {128, 0, 32, 255}, {0, 64, 48, 255},
         {0, 0, 159, 255}},
        {"tinted", {255, 128, 0, 255}, BlendMode::Alpha, {0, 0, 64, 255}, {255, 0, 0, 255}, {0, 64, 32, 255},
         {0, 0, 0, 255}},
        {"additive", {255, 255, 255, 255}, BlendMode::Additive, {0, 0, 64, 255}, {255, 0, 64, 255}, {0, 128, 64, 255},
         {0, 0, 255, 255}},
    };
    struct Placement {
        const char* name;
        float x, y, w, h;  // window points
    };
    const Placement placements[] = {{"full window", 0, 0, 480, 320}, {"inset", 40, 20, 400, 280}};
    for (int fast = 0; fast < 2; ++fast) {
        r->setFastPathEnabled(fast == 1);
        for (const Placement& at : placements) {
            // Surface pixel of picture pixel (px, py): 2 surface pixels a window point.
            auto show = [&](const Image& img, float px, float py) {
                // Takes the centre of the picture pixel, scales it to points, then to surface
                // pixels, with rows counted down from the quad's top edge. In the full window,
                // picture pixel (3, 45) is read at 2 * 3.5 * 480 / 200 = 16 and 2 * 45.5 * 320 /
                // 150 = 194, both rounded down.
                return pixel(img, int(2 * (at.x + (px + 0.5f) * at.w / 200)),
                             int(640 - 2 * (at.y + at.h) + 2 * (py + 0.5f) * at.h / 150));
            };
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.name) + ", " + at.name + (fast ? " (fast)" : " (geometry)"));
                r->setClearColor(Color4B{0, 0, 64, 255});
                for (int frame = 0; frame < 2; ++frame) {  // the copy is made, then reused
                    r->beginFrame();
                    draw(t, quad(at.x, at.y, at.w, at.h, 0, 0, 1, 1, c.color), c.blend);
                    Image img = r->readSurface();
                    // The columns sampled lie near both ends of each band (0 to 69, 70 to 129, 130
                    // to 199), but a few pixels inside, where scaling does not mix in the
                    // neighbouring band.
                    for (float py : {45.0f, 100.0f, 146.0f}) {
                        EXPECT_TRUE(near(show(img, 3, py), c.clear, 4)) << "clear, row " << py;
                        EXPECT_TRUE(near(show(img, 66, py), c.clear, 4)) << "clear, row " << py;
                        EXPECT_TRUE(near(show(img, 73, py), c.red, 4)) << "solid, row " << py;
                        EXPECT_TRUE(near(show(img, 126, py), c.red, 4)) << "solid, row " << py;
                        EXPECT_TRUE(near(show(img, 133, py), c.green, 4)) << "half, row " << py;
                        EXPECT_TRUE(near(show(img, 197, py), c.green, 4)) << "half, row " << py;
                    }
                    for (float px : {2.0f, 100.0f, 197.0f})
                        EXPECT_TRUE(near(show(img, px, 36), c.blue, 4)) << "top rows, column " << px;
                    // Only the inset leaves a margin. It spans 40 to 440 points, so pixels 40 and
                    // 920, at 20 and 460 points, lie outside it.
                    if (at.x > 0) {
                        EXPECT_TRUE(near(pixel(img, 40, 320), {0, 0, 64, 255})) << "left of the picture";
                        EXPECT_TRUE(near(pixel(img, 920, 320), {0, 0, 64, 255})) << "right of the picture";
                    }
                }
            }
        }
    }
}

TEST_F(SdlRenderTest, ScaledCopiesStayWithinTheirBudget) {
    const size_t copy = 960 * 640 * 4;  // one full-window copy on this surface
    const Color4B colours[5] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255},
                                {0, 255, 255, 255}};
    Texture* t[5];
    // Pictures much smaller than the window, so that drawing one over all of it calls for a scaled
    // copy of the size above.
    for (int i = 0; i < 5; ++i) t[i] = keep(r->createTextureFromImage(solidImage(64, 48, colours[i])));
    auto drawAndCheck = [&](int i) {
        r->beginFrame();
        draw(t[i], quad(0, 0, 480, 320));
        const Color4B c = colours[i];
        EXPECT_TRUE(near(pixel(r->readSurface(), 480, 320), {c.r, c.g, c.b, 255})) << "picture " << i;
    };

    for (int i = 0; i < 5; ++i) drawAndCheck(i);
    EXPECT_EQ(r->scaledCopyBytes(), 5 * copy) << "the default budget holds a screenful of pictures";

    r->setScaledCopyBudget(3 * copy);
    EXPECT_EQ(r->scaledCopyBytes(), 3 * copy) << "a smaller budget takes effect at once";
    // Five pictures in turn with room for three: the one due next has always lost its copy, so
    // each draw makes a copy and pushes another out.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(round);
            drawAndCheck(i);  // the oldest copies were dropped: made again
            EXPECT_LE(r->scaledCopyBytes(), 3 * copy);
        }
    EXPECT_EQ(r->scaledCopyBytes(), 3 * copy);

    // The copies die with their pictures.
    r->destroyTextureHandle(t[4]);
    EXPECT_EQ(r->scaledCopyBytes(), 2 * copy);
    // Zero neither drops the two copies kept nor forbids new ones: drawing picture 0, whose copy
    // was gone, adds a third.
    r->setScaledCopyBudget(0);
    drawAndCheck(0);
    EXPECT_EQ(r->scaledCopyBytes(), 3 * copy);
}

TEST_F(SdlRenderTest, APictureKeepsCopiesOfItsFourLatestDrawnSizes) {
    Texture* t = keep(r->createTextureFromImage(solidImage(8, 8, Color4B{255, 0, 0, 255})));
    // Sizes in points, 10 high and 10 to 50 wide; two pixels a point on this
    // surface, so copies of 20 x 20 .. 100 x 20 pixels: 400, 800, 1200, 1600
    // and 2000 pixels of four bytes.
    auto drawAt = [&](int size) {
        r->beginFrame();
        draw(t, quad(0, 0, 10.0f * float(size), 10));
        EXPECT_TRUE(near(pixel(r->readSurface(), 10, 630), {255, 0, 0, 255})) << "size " << size;
    };
    for (int size = 1; size <= 5; ++size) drawAt(size);
    EXPECT_EQ(r->scaledCopyBytes(), size_t(800 + 1200 + 1600 + 2000) * 4) << "the first size went";
    drawAt(1);
    EXPECT_EQ(r->scaledCopyBytes(), size_t(1200 + 1600 + 2000 + 400) * 4) << "made again, in place of the second";
    drawAt(3);  // kept: drawn from its copy, and now the latest drawn
    EXPECT_EQ(r->scaledCopyBytes(), size_t(1200 + 1600 + 2000 + 400) * 4);
    // From least to most recently drawn the sizes kept are now 4, 5, 1, 3. Had drawing size 3 not
    // moved it to the end, it would be the one to go here instead of size 4.
    drawAt(2);
    EXPECT_EQ(r->scaledCopyBytes(), size_t(2000 + 400 + 1200 + 800) * 4)
        << "the least recently drawn (the fourth) went, not the oldest made (the third)";
}

TEST_F(SdlRenderTest, OpacityTintAndBlendModesMixAsStated) {
    Texture* white = keep(r->createTextureFromImage(solidImage(8, 8, Color4B{255, 255, 255, 255})));
    Texture* halfGrey = keep(r->createTextureFromImage(solidImage(8, 8, Color4B{100, 100, 100, 128})));
    struct Case {
        const char* name;
        Texture* tex;
        Color4B color;
        BlendMode blend;
        // Draws of the same quad one over another; adding red 100 twice gives 200, which shows
        // that the colours build up.
        int times;
        Rgba want;  // over a (0, 0, 64) background
    };
    // Half grey works out as 100 * 128 / 255 = 50 in each channel, plus the 64 of background blue
    // times 127 / 255 = 32, giving 82. With no blending the picture's alpha of 128 replaces the
    // surface's 255.
    const Case cases[] = {
        {"tint and half opacity", white, {255, 0, 0, 128}, BlendMode::Alpha, 1, {128, 0, 32, 255}},
        {"straight alpha picture", halfGrey, {255, 255, 255, 255}, BlendMode::Alpha, 1, {50, 50, 82, 255}},
        {"additive twice", white, {100, 0, 0, 255}, BlendMode::Additive, 2, {200, 0, 64, 255}},
        {"no blending copies alpha too", halfGrey, {255, 255, 255, 255}, BlendMode::None, 1, {100, 100, 100, 128}},
        {"opaque picture at full opacity", white, {10, 20, 30, 255}, BlendMode::Alpha, 1, {10, 20, 30, 255}},
    };
    for (int fast = 0; fast < 2; ++fast) {
        r->setFastPathEnabled(fast == 1);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (fast ? " (fast)" : " (geometry)"));
            r->setClearColor(Color4B{0, 0, 64, 255});
            r->beginFrame();
            for (int i = 0; i < c.times; ++i) draw(c.tex, quad(100, 100, 50, 50, 0, 0, 1, 1, c.color), c.blend);
            Image img = r->readSurface();
            // The centre of the quad, which covers columns 200 to 299 and rows 340 to 439.
            EXPECT_TRUE(near(pixel(img, 250, 390), c.want, 4));
        }
    }
}

TEST_F(SdlRenderTest, ClipKeepsDrawingInsideTheRectUntilCleared) {
    r->beginFrame();
    // The clip is in window points like the drawing: 240 points wide is pixel columns 0 to 479, so
    // column 700 is outside.
    r->setClip(Rect(0, 0, 240, 320));
    Point all[4] = {{0, 0}, {480, 0}, {480, 320}, {0, 320}};
    r->drawSolidQuad(all, Color4B{255, 255, 0, 255});
    Image img = r->readSurface();
    EXPECT_TRUE(near(pixel(img, 100, 300), {255, 255, 0, 255}));
    EXPECT_TRUE(near(pixel(img, 700, 300), {0, 0, 0, 255})) << "right half is outside the clip";
    r->setClip(Rect());
    // Still the same frame: reading the surface back does not end it, and the second quad goes
    // over the first.
    r->drawSolidQuad(all, Color4B{0, 255, 255, 255});
    img = r->readSurface();
    EXPECT_TRUE(near(pixel(img, 700, 300), {0, 255, 255, 255})) << "an empty rect removes the clip";
}

TEST_F(SdlRenderTest, RenderTargetTakesDrawingAndReadsBackTopRowFirst) {
    // A full-window target: 960 x 640 pixels at this surface's scale.
    Texture* target = keep(r->createRenderTarget(960, 640));
    ASSERT_NE(target, nullptr);
    r->beginFrame();
    // Until popTarget() drawing goes into the texture, with the same window points and the same
    // upward y as on the surface.
    r->pushTarget(target, true, Color4B{0, 0, 0, 0});
    Point bottomLeft[4] = {{0, 0}, {240, 0}, {240, 160}, {0, 160}};
    r->drawSolidQuad(bottomLeft, Color4B{255, 0, 255, 255});
    r->popTarget();

    Image surface = r->readSurface();
    EXPECT_TRUE(near(pixel(surface, 10, 630), {0, 0, 0, 255})) << "the surface got nothing";

    Image tex = r->readTexture(target);
    ASSERT_EQ(tex.width, 960);
    ASSERT_EQ(tex.height, 640);
    EXPECT_TRUE(near(pixel(tex, 10, 630), {255, 0, 255, 255})) << "bottom-left is in the last rows";
    EXPECT_TRUE(near(pixel(tex, 10, 10), {0, 0, 0, 0})) << "cleared transparent";

    // Drawn back over the window, the target shows the same picture.
    r->setClearColor(Color4B{0, 0, 255, 255});
    r->beginFrame();
    // The target is now drawn like any other texture and must come out upright, its last rows at
    // the bottom of the window again.
    draw(target, quad(0, 0, 480, 320));
    surface = r->readSurface();
    EXPECT_TRUE(near(pixel(surface, 10, 630), {255, 0, 255, 255}));
    EXPECT_TRUE(near(pixel(surface, 10, 10), {0, 0, 255, 255})) << "transparent parts show what is below";
}

TEST_F(SdlRenderTest, PngRoundTripKeepsEveryPixelAndAlpha) {
    Image img = smoothImage(61, 37);  // odd sizes catch row-stride mistakes
    // The pixel keeps its blue of 128 under alpha 0, and the comparison below wants that back; a
    // writer that multiplied colours by alpha would lose it.
    img.rgba[3] = 0;                  // one fully transparent pixel
    std::string path = (tempDir() / "round.png").string();
    ASSERT_TRUE(r->savePng(img, path));

    std::ifstream f(path, std::ios::binary);
    // The signature takes 8 bytes, the chunk length and type 8, width and height 8 and the bit
    // depth 1, which puts the colour type at index 25.
    unsigned char head[26] = {};
    f.read(reinterpret_cast<char*>(head), sizeof head);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(head) + 1, 3), "PNG");
    EXPECT_EQ(head[25], 6) << "colour type 6: RGB with alpha";

    Image back;
    ASSERT_TRUE(readImageFile(path, back));
    ASSERT_EQ(back.width, 61);
    ASSERT_EQ(back.height, 37);
    EXPECT_EQ(back.rgba, img.rgba);
    EXPECT_FALSE(std::filesystem::exists(path + ".part")) << "no temporary file left";
    // rfind() from position 0 matches only at the start of a name, so any file that adds a suffix
    // to round.png is caught, whatever the suffix.
    for (const auto& entry : std::filesystem::directory_iterator(tempDir()))
        EXPECT_EQ(entry.path().filename().string().rfind("round.png.", 0), std::string::npos)
            << "temporary file left: " << entry.path();
}

TEST_F(SdlRenderTest, FastPngReaderUndoesEveryRowFilter) {
    struct Case {
        const char* name;
        int filter;  // -1: the filters in turn, row by row
        bool alpha;
        bool opaquePixels;
        int idatParts = 1;
    };
    const Case cases[] = {
        {"RGB, none", 0, false, true},     {"RGB, sub", 1, false, true},      {"RGB, up", 2, false, true},
        {"RGB, average", 3, false, true},  {"RGB, paeth", 4, false, true},    {"RGB, mixed", -1, false, true},
        {"RGBA, none", 0, true, false},    {"RGBA, sub", 1, true, false},     {"RGBA, up", 2, true, false},
        {"RGBA, average", 3, true, false}, {"RGBA, paeth", 4, true, false},   {"RGBA, mixed", -1, true, false},
        {"RGBA, all opaque", -1, true, true},
        {"RGB, data in three chunks", -1, false, true, 3},
        {"RGBA, data in seven chunks", -1, true, false, 7},
    };
    auto dir = tempDir();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image want = busyImage(37, 23, c.opaquePixels);  // odd sizes catch stride mistakes
        std::vector<uint8_t> file = pngOf(want, c.alpha, c.filter, c.idatParts);

        // The fixture itself is a valid PNG of that picture.
        Image byLibspng;
        bool spngOpaque = false;
        ASSERT_TRUE(image::png::decodeLibspng(file.data(), file.size(), byLibspng, false, spngOpaque));
        ASSERT_EQ(byLibspng.rgba, want.rgba);

        // Starts as the wrong answer, so the check fails if fastKind() leaves it untouched; opaque
        // below is set up the same way.
        bool alpha = !c.alpha;
        ASSERT_TRUE(image::png::fastKind(file.data(), file.size(), alpha));
        EXPECT_EQ(alpha, c.alpha);
        for (bool bgra : {false, true}) {
            SCOPED_TRACE(bgra ? "B, G, R, A" : "R, G, B, A");
            Image got;
            bool opaque = !c.opaquePixels;
            ASSERT_TRUE(image::png::decodeFast(file.data(), file.size(), got, bgra, opaque));
            // Speaks of the pixels, not the colour type: an RGBA file with alpha 255 throughout
            // counts as opaque.
            EXPECT_EQ(opaque, c.opaquePixels);
            ASSERT_EQ(got.width, 37);
            ASSERT_EQ(got.height, 23);
            // The colour order is the only thing bgra may change, so putting it back has to give
            // the same picture.
            EXPECT_EQ(bgra ? fromBgra(got.rgba, 37, 23, 37 * 4).rgba : got.rgba, want.rgba);
        }
    }
}

TEST_F(SdlRenderTest, FastPngReaderRefusesOtherKindsAndDamage) {
    const Image img = busyImage(9, 6, false);
    const std::vector<uint8_t> rgbaRows = filteredRows(img, true, [](int y) { return y % 5; });
    // The rows stay the same 8-bit RGBA data whatever the header says; only the header or the
    // extra chunks change.
    auto withSpec = [&](auto change) {
        PngLayout layout{9, 6, 8, 6, 0, {}};
        change(layout);
        return pngBytes(layout, rgbaRows);
    };
    // Starts from a complete, valid file, so the one change made is the only reason to refuse it.
    auto damaged = [&](auto change) {
        std::vector<uint8_t> file = pngOf(img, true, -1);
        change(file);
        return file;
    };
    // Each would be misread as 8-bit RGB(A): the header test must turn them away.
    const std::pair<const char*, std::vector<uint8_t>> otherKinds[] = {
        {"palette", withSpec([](PngLayout& s) { s.colourType = 3; })},
        {"grey", withSpec([](PngLayout& s) { s.colourType = 0; })},
        {"16 bits", withSpec([](PngLayout& s) { s.bitDepth = 16; })},
        {"interlaced", withSpec([](PngLayout& s) { s.interlace = 1; })},
        {"not a PNG", std::vector<uint8_t>(64, 'x')},
    };
    for (const auto& [name, file] : otherKinds) {
        SCOPED_TRACE(name);
        bool alpha = false;
        EXPECT_FALSE(image::png::fastKind(file.data(), file.size(), alpha));
    }
    // IHDR is 4 + 4 + 13 + 4 = 25 bytes, so the zlib stream starts at 41. Byte 20 of the stream
    // lies beyond its 2-byte header and the 5-byte block header: flipping a bit there alters a
    // pixel value and leaves the structure whole, so only the checksums can tell.
    const size_t idatData = 8 + 25 + 8;  // signature, IHDR chunk, IDAT length and type
    // The headers here all say 8-bit RGBA without interlacing, so decodeFast() itself has to
    // refuse these. IEND is 12 bytes long: cutting 12 removes it, and the byte 13 from the end is
    // the last of the IDAT CRC, so there the pixels are intact and the sum is wrong. The last case
    // promises seven rows and supplies six.
    const std::pair<const char*, std::vector<uint8_t>> refused[] = {
        {"colour key", withSpec([](PngLayout& s) { s.before.push_back({"tRNS", {0, 1, 0, 2, 0, 3}}); })},
        {"bad pixel data", damaged([&](std::vector<uint8_t>& f) { f[idatData + 20] ^= 0x40; })},
        {"bad chunk CRC", damaged([](std::vector<uint8_t>& f) { f[f.size() - 13] ^= 0x01; })},  // IDAT's, before IEND
        {"cut short", damaged([](std::vector<uint8_t>& f) { f.resize(f.size() / 2); })},
        {"no end chunk", damaged([](std::vector<uint8_t>& f) { f.resize(f.size() - 12); })},
        {"unknown row filter", pngBytes(PngLayout{9, 6, 8, 6, 0, {}},
                                        filteredRows(img, true, [](int y) { return y == 3 ? 5 : 0; }))},
        {"rows missing", pngBytes(PngLayout{9, 7, 8, 6, 0, {}}, rgbaRows)},
    };
    for (const auto& [name, file] : refused) {
        SCOPED_TRACE(name);
        bool opaque = false;
        Image px;
        EXPECT_FALSE(image::png::decodeFast(file.data(), file.size(), px, true, opaque));
        EXPECT_EQ(px.width, 0);
        EXPECT_TRUE(px.rgba.empty()) << "nothing half-decoded is handed back";
    }
}

TEST_F(SdlRenderTest, PicturesTheFastReaderLeavesAloneStillLoad) {
    auto dir = tempDir();
    // A two-colour palette picture and an RGB one whose colour key makes one
    // colour transparent: libspng reads both, to the pixels worked out here.
    std::vector<uint8_t> paletteRows;
    // Filter byte 0, then eight palette indices; the expected picture further down goes through
    // the same indices, with 0 as red and 1 as blue.
    for (int y = 0; y < 4; ++y) paletteRows.insert(paletteRows.end(), {0, 0, 1, 0, 1, 1, 0, 1, 0});
    const std::vector<uint8_t> palette = pngBytes(PngLayout{8, 4, 8, 3, 0, {{"PLTE", {255, 0, 0, 0, 0, 255}}}},
                                                  paletteRows);
    const Image keyed = markedImage(8, 4);
    // For RGB files tRNS holds one colour as three 16-bit values, here 0, 0 and 255, the blue of
    // the picture's bottom half.
    const std::vector<uint8_t> colourKey = pngBytes(PngLayout{8, 4, 8, 2, 0, {{"tRNS", {0, 0, 0, 0, 0, 255}}}},
                                                    filteredRows(keyed, false, [](int) { return 0; }));
    Image paletteWant;
    paletteWant.width = 8;
    paletteWant.height = 4;
    for (int y = 0; y < 4; ++y)
        for (int index : {0, 1, 0, 1, 1, 0, 1, 0})
            paletteWant.rgba.insert(paletteWant.rgba.end(), {uint8_t(index ? 0 : 255), 0, uint8_t(index ? 255 : 0), 255});
    Image keyWant = keyed;
    // Only alpha changes for the key colour; the blue itself stays in the pixels and is compared
    // too.
    for (size_t i = 0; i < keyWant.rgba.size(); i += 4)
        if (keyWant.rgba[i] == 0 && keyWant.rgba[i + 1] == 0 && keyWant.rgba[i + 2] == 255) keyWant.rgba[i + 3] = 0;
    const std::tuple<const char*, std::vector<uint8_t>, Image> files[] = {{"palette", palette, paletteWant},
                                                                          {"colour key", colourKey, keyWant}};
    for (const auto& [name, bytes, want] : files) {
        SCOPED_TRACE(name);
        std::string path = (dir / (std::string(name) + ".png")).string();
        writeFile(path, bytes);
        Image read;
        ASSERT_TRUE(readImageFile(path, read));
        EXPECT_EQ(read.rgba, want.rgba);
        Texture* t = keep(r->createTextureFromFile(path));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(r->readTexture(t).rgba, want.rgba);
    }
    Image back;
    ASSERT_TRUE(readImageFile((dir / "colour key.png").string(), back));
    EXPECT_EQ(pixel(back, 7, 3).a, 0) << "the blue of the bottom half is the key";
    EXPECT_EQ(pixel(back, 7, 0).a, 255);
    EXPECT_TRUE(Log::takeCaptured().empty());
}

TEST_F(SdlRenderTest, PngSaveFailsCleanlyWithOneLogLine) {
    Image img = solidImage(4, 4, Color4B{1, 2, 3, 4});
    EXPECT_FALSE(r->savePng(img, "/nonexistent-dir/x/shot.png"));
    // The directory exists here, so it is the empty picture that makes this save fail, not the
    // path.
    EXPECT_FALSE(r->savePng(Image{}, (tempDir() / "empty.png").string()));
    auto lines = Log::takeCaptured();
    EXPECT_EQ(lines.size(), 2u);
}

TEST_F(SdlRenderTest, FileTexturesKnowTheirSizeAndDecodeWhenDrawn) {
    auto dir = tempDir();
    std::string good = (dir / "pic.png").string();
    ASSERT_TRUE(image::writePng(markedImage(16, 8), good));
    Texture* t = keep(r->createTextureFromFile(good));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width(), 16);
    EXPECT_EQ(t->height(), 8);
    r->beginFrame();
    draw(t, quad(100, 100, 8, 4));
    // The quad covers columns 200 to 215 and rows 432 to 439. Row 435 is the last of the red half,
    // and column 10 of the picture is past the green.
    EXPECT_TRUE(near(pixel(r->readSurface(), 210, 442 - 8 + 1), {255, 0, 0, 255}, 20));
    Image back = r->readTexture(t);
    EXPECT_EQ(back.rgba, markedImage(16, 8).rgba);

    EXPECT_EQ(r->createTextureFromFile((dir / "missing.png").string()), nullptr);

    // A valid header with a broken body: sized at load, one line when drawn.
    std::string broken = (dir / "broken.png").string();
    {
        std::ifstream in(good, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The signature and IHDR take 33 bytes, so 40 keep the whole header and cut the file just
        // inside the next chunk: the size can be read, the pixels cannot.
        bytes.resize(40);
        std::ofstream(broken, std::ios::binary) << bytes;
    }
    Texture* b = keep(r->createTextureFromFile(broken));
    ASSERT_NE(b, nullptr);
    // Empties the log of what came before, so only lines written by drawing are counted.
    Log::takeCaptured();
    draw(b, quad(0, 0, 10, 10));
    // The second draw must add no line, so the failed decode has to be remembered.
    draw(b, quad(0, 0, 10, 10));
    auto lines = Log::takeCaptured();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].text.find("broken.png"), std::string::npos);
}

TEST_F(SdlRenderTest, TextTexturesMatchTheirMeasureAndShowInk) {
    FileUtils::setAssetsDir(TEST_ASSETS_DIR);  // the text font is one of the package's assets
    TextStyle style;
    style.size = 20;
    Size one = r->measureText("Hello", style);
    EXPECT_GT(one.width, one.height);
    EXPECT_GT(one.height, 15.0f);
    EXPECT_LT(one.height, 40.0f);
    Size longer = r->measureText("Hello, world", style);
    EXPECT_GT(longer.width, one.width);
    Size two = r->measureText("Hello\nHello", style);
    // The width is that of the widest line, so two equal lines measure as wide as one.
    EXPECT_NEAR(two.width, one.width, 1.0f);
    EXPECT_GT(two.height, one.height * 1.7f);

    Texture* t = keep(r->createTextureFromText("Hello", style));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width(), int(one.width));
    EXPECT_EQ(t->height(), int(one.height));

    style.dimensions = Size(200, 100);
    Texture* boxed = keep(r->createTextureFromText("Hello there, this wraps in its box", style));
    EXPECT_EQ(boxed->width(), 200);
    EXPECT_EQ(boxed->height(), 100);
    // The width is fixed at 80 and the height left at zero, so the text decides the height.
    style.dimensions = Size(80, 0);
    Size fit = r->measureText("Hello there, this wraps in its box", style);
    EXPECT_EQ(fit.width, 80);
    EXPECT_GT(fit.height, one.height * 2.5f) << "a zero height fits the wrapped lines";

    r->beginFrame();
    draw(t, quad(100, 100, one.width, one.height));
    Image img = r->readSurface();
    // Counts bright pixels over the quad's own area. Glyph shapes depend on the font, so only a
    // minimum is asked for.
    int ink = 0;
    for (int y = 640 - int(2 * (100 + one.height)); y < 440; ++y)
        for (int x = 200; x < 200 + int(2 * one.width); ++x) ink += pixel(img, x, y).r > 128;
    EXPECT_GT(ink, 50) << "white letters on black";
}

TEST_F(SdlRenderTest, APictureOutlivingTheRendererThatMadeItIsEmptyForTheNext) {
    // Its renderer gone, a texture keeps its size and nothing else: the next
    // renderer draws nothing for it (tests/engine/test_texture_owner.cpp).
    Texture* t = keep(r->createTextureFromImage(markedImage(16, 8)));
    // Replaces and destroys the renderer that made t. The new surface has one pixel a point, so
    // the quad would cover columns 0 to 15 and rows 312 to 319.
    make(480, 320);
    EXPECT_EQ(t->madeBy(), nullptr);
    EXPECT_EQ(t->width(), 16);
    r->beginFrame();
    draw(t, quad(0, 0, 16, 8));
    Image img = r->readSurface();
    // Row 314 would be red and row 318 blue if the picture's content had survived; both have to
    // stay background.
    EXPECT_TRUE(near(pixel(img, 10, 314), {0, 0, 0, 255}, 20));
    EXPECT_TRUE(near(pixel(img, 10, 318), {0, 0, 0, 255}, 20));
}

// A grid effect draws its node's content through a target of the content's
// own size and puts it back with the mesh; while the mesh is flat the node
// must look as it does without the effect, whatever its size and place.
TEST_F(SdlRenderTest, AFlatGridShowsItsNodeAsWithoutTheEffect) {
    const struct {
        const char* name;
        Size content;
        Point at;
    } cases[] = {
        {"the window's size", Size(480, 320), Point(0, 0)},
        {"a smaller node, moved", Size(200, 100), Point(60, 40)},
        {"a tall one", Size(100, 240), Point(300, 30)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Node* holder = Node::create();
        // Holds the node through both pictures, until the release() below.
        holder->retain();
        holder->setContentSize(c.content);
        holder->setPosition(c.at);
        // Left half red, right half blue, a green strip along the top.
        const float w = c.content.width, h = c.content.height;
        LayerColor* left = LayerColor::create(Color4B{255, 0, 0, 255}, w / 2, h);
        LayerColor* right = LayerColor::create(Color4B{0, 0, 255, 255}, w / 2, h);
        LayerColor* top = LayerColor::create(Color4B{0, 255, 0, 255}, w, 10);
        right->setPosition(w / 2, 0);
        top->setPosition(0, h - 10);
        holder->addChild(left);
        holder->addChild(right);
        holder->addChild(top);
        // Draws the holder alone, straight onto a freshly cleared frame, so the two pictures can
        // differ only by the grid.
        auto picture = [&] {
            r->setClearColor(Color4B{0, 0, 0, 255});
            r->beginFrame();
            holder->visit(*r, AffineTransform::identity(), 1.0f);
            r->endFrame();
            return r->readSurface();
        };
        const Image plain = picture();
        GridAction* flat = effects::waves3D(1, GridSize{4, 4}, 1, 0);
        flat->retain();
        // The action is run by hand: startWithTarget() has to come before update(), and by the
        // check below the node must carry the grid that the next visit draws through.
        flat->startWithTarget(holder);
        flat->update(0.5f);
        ASSERT_NE(holder->getGrid(), nullptr);
        const Image gridded = picture();
        // Stopped while its target still exists, before the holder is released.
        flat->stop();
        flat->release();
        holder->release();

        ASSERT_EQ(gridded.width, plain.width);
        long off = 0;
        for (int y = 0; y < plain.height; ++y)
            for (int x = 0; x < plain.width; ++x)
                if (!near(pixel(gridded, x, y), pixel(plain, x, y), 40)) ++off;
        // Only the edges may differ by the mesh's sampling.
        EXPECT_LT(off, long(plain.width + plain.height) * 2) << off << " pixels differ";
    }
}
