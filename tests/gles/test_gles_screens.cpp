// The game's screens and states drawn by the software renderer and by the GL
// renderer must make the same picture. Each state is reached twice from a
// fresh start with the same random seed, once on each renderer, drawing only
// the frames that are compared.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GlesGameRun.h"
#include "GlesSupport.h"
#include "LevelScene.h"
#include "ScreenRegistry.h"
#include "engine/base/Geometry.h"
#include "engine/base/Random.h"
#include "engine/director/Director.h"
#include "engine/director/Transitions.h"
#include "engine/render/RendererInterface.h"
#include "engine/render/image/Image.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Particles.h"
#include "tests/support/GameHarness.h"

using namespace engine;
using test::GameHarness;

namespace {

constexpr int kW = 1280, kH = 800;  // the hosts' default surface

// Window points of design points (1024 x 768 on the 480 x 320 window).
Point design(float x, float y) { return Point(x * 480 / 1024.0f, y * 320 / 768.0f); }

// The game on a renderer, launched at the hosts' default surface.
struct GameRun : gltest::GameRun {
    explicit GameRun(Renderer& r) : gltest::GameRun(r, kW, kH) {}
};

using Pictures = std::map<std::string, Image>;
// Reaches states of the game and records each picture under its name.
using Tour = std::function<void(GameRun&, Renderer&, Pictures&)>;

// The tour on both renderers: software pictures, then GL ones.
std::pair<Pictures, Pictures> onBoth(const Tour& tour) {
    std::pair<Pictures, Pictures> out;
    {
        auto sdl = SdlRenderer::createOffscreen(kW, kH);
        EXPECT_NE(sdl, nullptr);
        if (!sdl) return out;
        Renderer* previous = rendererOrNull();
        {
            GameRun run(*sdl);
            tour(run, *sdl, out.first);
        }
        setRenderer(previous);
    }
    gltest::GlTarget target(kW, kH);
    EXPECT_NE(target.gl, nullptr) << target.error;
    if (!target.gl) return out;
    {
        GameRun run(*target.gl);
        tour(run, *target.gl, out.second);
    }
    EXPECT_EQ(gltest::pendingGlErrors(), 0);
    EXPECT_EQ(target.gl->frameStats().glErrors, 0);
    return out;
}

// Pictures whose name starts with one of these are drawn by the software
// renderer through SDL's triangles, whose texels stray by one (see
// samePictureWithinAPixel), with the pixels a texel may stray by there; all
// others are held to the plain measure.
using Meshes = std::vector<std::pair<std::string, int>>;
int strayPixels(const std::string& name, const Meshes& meshes) {
    for (const auto& [prefix, radius] : meshes)
        if (name.rfind(prefix, 0) == 0) return radius;
    return 0;
}

void expectSame(const std::pair<Pictures, Pictures>& both, size_t expectedCount, const Meshes& meshes = {}) {
    EXPECT_EQ(both.first.size(), expectedCount);
    EXPECT_EQ(both.second.size(), expectedCount);
    const char* keep = std::getenv("GLES_TEST_PICTURES");  // a directory to look at the pictures in
    for (const auto& [name, software] : both.first) {
        auto it = both.second.find(name);
        ASSERT_NE(it, both.second.end()) << name;
        const gltest::Difference d = gltest::compare(software, it->second);
        if (const int radius = strayPixels(name, meshes)) {
            EXPECT_TRUE(gltest::samePictureWithinAPixel(software, it->second, radius)) << name;
        } else {
            EXPECT_TRUE(gltest::samePicture(software, it->second)) << name;
        }
        if (keep) {
            std::string base = std::string(keep) + "/" + name;
            for (size_t i = std::strlen(keep) + 1; i < base.size(); ++i) if (base[i] == ' ' || base[i] == '/') base[i] = '_';
            image::writePng(software, base + "-software.png");
            image::writePng(it->second, base + "-gl.png");
            std::printf("%-40s mean %.3f far %.3f %%\n", name.c_str(), d.meanPerChannel, d.farOff * 100);
        }
    }
}

LevelScene* level(GameRun& run) { return run.game->layerAs<LevelScene>(); }

void tapNode(GameRun& run, Node* node) {
    const Rect box = node->boundingBox();
    run.game->tap(box.minX() + box.size.width / 2, box.minY() + box.size.height / 2);
}

}  // namespace

TEST(GlesScreens, FlowScreensMatchTheSoftwareRenderer) {
    auto both = onBoth([](GameRun& run, Renderer& r, Pictures& out) {
        GameHarness& game = *run.game;
        game.wait(0.5);
        out["splash"] = run.picture(r);

        ASSERT_TRUE(game.open("MainScreenScene"));
        game.wait(1.0);
        const Point settings = design(90, 670);
        game.tap(settings.x, settings.y);
        game.wait(1.05);
        out["main screen, panel open"] = run.picture(r);

        ASSERT_TRUE(game.open("LevelSelectionScene"));
        game.wait(1.0);
        game.touchDown(0, 400, 160);
        for (int i = 1; i <= 6; ++i) game.touchMove(0, 400 - 25.0f * i, 160);
        out["level selection, mid-drag"] = run.picture(r);
        game.touchUp(0, 250, 160);

        ASSERT_TRUE(game.open("LevelCompletedScene"));
        game.wait(1.5);
        out["level completed"] = run.picture(r);
        ASSERT_TRUE(game.open("LevelFailedScene"));
        game.wait(1.5);
        out["level failed"] = run.picture(r);

        ASSERT_TRUE(game.open("WidgetGalleryScene"));
        game.wait(1.0);
        out["widget gallery"] = run.picture(r);
    });
    expectSame(both, 6);
}

TEST(GlesScreens, LevelDuringAFindAndPausedMatchesTheSoftwareRenderer) {
    auto both = onBoth([](GameRun& run, Renderer& r, Pictures& out) {
        GameHarness& game = *run.game;
        ASSERT_TRUE(game.open("Level1Scene"));
        game.wait(1.0);
        LevelScene* lv = level(run);
        ASSERT_NE(lv, nullptr);
        tapNode(run, lv->hintButton());  // sparkles mark a listed object
        game.wait(0.3);
        int listed = 0;
        for (int i = 1; i <= 15 && !listed; ++i)
            if (lv->panelPicture(i)->isVisible()) listed = i;
        ASSERT_NE(listed, 0);
        game.tap(float(lv->homeX(listed)), float(lv->homeY(listed)));
        game.wait(0.25);  // the object in flight, "+10" on its way
        out["level 1, a find in flight with a hint"] = run.picture(r);

        game.wait(2.0);
        tapNode(run, lv->pauseButton());
        game.wait(1.0);
        out["level 1, paused"] = run.picture(r);
    });
    expectSame(both, 2);
}

// Every transition kind from the main screen to a level at a quarter, half
// and three quarters of its second.
TEST(GlesScreens, EveryTransitionAtThreePointsMatchesTheSoftwareRenderer) {
    auto both = onBoth([](GameRun& run, Renderer& r, Pictures& out) {
        GameHarness& game = *run.game;
        for (int k = 0; k < kTransitionKindCount; ++k) {
            ASSERT_TRUE(game.open("MainScreenScene"));
            game.wait(1.2);
            Director::shared().replaceScene(
                createTransition(TransitionKind(k), 1.0f, screens::find("Level2Scene")()));
            for (int quarter = 1; quarter <= 3; ++quarter) {
                game.frames(14);  // with the frame drawn: 15, 30 and 45 of 60
                out["transition " + std::to_string(k) + " at " + std::to_string(quarter) + "/4"] = run.picture(r);
            }
            game.wait(0.5);
        }
    });
    // Tiles, the page, wipes, splits: window pictures through meshes; the
    // flips enlarge their near edge up to twice.
    Meshes meshes;
    for (TransitionKind k : {TransitionKind::FadeTilesBottomLeft, TransitionKind::FadeTilesDown,
                             TransitionKind::FadeTilesTopRight, TransitionKind::FadeTilesUp, TransitionKind::PageTurn,
                             TransitionKind::Progress, TransitionKind::ProgressRadialCCW,
                             TransitionKind::ProgressRadialCW, TransitionKind::SplitCols, TransitionKind::SplitRows,
                             TransitionKind::TurnOffTiles})
        meshes.emplace_back("transition " + std::to_string(int(k)) + " ", 1);
    for (TransitionKind k : {TransitionKind::FlipAngular, TransitionKind::FlipX, TransitionKind::FlipY,
                             TransitionKind::ZoomFlipAngular, TransitionKind::ZoomFlipX, TransitionKind::ZoomFlipY})
        meshes.emplace_back("transition " + std::to_string(int(k)) + " ", 2);
    expectSame(both, size_t(kTransitionKindCount) * 3, meshes);
}

// A particle system of 300 live additive stars over a level picture.
TEST(GlesScreens, ThreeHundredParticlesMatchTheSoftwareRenderer) {
    char dir[] = "/tmp/gles-particles-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string file = std::string(dir) + "/stars300.plist";
    std::ofstream(file) << "<plist version=\"1.0\"><dict>"
                           "<key>maxParticles</key><integer>300</integer>"
                           "<key>emissionRate</key><real>300</real>"
                           "<key>particleLifespan</key><real>1</real>"
                           "<key>duration</key><real>-1</real>"
                           "<key>angle</key><real>90</real><key>angleVariance</key><real>180</real>"
                           "<key>speed</key><real>120</real><key>speedVariance</key><real>40</real>"
                           "<key>gravityy</key><real>-60</real>"
                           "<key>startParticleSize</key><real>24</real><key>finishParticleSize</key><real>6</real>"
                           "<key>rotationEnd</key><real>360</real>"
                           "<key>startColorRed</key><real>1</real><key>startColorGreen</key><real>0.8</real>"
                           "<key>startColorBlue</key><real>0.2</real><key>finishColorAlpha</key><real>0</real>"
                           "<key>blendFuncSource</key><integer>770</integer>"
                           "<key>blendFuncDestination</key><integer>1</integer>"
                           "<key>textureFileName</key><string>particle_star.png</string></dict></plist>";
    auto both = onBoth([&](GameRun& run, Renderer& r, Pictures& out) {
        GameHarness& game = *run.game;
        ASSERT_TRUE(game.open("MainScreenScene"));
        game.wait(1.2);
        Random::seed(42);
        ParticleSystem* ps = ParticleSystem::create(file);
        ASSERT_NE(ps, nullptr);
        ps->setPosition(240, 160);
        game.scene()->addChild(ps, 1000);
        game.wait(2.0);  // the steady 300
        EXPECT_GE(ps->particleCount(), 280u);
        out["300 particles"] = run.picture(r);
    });
    expectSame(both, 1, {{"300 particles", 1}});  // turned quads: SDL's triangles
    std::remove(file.c_str());
    rmdir(dir);
}

namespace {

// The bytes of a file.
std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

}  // namespace

// The share button's picture (the main screen without its buttons, through a
// render target) is an 8-bit RGBA PNG, the same picture on either renderer.
TEST(GlesScreens, TheSharePictureThroughGlIsTheSoftwareOne) {
    std::vector<uint8_t> files[2];
    int which = 0;
    auto both = onBoth([&](GameRun& run, Renderer& r, Pictures& out) {
        GameHarness& game = *run.game;
        ASSERT_TRUE(game.open("MainScreenScene"));
        game.wait(1.0);
        const Point settings = design(90, 670);
        game.tap(settings.x, settings.y);
        game.wait(1.05);
        Director::shared().setDrawingEnabled(true);
        game.tap(settings.x + 102, settings.y);  // share
        Director::shared().setDrawingEnabled(false);
        const std::string path = game.writableDir() + "/Image_Save.png";
        files[which] = fileBytes(path);
        Image decoded;
        EXPECT_TRUE(readImageFile(path, decoded)) << path;
        out["share picture"] = decoded;
        ++which;
    });
    ASSERT_EQ(which, 2);
    for (const std::vector<uint8_t>& png : files) {
        ASSERT_GE(png.size(), size_t(33));
        EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
        EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
        const uint32_t w = uint32_t(png[16]) << 24 | uint32_t(png[17]) << 16 | uint32_t(png[18]) << 8 | png[19];
        const uint32_t h = uint32_t(png[20]) << 24 | uint32_t(png[21]) << 16 | uint32_t(png[22]) << 8 | png[23];
        EXPECT_EQ(w, uint32_t(kW));
        EXPECT_EQ(h, uint32_t(kH));
        EXPECT_EQ(png[24], 8) << "bits per channel";
        EXPECT_EQ(png[25], 6) << "colour type RGBA";
    }
    expectSame(both, 1);
}

// A level drawn, the context destroyed and a new one made, the renderer
// initialisation again (nativeInit): the next frame is the same picture, with
// no GL error, and everything was made again in the new context.
TEST(GlesScreens, ALevelAfterAContextLossLooksAsBefore) {
    gltest::GlTarget target(kW, kH);
    ASSERT_NE(target.gl, nullptr) << target.error;
    GameRun run(*target.gl);
    GameHarness& game = *run.game;
    ASSERT_TRUE(game.open("Level4Scene"));
    game.wait(1.0);
    // Paused, so that nothing moves between the two pictures.
    LevelScene* lv = level(run);
    ASSERT_NE(lv, nullptr);
    tapNode(run, lv->pauseButton());
    game.wait(1.0);
    const Image before = run.picture(*target.gl);

    ASSERT_TRUE(target.loseContext()) << target.error;
    target.gl->surfaceCreated(kW, kH);
    game.rendererInit(kW, kH);
    const Image after = run.picture(*target.gl);
    EXPECT_EQ(target.gl->frameStats().contextsLost, 1);
    EXPECT_GT(target.gl->frameStats().uploadedBytes, 0u) << "the pictures were sent to the new context";
    EXPECT_TRUE(gltest::samePicture(before, after));
    EXPECT_EQ(gltest::compare(before, after).meanPerChannel, 0.0);
    EXPECT_EQ(gltest::pendingGlErrors(), 0);
    EXPECT_EQ(target.gl->frameStats().glErrors, 0);
}
