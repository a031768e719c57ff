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

#include "engine/base/Base.h"
#include "engine/render/Renderer.h"
#include "engine/render/sdl/SdlRenderer.h"

namespace {

long residentKB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// An SDL software target that is the engine's renderer for the test (the
// pictures go back to it when released), and the pictures made on it.
struct SoftwareTarget {
    SoftwareTarget(int w, int h) : sdl(engine::SdlRenderer::createOffscreen(w, h)), previous(engine::rendererOrNull()) {
        if (sdl) engine::setRenderer(sdl.get());
    }
    ~SoftwareTarget() {
        for (engine::Texture* t : pictures) t->release();
        if (sdl) engine::setRenderer(previous);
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
    engine::Renderer* previous;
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
