// The renderer libgame.so chooses at nativeInit (engine/device/DeviceRenderer.cpp), and
// what a later nativeInit does with it. The choice is made once a process, so
// ctest runs each case in a process of its own.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <jni.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/device/DeviceRenderer.h"
#include "engine/device/EngineNatives.h"
#include "engine/director/Director.h"
#include "engine/director/HostGame.h"
#include "engine/host/EglOffscreen.h"
#include "engine/render/DrawTypes.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/RendererInterface.h"
#include "engine/render/Texture.h"
#include "engine/render/gles/GlesRenderer.h"
#include "engine/render/image/Image.h"

using namespace engine;

namespace {

std::unique_ptr<EglOffscreen> context(int w, int h) {
    std::string error;
    auto c = EglOffscreen::create(w, h, error);
    EXPECT_TRUE(c) << error;
    return c;
}

// One frame drawing a 2 x 2 picture over the window's corner; the GL errors
// it left behind.
std::vector<GLenum> drawFrame(Renderer& r, Texture* picture) {
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    Vertex v[4];
    const float xy[4][2] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i) v[i] = Vertex{xy[i][0], xy[i][1], uv[i][0], uv[i][1], Color4B{}};
    r.beginFrame();
    r.drawTriangles(picture, v, 4, indices, 6, BlendMode::Alpha);
    r.endFrame();
    std::vector<GLenum> errors;
    for (GLenum e = glGetError(); e != GL_NO_ERROR && errors.size() < 8; e = glGetError()) errors.push_back(e);
    return errors;
}

Image redPicture() {
    Image image;
    image.width = image.height = 2;
    for (int i = 0; i < 4; ++i) image.rgba.insert(image.rgba.end(), {255, 0, 0, 255});
    return image;
}

}  // namespace

TEST(DeviceRenderer, WithoutAContextTheNullRendererTakesTheSurfaceSize) {
    engine::device::surfaceCreated(1280, 800);
    auto* null = dynamic_cast<NullRenderer*>(rendererOrNull());
    ASSERT_NE(null, nullptr);
    EXPECT_EQ(null->surfacePixels(), Size(1280, 800));
    EXPECT_FALSE(Director::shared().isDrawingEnabled()) << "nothing to draw into";
    // A context that turns up later does not change the choice.
    auto gl = context(64, 64);
    engine::device::surfaceCreated(64, 64);
    EXPECT_EQ(rendererOrNull(), null);
}

TEST(DeviceRenderer, AContextGivesTheGlRendererWhichKeepsOrRemakesItsObjects) {
    auto first = context(320, 200);
    ASSERT_TRUE(first);
    engine::device::surfaceCreated(320, 200);
    auto* gles = dynamic_cast<GlesRenderer*>(rendererOrNull());
    ASSERT_NE(gles, nullptr);
    EXPECT_TRUE(Director::shared().isDrawingEnabled());
    EXPECT_EQ(gles->surfacePixels(), Size(320, 200));

    Texture* picture = gles->createTextureFromImage(redPicture());
    EXPECT_TRUE(drawFrame(*gles, picture).empty());
    EXPECT_GT(gles->frameStats().uploadedBytes, 0u) << "the first frame uploads the picture";
    EXPECT_TRUE(drawFrame(*gles, picture).empty());
    EXPECT_EQ(gles->frameStats().uploadedBytes, 0u) << "a steady frame uploads nothing";

    // The same context handed again: everything kept.
    engine::device::surfaceCreated(320, 200);
    EXPECT_EQ(rendererOrNull(), gles);
    EXPECT_TRUE(drawFrame(*gles, picture).empty());
    EXPECT_EQ(gles->frameStats().uploadedBytes, 0u);
    EXPECT_EQ(gles->frameStats().contextsLost, 0);

    // The surface dies with its context; a new one of another size comes.
    first.reset();
    auto second = context(200, 320);
    ASSERT_TRUE(second);
    engine::device::surfaceCreated(200, 320);
    EXPECT_EQ(rendererOrNull(), gles);
    EXPECT_EQ(gles->surfacePixels(), Size(200, 320));
    EXPECT_TRUE(drawFrame(*gles, picture).empty()) << "no dead name is used in the new context";
    EXPECT_EQ(gles->frameStats().contextsLost, 1);
    EXPECT_GT(gles->frameStats().uploadedBytes, 0u) << "the picture is made again from its source";
    Image read = gles->readSurface();
    ASSERT_EQ(read.width, 200);
    ASSERT_EQ(read.height, 320);
    // The picture covers the window's bottom-left corner: the surface's last row starts red.
    const size_t bottomLeft = size_t(read.height - 1) * size_t(read.width) * 4;
    EXPECT_EQ(read.rgba[bottomLeft], 255);
    EXPECT_EQ(read.rgba[bottomLeft + 1], 0);
    picture->release();
}

TEST(DeviceRenderer, AHostsRendererIsLeftAlone) {
    NullRenderer hosts(Size(640, 480));
    setRenderer(&hosts);
    auto gl = context(64, 64);
    engine::device::surfaceCreated(64, 64);
    EXPECT_EQ(rendererOrNull(), &hosts);
    EXPECT_EQ(hosts.surfacePixels(), Size(640, 480));
}

// A first size no surface can have (a side over the GL limit) starts the GL
// renderer all the same, on a stand-in size; the next good size is drawn at.
TEST(DeviceRenderer, AnImpossibleFirstSizeStillGivesTheGlRendererAndTheNextSizeReachesIt) {
    auto gl = context(1280, 800);
    ASSERT_TRUE(gl);
    engine::device::surfaceCreated(20000, 800);
    auto* gles = dynamic_cast<GlesRenderer*>(rendererOrNull());
    ASSERT_NE(gles, nullptr) << "the null renderer took an over-limit first size for good";
    EXPECT_TRUE(Director::shared().isDrawingEnabled());
    engine::device::surfaceCreated(1280, 800);
    EXPECT_EQ(rendererOrNull(), gles);
    EXPECT_EQ(gles->surfacePixels(), Size(1280, 800));
    Texture* picture = gles->createTextureFromImage(redPicture());
    EXPECT_TRUE(drawFrame(*gles, picture).empty());
    const Image read = gles->readSurface();
    ASSERT_EQ(read.width, 1280);
    ASSERT_EQ(read.height, 800);
    EXPECT_EQ(read.rgba[size_t(read.height - 1) * size_t(read.width) * 4], 255) << "the picture is drawn";
    picture->release();
}

extern "C" JNIEXPORT void JNICALL Java_org_lumo_engine_EngineRenderer_nativeInit(JNIEnv*, jclass, jint, jint);

// nativeInit chooses the renderer, then starts the game the library's
// JNI_OnLoad named, through the interface every host calls. Before that hook
// nothing starts (one line); a nativeInit from inside the game's start-up
// (Java calling back) is refused.
TEST(DeviceRenderer, NativeInitStartsTheGameTheLoadHookNamedOnTheChosenRenderer) {
    struct Game final : host::HostGame {
        void surfaceCreated(int w, int h) override {
            sizes.emplace_back(w, h);
            rendererThen = rendererOrNull();
            if (callBack) Java_org_lumo_engine_EngineRenderer_nativeInit(nullptr, nullptr, 100, 100);
        }
        void enterBackground() override {}
        void enterForeground() override {}
        std::vector<std::pair<int, int>> sizes;
        Renderer* rendererThen = nullptr;
        bool callBack = false;
    } game;
    Log::startCapture();
    Java_org_lumo_engine_EngineRenderer_nativeInit(nullptr, nullptr, 320, 200);
    const auto misuse = [](const std::vector<LogEntry>& lines, const std::string& words) {
        return std::count_if(lines.begin(), lines.end(), [&](const LogEntry& e) {
            return e.priority == LogPriority::Error && e.text.find(words) != std::string::npos;
        });
    };
    EXPECT_EQ(misuse(Log::takeCaptured(), "JNI_OnLoad"), 1);
    ASSERT_NE(rendererOrNull(), nullptr) << "the renderer is chosen all the same";

    engine::jni::onLoad(nullptr, game);
    game.callBack = true;
    Java_org_lumo_engine_EngineRenderer_nativeInit(nullptr, nullptr, 640, 480);
    const auto lines = Log::takeCaptured();
    EXPECT_EQ(misuse(lines, "JNI_OnLoad"), 0);
    EXPECT_EQ(game.sizes, (std::vector<std::pair<int, int>>{{640, 480}})) << "the call back is no second start";
    EXPECT_EQ(game.rendererThen, rendererOrNull()) << "the game starts on the device's renderer";
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const LogEntry& e) { return e.text.find("nativeInit inside another native") == 0; }),
              1);
}
