// The SDL software renderer under scenes stretched far beyond the window (a
// hostile or broken banner report) and placed at no finite point: it keeps no
// copies at such sizes, draws what the window shows, and never lets SDL read
// outside a picture.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Format.h"
#include "engine/base/Geometry.h"
#include "engine/render/DrawTypes.h"
#include "engine/render/Texture.h"
#include "engine/render/image/Image.h"
#include "engine/render/sdl/SdlRenderer.h"

namespace {

long residentKB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// An SDL software target and the pictures made on it.
struct SoftwareTarget {
    explicit SoftwareTarget(int w, int h) : sdl(engine::SdlRenderer::createOffscreen(w, h)) {}
    ~SoftwareTarget() {
        for (engine::Texture* t : pictures) t->release();
    }
    engine::Texture* picture(const engine::Image& image) {
        engine::Texture* t = sdl->createTextureFromImage(image);
        if (t) pictures.push_back(t);
        return t;
    }
    // One frame with one textured quad (corners in window points).
    void drawQuad(engine::Texture* picture, const engine::Vertex v[4]) {
        const int indices[6] = {0, 1, 2, 0, 2, 3};
        sdl->beginFrame();  // clears to opaque black
        sdl->drawTriangles(picture, v, 4, indices, 6, engine::BlendMode::Alpha);
        sdl->endFrame();
    }
    std::unique_ptr<engine::SdlRenderer> sdl;
    std::vector<engine::Texture*> pictures;
};

// A picture drawn far larger than the target (a scene stretched by a hostile
// banner report) at a few nearby sizes, as during a squeeze animation: none of
// those sizes may be kept as a scaled copy, each of which would be some
// 40 MB here. The picture's own texture (3 MB) may be made.
TEST(RendererMemory, PicturesDrawnFarLargerThanTheTargetAreNotKeptAtThatSize) {
    SoftwareTarget target(1280, 800);
    if (!target.sdl) GTEST_SKIP() << "no SDL software target";
    engine::Image image;
    image.width = 1024;
    image.height = 768;
    image.rgba.assign(size_t(image.width) * image.height * 4, 0);
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        image.rgba[i] = uint8_t(i / 4 % 251);
        image.rgba[i + 1] = uint8_t(i / 4 / 1024 % 241);
        image.rgba[i + 3] = 255;
    }
    engine::Texture* picture = target.picture(image);
    ASSERT_NE(picture, nullptr);
    auto draw = [&](float scale) {
        // Window points: the 480 x 320 window, stretched by scale about its centre.
        const float w = 480 * scale, h = 320 * scale, x0 = 240 - w / 2, y0 = 160 - h / 2;
        engine::Vertex v[4];
        v[0].x = x0, v[0].y = y0, v[0].u = 0, v[0].v = 1;
        v[1].x = x0 + w, v[1].y = y0, v[1].u = 1, v[1].v = 1;
        v[2].x = x0 + w, v[2].y = y0 + h, v[2].u = 1, v[2].v = 0;
        v[3].x = x0, v[3].y = y0 + h, v[3].u = 0, v[3].v = 0;
        target.drawQuad(picture, v);
    };
    draw(1.0f);  // the picture at window size: its own copies made
    const long before = residentKB();
    for (float scale : {3.0f, 3.1f, 3.2f, 3.3f}) draw(scale);
    const long grown = residentKB() - before;
    RecordProperty("resident_growth_kB", std::to_string(grown));
    EXPECT_LT(grown, 40 * 1024) << "resident memory grew by " << grown / 1024 << " MB";
    // Still drawn: the middle of the window shows the middle of the picture.
    const engine::Image shot = target.sdl->readSurface();
    ASSERT_EQ(shot.width, 1280);
    const size_t mid = (size_t(400) * 1280 + 640) * 4;
    EXPECT_EQ(shot.rgba[mid + 3], 255);
    EXPECT_NE(shot.rgba[mid] + shot.rgba[mid + 1], 0) << "nothing drawn at the centre";
}

}  // namespace

namespace {

// Pictures and solid quads of a scene stretched without bound (or placed at no
// finite point) are drawn cut to the target: a huge quad shows the window the
// part of the picture it covers, rotated or not, and a NaN one draws nothing.
// SDL's own triangle drawing read outside the picture at such sizes.
// Two quads from a random search that made SDL's software triangle drawing
// read outside the picture: a 64 x 64 picture enlarged about 500 times and
// about 85 million times, turned, with a point of it on the window. Both are
// drawn, and that point shows the picture.
TEST(RendererExtremes, EnlargedTurnedPicturesThatCrashedSdlAreDrawn) {
    SoftwareTarget target(1280, 800);
    if (!target.sdl) GTEST_SKIP() << "no SDL software target";
    engine::Image image;
    image.width = image.height = 64;
    for (int i = 0; i < 64 * 64; ++i) image.rgba.insert(image.rgba.end(), {200, 120, 40, 255});
    engine::Texture* picture = target.picture(image);
    ASSERT_NE(picture, nullptr);
    struct Case {
        float scale, angle, ax, ay;  // (ax, ay): the point of the quad put at (px, py)
        float px, py;
    } cases[] = {
        {496.228088f, 4.56737471f, -2574.58838f, -139.645172f, 299.720850f, 120.574264f},
        {85248448.0f, 1.70124257f, -860347712.0f, 815563456.0f, 279.107834f, 231.987274f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::format("scale %g angle %g", c.scale, c.angle));
        const float w = 64 * 0.4f * c.scale, co = std::cos(c.angle), si = std::sin(c.angle);
        const float cx[4] = {-w / 2, w / 2, w / 2, -w / 2}, cy[4] = {-w / 2, -w / 2, w / 2, w / 2};
        const float us[4] = {0, 1, 1, 0}, vs[4] = {1, 1, 0, 0};
        engine::Vertex v[4];
        for (int i = 0; i < 4; ++i) {
            const float x = cx[i] - c.ax, y = cy[i] - c.ay;
            v[i].x = c.px + x * co - y * si;
            v[i].y = c.py + x * si + y * co;
            v[i].u = us[i];
            v[i].v = vs[i];
        }
        target.drawQuad(picture, v);
        const engine::Image shot = target.sdl->readSurface();
        ASSERT_EQ(shot.width, 1280);
        // The window point (px, py) in surface pixels (origin top left).
        const size_t sx = size_t(c.px * 1280 / 480), sy = size_t((320 - c.py) * 800 / 320);
        const uint8_t* p = &shot.rgba[(sy * 1280 + sx) * 4];
        EXPECT_EQ(p[0], 200);
        EXPECT_EQ(p[1], 120);
        EXPECT_EQ(p[2], 40);
    }
}

TEST(RendererExtremes, QuadsFarBeyondTheTargetAreCutToItAndDrawnRight) {
    SoftwareTarget target(320, 200);
    if (!target.sdl) GTEST_SKIP() << "no SDL software target";
    // Left half one colour, right half another.
    engine::Image image;
    image.width = image.height = 16;
    for (int i = 0; i < 16 * 16; ++i) {
        if (i % 16 < 8) image.rgba.insert(image.rgba.end(), {200, 120, 40, 255});
        else image.rgba.insert(image.rgba.end(), {30, 60, 90, 255});
    }
    engine::Texture* picture = target.picture(image);
    ASSERT_NE(picture, nullptr);

    struct Case {
        float scale, angle;  // of a 48 x 48 point quad, turned about its centre
        bool solid;          // drawSolidQuad in the left half's colour instead
        bool covers;         // finite: the window lies inside the quad's left half
    } cases[] = {
        {500, 0.3f, false, true},  {1e5f, 0, false, true},   {1e5f, 0.3f, false, true}, {1e7f, 0.3f, false, true},
        {1e8f, 2.0f, false, true}, {1e30f, 0, false, true},   {1e30f, 0.3f, false, true}, {1e7f, 0, true, true},
        {1e7f, 0.3f, true, true},  {NAN, 0, false, false},    {NAN, 0.3f, true, false},   {INFINITY, 0.3f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::format("scale %g angle %g %s", c.scale, c.angle, c.solid ? "solid" : "picture"));
        const float half = 24 * c.scale, co = std::cos(c.angle), si = std::sin(c.angle);
        // The quad's centre sits half a half-width along its own x axis from the
        // window's centre, so the window looks at the middle of the left half.
        const float centreX = 240 + half / 2 * co, centreY = 160 + half / 2 * si;
        const float cx[4] = {-half, half, half, -half}, cy[4] = {-half, -half, half, half};
        const float us[4] = {0, 1, 1, 0}, vs[4] = {1, 1, 0, 0};
        engine::Vertex v[4];
        engine::Point corners[4];
        for (int i = 0; i < 4; ++i) {
            v[i].x = centreX + cx[i] * co - cy[i] * si;
            v[i].y = centreY + cx[i] * si + cy[i] * co;
            v[i].u = us[i];
            v[i].v = vs[i];
            corners[i] = engine::Point(v[i].x, v[i].y);
        }
        if (c.solid) {
            target.sdl->beginFrame();
            target.sdl->drawSolidQuad(corners, engine::Color4B{200, 120, 40, 255});
            target.sdl->endFrame();
        } else {
            target.drawQuad(picture, v);
        }
        const engine::Image shot = target.sdl->readSurface();
        ASSERT_EQ(shot.width, 320);
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{319, 0}, std::pair{160, 100}, std::pair{0, 199}, std::pair{319, 199}}) {
            const uint8_t* p = &shot.rgba[(size_t(y) * 320 + size_t(x)) * 4];
            if (c.covers) {
                EXPECT_EQ(p[0], 200) << "pixel " << x << "," << y;
                EXPECT_EQ(p[1], 120) << "pixel " << x << "," << y;
                EXPECT_EQ(p[2], 40) << "pixel " << x << "," << y;
            } else {
                EXPECT_EQ(p[0] + p[1] + p[2], 0) << "pixel " << x << "," << y << " drawn from no finite place";
            }
        }
    }
}

}  // namespace

namespace {

// A picture whose left half is one colour and right half another.
engine::Image halvesPicture(int w, int h) {
    engine::Image image;
    image.width = w;
    image.height = h;
    image.rgba.resize(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &image.rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
            const bool left = x < w / 2 || w == 1;
            p[0] = left ? 200 : 30, p[1] = left ? 120 : 60, p[2] = left ? 40 : 90, p[3] = 255;
        }
    return image;
}

// Pictures drawn large through SDL's software triangle filler: a scene
// stretched by a tall banner report, a turned full-window picture, a picture
// as wide as the engine allows, a large target. Each read outside the picture
// before (stray memory in the picture, or a crash). Every pixel drawn must be
// one of the picture's two colours, and points of the window show the half of
// the picture under them.
TEST(RendererExtremes, LargePicturesDrawnThroughTheTriangleFillerShowOnlyTheirPixels) {
    struct Case {
        const char* name;
        int targetW, targetH, pictureW, pictureH;
        float x0, y0, w, h, angle;  // the quad in window points, turned about its centre
        float leftX, rightX;        // window x of a point over each half (at y 160)
    } cases[] = {
        {"squeezed by ScaleMyView 1500", 1280, 800, 1024, 768, 0, 0, 480, 320 * 15.01f, 0, 120, 360},
        {"turned over the window", 1280, 800, 1024, 768, -120, -80, 720, 480, 0.2f, 180, 300},
        {"16384 x 1, turned", 1280, 800, 16384, 1, -120, -80, 720, 480, 0.1f, 180, 300},
        {"on a 2048 x 2048 target", 2048, 2048, 512, 512, -120, -80, 720, 480, 0.3f, 200, 280},
        {"quarter-turned", 1280, 800, 1024, 768, 80, -80, 320, 480, 1.5707964f, 240, 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoftwareTarget target(c.targetW, c.targetH);
        if (!target.sdl) GTEST_SKIP() << "no SDL software target";
        engine::Texture* picture = target.picture(halvesPicture(c.pictureW, c.pictureH));
        ASSERT_NE(picture, nullptr);
        const float cx = c.x0 + c.w / 2, cy = c.y0 + c.h / 2, co = std::cos(c.angle), si = std::sin(c.angle);
        const float qx[4] = {c.x0, c.x0 + c.w, c.x0 + c.w, c.x0}, qy[4] = {c.y0, c.y0, c.y0 + c.h, c.y0 + c.h};
        const float us[4] = {0, 1, 1, 0}, vs[4] = {1, 1, 0, 0};
        engine::Vertex v[4];
        for (int i = 0; i < 4; ++i) {
            v[i].x = cx + (qx[i] - cx) * co - (qy[i] - cy) * si;
            v[i].y = cy + (qx[i] - cx) * si + (qy[i] - cy) * co;
            v[i].u = us[i];
            v[i].v = vs[i];
        }
        target.drawQuad(picture, v);
        const engine::Image shot = target.sdl->readSurface();
        ASSERT_EQ(shot.width, c.targetW);
        size_t stray = 0, drawn = 0;
        for (size_t i = 0; i < shot.rgba.size(); i += 4) {
            const uint8_t* p = &shot.rgba[i];
            const bool black = p[0] == 0 && p[1] == 0 && p[2] == 0;
            const bool left = p[0] == 200 && p[1] == 120 && p[2] == 40;
            const bool right = p[0] == 30 && p[1] == 60 && p[2] == 90;
            stray += !(black || left || right);
            drawn += left || right;
        }
        EXPECT_EQ(stray, 0u) << "pixels of no colour of the picture";
        EXPECT_GT(drawn, shot.rgba.size() / 4 / 2) << "the picture covers most of the target";
        auto at = [&](float x, float y) {
            const size_t sx = size_t(x * float(c.targetW) / 480), sy = size_t((320 - y) * float(c.targetH) / 320);
            return &shot.rgba[(sy * size_t(c.targetW) + sx) * 4];
        };
        if (c.angle < 1) {  // the quarter turn puts both halves above and below the centre
            EXPECT_EQ(at(c.leftX, 160)[0], 200) << "left half at x " << c.leftX;
            EXPECT_EQ(at(c.rightX, 160)[0], 30) << "right half at x " << c.rightX;
        } else {
            EXPECT_EQ(at(240, 240)[0], 30) << "the quarter turn puts the right half above";
            EXPECT_EQ(at(240, 80)[0], 200) << "and the left half below";
        }
    }
}

}  // namespace
