// Memory over many rounds of the game's main loop: level selection -> level
// (won by tapping every listed object) -> completed screen -> menu -> level
// selection. The live heap and the texture cache must level off; leaks at exit
// are LeakSanitizer's part in the ASan build.
#include <malloc.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Globals.h"
#include "LevelCompletedScene.h"
#include "LevelScene.h"
#include "LevelSelectionScene.h"
#include "LumoButtonImage.h"
#include "engine/render/Renderer.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "tests/support/GameHarness.h"

namespace {

using test::GameHarness;

engine::Point centreInWorld(engine::Node* node) {
    const engine::Size s = node->getContentSize();
    return node->convertToWorldSpace(engine::Point(s.width / 2, s.height / 2));
}

bool inWindow(engine::Point p) { return p.x > 0 && p.x < 480 && p.y > 0 && p.y < 320; }

size_t liveHeapBytes() {
    const struct mallinfo2 mi = mallinfo2();
    return mi.uordblks + mi.hblkhd;
}

// Drops what the harness collects (log lines, audio and Java calls), which
// would otherwise grow with every cycle and hide the game's own figures.
void forgetRecords(GameHarness& game) {
    game.clearLog();
    game.clearAudio();
    game.clearJava();
    game.messageBoxes();
}

class MemoryCycles : public ::testing::Test {
protected:
    // The level buttons a finger can reach without dragging the strip.
    std::vector<int> reachableLevels() {
        std::vector<int> out;
        auto* selection = game_.layerAs<LevelSelectionScene>();
        if (!selection) return out;
        for (int n = 1; n <= LevelSelectionScene::kLevelCount; ++n) {
            LumoButtonImage* b = selection->levelButton(n);
            if (b && inWindow(centreInWorld(b))) out.push_back(n);
        }
        return out;
    }

    // One round from the level selection back to it. Returns false (with a
    // test failure) when the game did not follow.
    bool cycle(int levelNumber) {
        auto* selection = game_.layerAs<LevelSelectionScene>();
        if (!selection) {
            ADD_FAILURE() << "not on the level selection but on " << game_.sceneName();
            return false;
        }
        const engine::Point p = centreInWorld(selection->levelButton(levelNumber));
        game_.tap(p.x, p.y);
        game_.frames(2);
        LevelScene* lvl = game_.layerAs<LevelScene>();
        if (!lvl || lvl->number() != levelNumber) {
            ADD_FAILURE() << "level button " << levelNumber << " led to " << game_.sceneName();
            return false;
        }
        // Tap every listed object at home, as a player who sees them all.
        for (int guard = 0; guard < 4000 && game_.layerAs<LevelScene>() == lvl; ++guard) {
            if (!lvl->isCompletionStarted()) {
                for (int i = 1; i <= levels::kObjectCount; ++i) {
                    if (lvl->panelPicture(i)->isVisible() && lvl->foundFlag(i) == 0 && lvl->isAtHome(i)) {
                        const engine::Point o = centreInWorld(lvl->objectPicture(i));
                        game_.tap(o.x, o.y);
                        break;
                    }
                }
            }
            game_.frames(5);
        }
        auto* completed = game_.layerAs<LevelCompletedScene>();
        if (!completed) {
            ADD_FAILURE() << "level " << levelNumber << " ended on " << game_.sceneName();
            return false;
        }
        const engine::Point m = centreInWorld(completed->menuButton());
        game_.tap(m.x, m.y);
        game_.wait(1.2);  // the fade
        if (!game_.sceneIs("LevelSelectionScene")) {
            ADD_FAILURE() << "menu led to " << game_.sceneName();
            return false;
        }
        forgetRecords(game_);
        return true;
    }

    GameHarness game_;
};

TEST_F(MemoryCycles, TwoHundredLevelRoundsLevelOffTheHeapAndTheTextureCache) {
    ASSERT_TRUE(game_.open("LevelSelectionScene"));
    game_.frames(2);
    const std::vector<int> levelsInReach = reachableLevels();
    ASSERT_GE(levelsInReach.size(), 2u) << "the strip shows fewer than two level buttons";

    [[maybe_unused]] size_t heapAt10 = 0;
    size_t texturesAt10 = 0, textureBytesAt10 = 0;
    const int scoreBefore = score_global;
    for (int c = 1; c <= 200; ++c) {
        ASSERT_TRUE(cycle(levelsInReach[c % levelsInReach.size()])) << "cycle " << c;
        if (getenv("HEAP_TRACE") && c % 10 == 0) std::printf("cycle %d heap %zu\n", c, liveHeapBytes());
        if (c == 10) {
            heapAt10 = liveHeapBytes();
            texturesAt10 = engine::TextureCache::shared().count();
            textureBytesAt10 = engine::TextureCache::shared().byteSize();
        }
    }
    EXPECT_EQ(score_global, scoreBefore + 200 * 15 * 10) << "every object found, none missed";

    EXPECT_LE(engine::TextureCache::shared().count(), texturesAt10);
    EXPECT_LE(engine::TextureCache::shared().byteSize(), textureBytesAt10);
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "live heap figures come from glibc malloc; under ASan LeakSanitizer checks at exit instead";
#else
    const size_t heapAt200 = liveHeapBytes();
    std::printf("live heap: cycle 10 %zu bytes, cycle 200 %zu bytes (%+.3f %%); textures %zu (%zu bytes)\n", heapAt10,
                heapAt200, 100.0 * (double(heapAt200) - double(heapAt10)) / double(heapAt10), texturesAt10,
                textureBytesAt10);
    RecordProperty("heap_cycle_10", std::to_string(heapAt10));
    RecordProperty("heap_cycle_200", std::to_string(heapAt200));
    EXPECT_LE(double(heapAt200), double(heapAt10) * 1.01) << "the live heap grew by more than 1 % over 190 rounds";
#endif
}

}  // namespace

namespace {

long residentKB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// A picture drawn far larger than the target (a scene stretched by a hostile
// banner report) at a few nearby sizes, as during a squeeze animation: none of
// those sizes may be kept as a scaled copy, each of which would be some
// 40 MB here. The picture's own texture (3 MB) may be made.
TEST(RendererMemory, PicturesDrawnFarLargerThanTheTargetAreNotKeptAtThatSize) {
    std::unique_ptr<engine::SdlRenderer> sdl = engine::SdlRenderer::createOffscreen(1280, 800);
    if (!sdl) GTEST_SKIP() << "no SDL software target";
    engine::Renderer* previous = engine::rendererOrNull();
    engine::setRenderer(sdl.get());  // the texture goes back to it
    engine::Image image;
    image.width = 1024;
    image.height = 768;
    image.rgba.assign(size_t(image.width) * image.height * 4, 0);
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        image.rgba[i] = uint8_t(i / 4 % 251);
        image.rgba[i + 1] = uint8_t(i / 4 / 1024 % 241);
        image.rgba[i + 3] = 255;
    }
    engine::Texture* picture = sdl->createTextureFromImage(image);
    ASSERT_NE(picture, nullptr);
    auto draw = [&](float scale) {
        // Window points: the 480 x 320 window, stretched by scale about its centre.
        const float w = 480 * scale, h = 320 * scale, x0 = 240 - w / 2, y0 = 160 - h / 2;
        engine::Vertex v[4];
        v[0].x = x0, v[0].y = y0, v[0].u = 0, v[0].v = 1;
        v[1].x = x0 + w, v[1].y = y0, v[1].u = 1, v[1].v = 1;
        v[2].x = x0 + w, v[2].y = y0 + h, v[2].u = 1, v[2].v = 0;
        v[3].x = x0, v[3].y = y0 + h, v[3].u = 0, v[3].v = 0;
        const int indices[6] = {0, 1, 2, 0, 2, 3};
        sdl->beginFrame();
        sdl->drawTriangles(picture, v, 4, indices, 6, engine::BlendMode::Alpha);
        sdl->endFrame();
    };
    draw(1.0f);  // the picture at window size: its own copies made
    const long before = residentKB();
    for (float scale : {3.0f, 3.1f, 3.2f, 3.3f}) draw(scale);
    const long grown = residentKB() - before;
    RecordProperty("resident_growth_kB", std::to_string(grown));
    EXPECT_LT(grown, 40 * 1024) << "resident memory grew by " << grown / 1024 << " MB";
    // Still drawn: the middle of the window shows the middle of the picture.
    const engine::Image shot = sdl->readSurface();
    ASSERT_EQ(shot.width, 1280);
    const size_t mid = (size_t(400) * 1280 + 640) * 4;
    EXPECT_EQ(shot.rgba[mid + 3], 255);
    EXPECT_NE(shot.rgba[mid] + shot.rgba[mid + 1], 0) << "nothing drawn at the centre";
    picture->release();
    engine::setRenderer(previous);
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
    std::unique_ptr<engine::SdlRenderer> sdl = engine::SdlRenderer::createOffscreen(1280, 800);
    if (!sdl) GTEST_SKIP() << "no SDL software target";
    engine::Renderer* previous = engine::rendererOrNull();
    engine::setRenderer(sdl.get());
    engine::Image image;
    image.width = image.height = 64;
    for (int i = 0; i < 64 * 64; ++i) image.rgba.insert(image.rgba.end(), {200, 120, 40, 255});
    engine::Texture* picture = sdl->createTextureFromImage(image);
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
        const int indices[6] = {0, 1, 2, 0, 2, 3};
        sdl->beginFrame();
        sdl->drawTriangles(picture, v, 4, indices, 6, engine::BlendMode::Alpha);
        sdl->endFrame();
        const engine::Image shot = sdl->readSurface();
        ASSERT_EQ(shot.width, 1280);
        // The window point (px, py) in surface pixels (origin top left).
        const size_t sx = size_t(c.px * 1280 / 480), sy = size_t((320 - c.py) * 800 / 320);
        const uint8_t* p = &shot.rgba[(sy * 1280 + sx) * 4];
        EXPECT_EQ(p[0], 200);
        EXPECT_EQ(p[1], 120);
        EXPECT_EQ(p[2], 40);
    }
    picture->release();
    engine::setRenderer(previous);
}

TEST(RendererExtremes, QuadsFarBeyondTheTargetAreCutToItAndDrawnRight) {
    std::unique_ptr<engine::SdlRenderer> sdl = engine::SdlRenderer::createOffscreen(320, 200);
    if (!sdl) GTEST_SKIP() << "no SDL software target";
    engine::Renderer* previous = engine::rendererOrNull();
    engine::setRenderer(sdl.get());
    // Left half one colour, right half another.
    engine::Image image;
    image.width = image.height = 16;
    for (int i = 0; i < 16 * 16; ++i) {
        if (i % 16 < 8) image.rgba.insert(image.rgba.end(), {200, 120, 40, 255});
        else image.rgba.insert(image.rgba.end(), {30, 60, 90, 255});
    }
    engine::Texture* picture = sdl->createTextureFromImage(image);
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
        const int indices[6] = {0, 1, 2, 0, 2, 3};
        sdl->beginFrame();  // clears to opaque black
        if (c.solid) sdl->drawSolidQuad(corners, engine::Color4B{200, 120, 40, 255});
        else sdl->drawTriangles(picture, v, 4, indices, 6, engine::BlendMode::Alpha);
        sdl->endFrame();
        const engine::Image shot = sdl->readSurface();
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
    picture->release();
    engine::setRenderer(previous);
}

}  // namespace
