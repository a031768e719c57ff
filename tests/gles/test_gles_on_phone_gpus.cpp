// What a phone's GPU and surface do that Mesa does not, through the shims of
// tests/gles/shims (each suite runs in its own ctest with its shim preloaded;
// the plain gles_tests leave them out): a new context at the old one's
// address, a small texture limit and formats a framebuffer refuses, an
// RGB565 surface.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "GlesGameRun.h"
#include "GlesSupport.h"
#include "bench/BenchPictures.h"
#include "engine/base/GLView.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/Transitions.h"
#include "engine/render/DrawTypes.h"
#include "engine/render/RendererInterface.h"
#include "engine/render/Texture.h"
#include "engine/render/image/Image.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "ScreenRegistry.h"

using namespace engine;
using gltest::GlTarget;

namespace {

// Smooth colours with transparent and opaque parts.
Image smooth(int w, int h) {
    return bench::paintImage(w, h, [&](int x, int y, uint8_t* p) {
        p[0] = uint8_t(255 * x / std::max(1, w - 1));
        p[1] = uint8_t(255 * y / std::max(1, h - 1));
        p[2] = uint8_t(128 + 100 * std::sin(x * 0.05) * std::cos(y * 0.05));
        p[3] = x < w / 4 ? 0 : x < w / 2 ? uint8_t(255 * (x - w / 4) / std::max(1, w / 4)) : 255;
    });
}

void drawQuad(Renderer& r, Texture* t, float x, float y, float w, float h) {
    const Vertex v[4] = {Vertex{x, y, 0, 1, {}}, Vertex{x + w, y, 1, 1, {}}, Vertex{x + w, y + h, 1, 0, {}},
                         Vertex{x, y + h, 0, 0, {}}};
    static const int idx[6] = {0, 1, 2, 0, 2, 3};
    r.drawTriangles(t, v, 4, idx, 6, BlendMode::Alpha);
}

// The textures of a frame: a picture, a text, a file and a render target
// drawn into, drawn with textures only (nothing untextured), as level play,
// the pause overlay and the completed screen draw.
struct TexturedFrame {
    explicit TexturedFrame(GlesRenderer& gl) : gl(gl) {
        picture = gl.createTextureFromImage(smooth(120, 80));
        file = gl.createTextureFromFile(std::string(TEST_ASSETS_DIR) + "/PauseScreen_bg.png");
        TextStyle style;
        style.size = 24;
        text = gl.createTextureFromText("+10", style);
        target = gl.createRenderTarget(480, 320);
    }
    ~TexturedFrame() {
        for (Texture* t : {picture, file, text, target})
            if (t) t->release();
    }
    Image draw() {
        gl.beginFrame();
        gl.pushTarget(target, true, Color4B{0, 0, 0, 0});
        drawQuad(gl, picture, 10, 10, 100, 100);
        gl.popTarget();
        drawQuad(gl, file, 0, 0, 480, 320);
        drawQuad(gl, target, 240, 0, 240, 160);
        drawQuad(gl, picture, 20, 200, 120, 80);
        drawQuad(gl, text, 300, 250, float(text->width()), float(text->height()));
        gl.endFrame();
        return gl.readSurface();
    }
    GlesRenderer& gl;
    Texture *picture = nullptr, *file = nullptr, *text = nullptr, *target = nullptr;
};

// Texture names of the current context that something else made and filled.
std::vector<GLuint> foreignTextures(int n) {
    std::vector<GLuint> names(size_t(n), 0);
    glGenTextures(n, names.data());
    for (GLuint name : names) {
        glBindTexture(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    }
    return names;
}

}  // namespace

// ------------------------------------------------------------ same address

class SameAddressContext : public ::testing::Test {
protected:
    void SetUp() override {
        target = std::make_unique<GlTarget>(960, 640);
        ASSERT_NE(target->gl, nullptr) << target->error;
        void* first = target->egl->context();
        ASSERT_TRUE(target->loseContext());
        ASSERT_EQ(target->egl->context(), first) << "run with the same-address shim preloaded";
        target->gl->surfaceCreated(960, 640);
    }
    std::unique_ptr<GlTarget> target;
};

// Three losses in a row, each a new context at the same address told at the
// renderer initialisation: the same picture each time, every texture made
// anew, no GL error, and no name of the new context deleted.
TEST_F(SameAddressContext, EachLossIsToldAndEverythingIsMadeAnew) {
    GlesRenderer& gl = *target->gl;
    const int lostBefore = gl.frameStats().contextsLost;
    std::vector<GLuint> foreign;
    {
        TexturedFrame frame(gl);
        const Image before = frame.draw();
        for (int loss = 1; loss <= 3; ++loss) {
            ASSERT_TRUE(target->loseContext());
            foreign = foreignTextures(8);  // the numbers our dead names had
            gl.surfaceCreated(960, 640);
            const Image after = frame.draw();
            EXPECT_EQ(gl.frameStats().contextsLost, lostBefore + loss) << "loss " << loss;
            EXPECT_GT(gl.frameStats().uploadedBytes, 0u) << "loss " << loss;
            EXPECT_EQ(after.rgba, before.rgba) << "loss " << loss;
            EXPECT_EQ(gltest::pendingGlErrors(), 0) << "loss " << loss;
            if (loss < 3) glDeleteTextures(GLsizei(foreign.size()), foreign.data());
        }
    }
    for (GLuint name : foreign) EXPECT_EQ(glIsTexture(name), GL_TRUE) << "texture " << name << " of the new context";
    EXPECT_EQ(gl.frameStats().glErrors, 0);
}

// A loss nobody has told the renderer of yet (no initialisation since):
// textures released then leave the new context's names alone, and the next
// frame draws in the new context.
TEST_F(SameAddressContext, ReleasingTexturesBeforeTheInitialisationDeletesNothingOfTheNewContext) {
    GlesRenderer& gl = *target->gl;
    auto frame = std::make_unique<TexturedFrame>(gl);
    const Image before = frame->draw();
    ASSERT_TRUE(target->loseContext());
    const std::vector<GLuint> foreign = foreignTextures(8);
    frame.reset();
    for (GLuint name : foreign) EXPECT_EQ(glIsTexture(name), GL_TRUE) << "texture " << name << " of the new context";
    TexturedFrame again(gl);
    EXPECT_EQ(again.draw().rgba, before.rgba);
    EXPECT_EQ(gltest::pendingGlErrors(), 0);
    EXPECT_EQ(gl.frameStats().glErrors, 0);
}

// ------------------------------------------------------------ small limit

namespace {

constexpr int kBigW = 2560, kBigH = 1600;

::testing::AssertionResult limitIs2048() {
    GLint most = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &most);
    if (most == 2048) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "GL_MAX_TEXTURE_SIZE is " << most
                                         << ": run with the texture limit shim preloaded";
}

}  // namespace

// A target larger than the GPU takes is made as large as it takes, in the
// same shape; what is drawn into it shows as drawn directly, a little coarser.
TEST(SmallTextureLimit, ATargetBeyondTheLimitIsMadeWithinItAndDrawsTheSame) {
    GlTarget target(kBigW, kBigH);
    ASSERT_NE(target.gl, nullptr) << target.error;
    ASSERT_TRUE(limitIs2048());
    GlesRenderer& gl = *target.gl;
    GLView::shared().setDesignResolutionSize(480, 320, GLView::Policy::ExactFit);
    GLView::shared().setFrameSize(kBigW, kBigH);
    Texture* picture = gl.createTextureFromImage(smooth(400, 300));
    Texture* rt = gl.createRenderTarget(kBigW, kBigH);
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->width(), kBigW) << "the texture keeps the size asked for";
    const Image inside = [&] {
        gl.beginFrame();
        gl.pushTarget(rt, true, Color4B{0, 0, 0, 255});
        drawQuad(gl, picture, 40, 30, 400, 260);
        gl.popTarget();
        gl.endFrame();
        return gl.readTexture(rt);
    }();
    EXPECT_EQ(inside.width, 2048);
    EXPECT_EQ(inside.height, 1280);
    gl.beginFrame();
    drawQuad(gl, picture, 40, 30, 400, 260);
    gl.endFrame();
    const Image direct = gl.readSurface();
    gl.beginFrame();
    drawQuad(gl, rt, 0, 0, 480, 320);
    gl.endFrame();
    const Image through = gl.readSurface();
    EXPECT_TRUE(gltest::samePictureWithinAPixel(direct, through, 2));
    // A picture beyond the limit is refused with one line, and no GL error.
    Log::startCapture();
    Log::takeCaptured();
    Texture* huge = gl.createTextureFromImage(smooth(3000, 10));
    gl.beginFrame();
    drawQuad(gl, huge, 0, 0, 100, 10);
    gl.endFrame();
    const std::vector<LogEntry> lines = Log::takeCaptured();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].priority, kBadInputSeverity) << lines[0].text;
    EXPECT_NE(lines[0].text.find("larger than"), std::string::npos) << lines[0].text;
    for (Texture* t : {picture, rt, huge}) t->release();
    EXPECT_EQ(gltest::pendingGlErrors(), 0);
    EXPECT_EQ(gl.frameStats().glErrors, 0);
}

// Formats a framebuffer refuses: the next one the context takes is used; none
// at all gives no target (nullptr), so the callers draw without one.
TEST(SmallTextureLimit, ARefusedTargetFormatIsReplacedOrTheTargetRefused) {
    GlTarget target(960, 640);
    ASSERT_NE(target.gl, nullptr) << target.error;
    ASSERT_TRUE(limitIs2048());
    GlesRenderer& gl = *target.gl;
    GLView::shared().setDesignResolutionSize(480, 320, GLView::Policy::ExactFit);
    GLView::shared().setFrameSize(960, 640);
    setenv("SHIM_UNRENDERABLE", "rgba8", 1);
    Texture* rt = gl.createRenderTarget(64, 64);
    ASSERT_NE(rt, nullptr) << "RGBA4 is the next format";
    gl.beginFrame();
    gl.pushTarget(rt, true, Color4B{200, 100, 50, 255});
    gl.popTarget();
    gl.endFrame();
    const Image got = gl.readTexture(rt);
    ASSERT_EQ(got.rgba.size(), size_t(64 * 64 * 4));
    EXPECT_NEAR(got.rgba[0], 200, 17);
    EXPECT_NEAR(got.rgba[1], 100, 17);
    EXPECT_NEAR(got.rgba[2], 50, 17);
    rt->release();
    setenv("SHIM_UNRENDERABLE", "all", 1);
    EXPECT_EQ(gl.createRenderTarget(64, 64), nullptr);
    unsetenv("SHIM_UNRENDERABLE");
    EXPECT_EQ(gltest::pendingGlErrors(), 0);
}

namespace {

std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

}  // namespace

// At 2560 x 1600 on a GPU of 2048: the share button saves a picture of the
// main screen, and every transition draws its picture at each quarter (as
// the software renderer draws it, give or take the coarser targets).
TEST(SmallTextureLimit, TheShareAndEveryTransitionDrawAt2560x1600) {
    auto sdl = SdlRenderer::createOffscreen(kBigW, kBigH);
    ASSERT_NE(sdl, nullptr);
    GlTarget target(kBigW, kBigH);
    ASSERT_NE(target.gl, nullptr) << target.error;
    ASSERT_TRUE(limitIs2048());
    Renderer* previous = rendererOrNull();
    auto tour = [&](Renderer& r, std::vector<Image>& out, std::vector<uint8_t>& share) {
        gltest::GameRun run(r, kBigW, kBigH);
        test::GameHarness& game = *run.game;
        ASSERT_TRUE(game.open("MainScreenScene"));
        game.wait(1.0);
        const Point settings(90 * 480 / 1024.0f, 670 * 320 / 768.0f);
        game.tap(settings.x, settings.y);
        game.wait(1.05);
        Director::shared().setDrawingEnabled(true);
        game.tap(settings.x + 102, settings.y);  // share
        Director::shared().setDrawingEnabled(false);
        share = fileBytes(game.writableDir() + "/Image_Save.png");
        for (int k = 0; k < kTransitionKindCount; ++k) {
            ASSERT_TRUE(game.open("MainScreenScene"));
            game.wait(1.2);
            Director::shared().replaceScene(createTransition(TransitionKind(k), 1.0f, screens::find("Level2Scene")()));
            for (int quarter = 1; quarter <= 3; ++quarter) {
                game.frames(14);
                out.push_back(run.picture(r));
            }
            game.wait(0.5);
        }
    };
    std::vector<Image> software, gl;
    std::vector<uint8_t> softwareShare, glShare;
    tour(*sdl, software, softwareShare);
    tour(*target.gl, gl, glShare);
    setRenderer(previous);

    // The share: a PNG as large as the GPU could draw it, the window's shape.
    ASSERT_GE(glShare.size(), size_t(33)) << "the share picture was saved";
    Image decoded;
    ASSERT_TRUE(image::decodePng(glShare.data(), glShare.size(), decoded));
    EXPECT_EQ(decoded.width, 2048);
    EXPECT_EQ(decoded.height, 1280);
    Image reference;
    ASSERT_TRUE(image::decodePng(softwareShare.data(), softwareShare.size(), reference));
    // The software share at the GPU's size, nearest pixel, to compare.
    Image scaled = decoded;
    for (int y = 0; y < scaled.height; ++y)
        for (int x = 0; x < scaled.width; ++x)
            std::memcpy(&scaled.rgba[(size_t(y) * scaled.width + x) * 4],
                        &reference.rgba[(size_t(y * reference.height / scaled.height) * reference.width +
                                         size_t(x * reference.width / scaled.width)) * 4], 4);
    EXPECT_TRUE(gltest::samePictureWithinAPixel(scaled, decoded, 2)) << "the share shows the main screen";

    ASSERT_EQ(gl.size(), software.size());
    // Plainly the same, or within the pixels a coarser target's texel strays by.
    for (size_t i = 0; i < gl.size(); ++i)
        EXPECT_TRUE(gltest::samePicture(software[i], gl[i]) || gltest::samePictureWithinAPixel(software[i], gl[i], 3))
            << "transition " << i / 3 << " at " << i % 3 + 1 << "/4";
    EXPECT_EQ(gltest::pendingGlErrors(), 0);
    EXPECT_EQ(target.gl->frameStats().glErrors, 0);
}

// ------------------------------------------------------------ RGB565

// On a surface of fewer than 8 bits a channel dithering stays on (no bands in
// gradients); the picture is the software one in those bits.
TEST(Rgb565Surface, DithersAndDrawsTheSoftwarePicture) {
    GlTarget target(1280, 800);
    ASSERT_NE(target.gl, nullptr) << target.error;
    GLint red = 0, alpha = 0;
    glGetIntegerv(GL_RED_BITS, &red);
    glGetIntegerv(GL_ALPHA_BITS, &alpha);
    ASSERT_EQ(red, 5) << "run with the RGB565 shim preloaded";
    ASSERT_EQ(alpha, 0);
    auto sdl = SdlRenderer::createOffscreen(1280, 800);
    ASSERT_NE(sdl, nullptr);
    Renderer* previous = rendererOrNull();
    auto mainScreen = [](Renderer& r) {
        gltest::GameRun run(r, 1280, 800);
        EXPECT_TRUE(run.game->open("MainScreenScene"));
        run.game->wait(1.0);
        return run.picture(r);
    };
    Image software = mainScreen(*sdl);
    const Image gl = mainScreen(*target.gl);
    setRenderer(previous);
    EXPECT_EQ(glIsEnabled(GL_DITHER), GL_TRUE);
    // The software picture in 5-6-5 bits, opaque as the surface reads back.
    for (size_t i = 0; i < software.rgba.size(); i += 4) {
        software.rgba[i] = uint8_t((software.rgba[i] >> 3) * 255 / 31);
        software.rgba[i + 1] = uint8_t((software.rgba[i + 1] >> 2) * 255 / 63);
        software.rgba[i + 2] = uint8_t((software.rgba[i + 2] >> 3) * 255 / 31);
        software.rgba[i + 3] = 255;
    }
    EXPECT_TRUE(gltest::samePicture(software, gl));
    EXPECT_EQ(gltest::pendingGlErrors(), 0);
    EXPECT_EQ(target.gl->frameStats().glErrors, 0);
}

// On an 8-bit surface dithering is off: the picture is exact there.
TEST(GlesContext, IsOpenGlEs20WithoutDitheringOnAnEightBitSurface) {
    GlTarget target(64, 64);
    ASSERT_NE(target.gl, nullptr) << target.error;
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* glsl = reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(std::string(version).rfind("OpenGL ES 2.0", 0), 0u)
        << version << ": the GL tests run with MESA_GLES_VERSION_OVERRIDE=2.0";
    EXPECT_NE(std::string(glsl ? glsl : "").find("1.0"), std::string::npos) << (glsl ? glsl : "");
    target.gl->beginFrame();
    target.gl->endFrame();
    EXPECT_EQ(glIsEnabled(GL_DITHER), GL_FALSE);
}
