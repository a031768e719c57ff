// The GL renderer against the software one: blend modes, orientation of the
// surface and of render targets, clipping, sampling of odd-sized and scaled
// pictures, batching into draw calls, uploads of a steady frame, a context
// lost and made anew, and the picture under each resolution policy against
// the touch path. Every test ends with no GL error left behind.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include "GlesSupport.h"
#include "bench/BenchPictures.h"
#include "engine/actions/GridEffects.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/render/DrawTypes.h"
#include "engine/render/RendererInterface.h"
#include "engine/render/Texture.h"
#include "engine/render/image/Image.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneRoot.h"
#include "tests/support/LetterboxScene.h"

using namespace engine;
using gltest::GlTarget;

namespace {

constexpr int kW = 960, kH = 640;  // two pixels a point

struct Rgba {
    int r, g, b, a;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};
std::ostream& operator<<(std::ostream& os, const Rgba& c) {
    return os << "(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
}

Rgba pixel(const Image& img, int x, int y) {
    const uint8_t* p = img.rgba.data() + (size_t(y) * img.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

bool near(Rgba a, Rgba b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
           std::abs(a.a - b.a) <= tolerance;
}

Image solid(int w, int h, Color4B c) {
    return bench::paintImage(w, h, [&](int, int, uint8_t* p) {
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    });
}

// Smooth colours and alpha: where two rasterisers take neighbouring texels
// (SDL's triangles stray by one) the colours stay close.
Image smooth(int w, int h) {
    return bench::paintImage(w, h, [&](int x, int y, uint8_t* p) {
        p[0] = uint8_t(255 * x / std::max(1, w - 1));
        p[1] = uint8_t(255 * y / std::max(1, h - 1));
        p[2] = uint8_t(128 + 100 * std::sin(x * 0.2) * std::cos(y * 0.2));
        p[3] = uint8_t(120 + 135 * x / std::max(1, w - 1));
    });
}

// Every pixel its own colour: a sampling mistake shows.
Image checker(int w, int h) {
    return bench::paintImage(w, h, [&](int x, int y, uint8_t* p) {
        p[0] = uint8_t(x * 37 + y * 11);
        p[1] = uint8_t((x ^ y) * 53);
        p[2] = uint8_t(y * 29 + 7);
        p[3] = 255;
    });
}

struct Quad {
    Vertex v[4];
    int idx[6] = {0, 1, 2, 0, 2, 3};
};
// Window rect (x, y, w, h) showing the texture rect (u0, v0)-(u1, v1).
Quad quad(float x, float y, float w, float h, Color4B color = Color4B{}, float u0 = 0, float v0 = 0, float u1 = 1,
          float v1 = 1) {
    Quad q;
    q.v[0] = Vertex{x, y, u0, v1, color};
    q.v[1] = Vertex{x + w, y, u1, v1, color};
    q.v[2] = Vertex{x + w, y + h, u1, v0, color};
    q.v[3] = Vertex{x, y + h, u0, v0, color};
    return q;
}
void draw(Renderer& r, Texture* t, const Quad& q, BlendMode blend = BlendMode::Alpha) {
    r.drawTriangles(t, q.v, 4, q.idx, 6, blend);
}

// The same drawing on a software target and on the GL one, read back.
struct Both {
    Image software, gl;
};
Both drawBoth(GlTarget& target, const std::function<void(Renderer&)>& scene) {
    Both out;
    {
        auto sdl = SdlRenderer::createOffscreen(kW, kH);
        Renderer* previous = rendererOrNull();
        setRenderer(sdl.get());
        scene(*sdl);
        out.software = sdl->readSurface();
        setRenderer(previous);
    }
    setRenderer(target.gl.get());
    scene(*target.gl);
    out.gl = target.gl->readSurface();
    return out;
}

// Textures of one drawing, given back to their renderer at the end.
struct Pictures {
    explicit Pictures(Renderer& r) : r(r) {}
    ~Pictures() {
        for (Texture* t : made) t->release();
    }
    Texture* add(const Image& img) {
        Texture* t = r.createTextureFromImage(img);
        made.push_back(t);
        return t;
    }
    Renderer& r;
    std::vector<Texture*> made;
};

class GlesRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        target = std::make_unique<GlTarget>(kW, kH);
        ASSERT_NE(target->egl, nullptr) << "no surfaceless EGL context: " << target->error;
        ASSERT_NE(target->gl, nullptr);
    }
    void TearDown() override {
        if (target && target->gl) {
            EXPECT_EQ(gltest::pendingGlErrors(), 0) << "GL errors left behind";
            EXPECT_EQ(target->gl->frameStats().glErrors, 0) << "GL errors seen at frame ends";
        }
        target.reset();
    }
    GlesRenderer& gl() { return *target->gl; }
    std::unique_ptr<GlTarget> target;
};

}  // namespace

// Each blend mode over a background, on the surface and inside a render
// target that starts transparent (where the alpha the mode leaves matters).
// The software target has no premultiplied blending (it falls back to alpha
// blending): those cases are checked against the mode's own result.
TEST_F(GlesRendererTest, BlendModesMatchTheSoftwareRenderer) {
    struct Case {
        const char* name;
        BlendMode blend;
        Color4B picture, tint, background;
        bool inTarget;
        Rgba expected = {-1, 0, 0, 0};  // when the software renderer cannot tell
    };
    const Case cases[] = {
        {"alpha, half clear", BlendMode::Alpha, {200, 40, 90, 128}, {255, 255, 255, 255}, {10, 120, 250, 255}, false},
        {"alpha, tinted and faded", BlendMode::Alpha, {250, 250, 250, 255}, {90, 180, 40, 100}, {0, 0, 0, 255}, false},
        // 100 + 200 / 2, 20 + 200 / 2, 50 + 30 / 2, 128 + 255 / 2
        {"premultiplied", BlendMode::Premultiplied, {100, 20, 50, 128}, {255, 255, 255, 255}, {200, 200, 30, 255}, false,
         {200, 120, 65, 255}},
        {"additive", BlendMode::Additive, {120, 60, 200, 160}, {255, 255, 255, 255}, {60, 90, 20, 255}, false},
        {"none", BlendMode::None, {30, 200, 100, 70}, {255, 255, 255, 255}, {250, 10, 10, 255}, false},
        {"alpha into a clear target", BlendMode::Alpha, {200, 40, 90, 128}, {255, 255, 255, 255}, {0, 0, 0, 0}, true},
        {"additive into a clear target", BlendMode::Additive, {120, 60, 200, 160}, {255, 255, 255, 255}, {0, 0, 0, 0}, true},
        // 100 + 40 / 2, 20 + 40 / 2, 50 + 40 / 2, 128 + 90 / 2
        {"premultiplied into a target", BlendMode::Premultiplied, {100, 20, 50, 128}, {255, 255, 255, 255}, {40, 40, 40, 90},
         true, {120, 40, 70, 173}},
    };
    for (const Case& c : cases) {
        Image fromTarget[2];
        int which = 0;
        Both both = drawBoth(*target, [&](Renderer& r) {
            Pictures pics(r);
            Texture* picture = pics.add(solid(8, 8, c.picture));
            r.beginFrame();
            Texture* rt = nullptr;
            if (c.inTarget) {
                rt = r.createRenderTarget(kW, kH);
                r.pushTarget(rt, true, c.background);
            } else {
                const Point all[4] = {{0, 0}, {480, 0}, {480, 320}, {0, 320}};
                r.drawSolidQuad(all, c.background);
            }
            draw(r, picture, quad(100, 100, 200, 100, c.tint), c.blend);
            if (rt) {
                r.popTarget();
                fromTarget[which] = r.readTexture(rt);
                rt->release();
            }
            r.endFrame();
            ++which;
        });
        const Image& sw = c.inTarget ? fromTarget[0] : both.software;
        const Image& hw = c.inTarget ? fromTarget[1] : both.gl;
        ASSERT_EQ(hw.width, kW) << c.name;
        // Inside the quad (window (200, 150): pixel (400, 340)) and outside it.
        const Rgba want = c.expected.r >= 0 ? c.expected : pixel(sw, 400, 340);
        EXPECT_TRUE(near(pixel(hw, 400, 340), want, 2)) << c.name << ": GL " << pixel(hw, 400, 340) << ", want " << want;
        EXPECT_EQ(pixel(hw, 50, 50), pixel(sw, 50, 50)) << c.name;
    }
}

// Window points have their origin at the bottom left; read-backs run top to
// bottom, for the surface, a render target, and a target drawn as a picture.
// Under ShowAll the picture sits centred between clear bars, and a touch on a
// drawn box maps back onto its node; ExactFit stretches it over the surface.
TEST(GlesRendererViewport, ThePictureSitsWhereThePolicyPutsItAndTouchesHitWhatIsDrawn) {
    for (const letterbox::Case& c : letterbox::cases()) {
        SCOPED_TRACE(c.name);
        letterbox::ViewFor view(c);
        GlTarget target(c.surfaceW, c.surfaceH);
        ASSERT_NE(target.egl, nullptr) << "no surfaceless EGL context: " << target.error;
        ASSERT_NE(target.gl, nullptr);
        {
            letterbox::Scene scene(*target.gl);
            const Image shot = scene.draw(*target.gl);
            letterbox::expectPicture(c, scene, shot);
            letterbox::expectWindowPicture(c, scene, shot);
            letterbox::expectTouchesHit(c, scene);
        }
        EXPECT_EQ(gltest::pendingGlErrors(), 0) << "GL errors left behind";
    }
}

TEST_F(GlesRendererTest, SurfaceAndRenderTargetsReadBackTopRowFirst) {
    const Color4B red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    Both both = drawBoth(*target, [&](Renderer& r) {
        Texture* rt = r.createRenderTarget(kW / 2, kH / 2);  // half the surface: a corner of the window
        r.beginFrame();
        r.pushTarget(rt, true, Color4B{0, 0, 0, 0});
        const Point topLeft[4] = {{0, 80}, {120, 80}, {120, 160}, {0, 160}};  // the target's top-left quarter
        r.drawSolidQuad(topLeft, red);
        r.popTarget();
        const Image inTarget = r.readTexture(rt);
        EXPECT_EQ(pixel(inTarget, 10, 10), (Rgba{255, 0, 0, 255})) << "target top-left";
        EXPECT_EQ(pixel(inTarget, 10, kH / 2 - 10), (Rgba{0, 0, 0, 0})) << "target bottom-left";
        const Point bottom[4] = {{0, 0}, {480, 0}, {480, 20}, {0, 20}};
        r.drawSolidQuad(bottom, blue);
        // The target shown over the window's top half, v = 0 at its top row.
        draw(r, rt, quad(0, 160, 480, 160));
        r.endFrame();
        rt->release();
    });
    EXPECT_EQ(pixel(both.gl, 10, 10), (Rgba{255, 0, 0, 255})) << "top-left of the surface";
    EXPECT_EQ(pixel(both.gl, 10, kH - 5), (Rgba{0, 0, 255, 255})) << "bottom row";
    EXPECT_EQ(pixel(both.gl, 10, kH / 2 - 10), (Rgba{0, 0, 0, 255})) << "left of the top half, below the red";
    EXPECT_TRUE(gltest::samePicture(both.software, both.gl));
}

// The scissor box, in the window and inside a render target; an empty clip
// is none; a clip of no area hides everything.
TEST_F(GlesRendererTest, ClipsLikeTheSoftwareRenderer) {
    struct Case {
        const char* name;
        Rect clip;
        bool inTarget;
    };
    const Case cases[] = {
        {"left half", Rect(0, 0, 240, 320), false},
        {"odd box", Rect(33.3f, 71.7f, 100.4f, 50.2f), false},
        {"none", Rect(), false},
        {"no area", Rect(100, 100, 0, 50), false},
        {"odd box in a target", Rect(33.3f, 71.7f, 100.4f, 50.2f), true},
    };
    for (const Case& c : cases) {
        Both both = drawBoth(*target, [&](Renderer& r) {
            Pictures pics(r);
            Texture* picture = pics.add(checker(64, 64));
            r.beginFrame();
            Texture* rt = c.inTarget ? r.createRenderTarget(kW, kH) : nullptr;
            if (rt) r.pushTarget(rt, true, Color4B{20, 20, 20, 255});
            r.setClip(c.clip);
            draw(r, picture, quad(10, 10, 460, 300));
            r.setClip(Rect());
            const Point dot[4] = {{470, 310}, {480, 310}, {480, 320}, {470, 320}};
            r.drawSolidQuad(dot, Color4B{0, 255, 0, 255});
            if (rt) {
                r.popTarget();
                draw(r, rt, quad(0, 0, 480, 320));
                rt->release();
            }
            r.endFrame();
        });
        EXPECT_TRUE(gltest::samePicture(both.software, both.gl)) << c.name;
        EXPECT_EQ(pixel(both.gl, kW - 4, 4), (Rgba{0, 255, 0, 255})) << c.name << ": drawn after the clip went";
        if (c.clip.size.width > 0) {
            EXPECT_EQ(pixel(both.gl, kW - 40, kH / 2), pixel(both.software, kW - 40, kH / 2)) << c.name;
        }
    }
}

// Odd-sized pictures (no power of two) at their size, enlarged (nearest
// texels), reduced (averaged like the software renderer's copies), flipped,
// turned and tinted: the same picture as the software renderer.
TEST_F(GlesRendererTest, PicturesOfAnySizeSampleLikeTheSoftwareRenderer) {
    struct Case {
        const char* name;
        int w, h;
        Rect at;
        bool flip;
        float turn;  // degrees
    };
    const Case cases[] = {
        {"3 x 5 at its size", 3, 5, Rect(100, 100, 1.5f, 2.5f), false, 0},
        {"37 x 23 enlarged 6 times", 37, 23, Rect(20, 30, 111, 69), false, 0},
        {"300 x 210 reduced to a third", 300, 210, Rect(40, 40, 50, 35), false, 0},
        {"101 x 77 reduced a little", 101, 77, Rect(40, 40, 45, 34), false, 0},
        {"129 x 65 flipped", 129, 65, Rect(200, 100, 129, 65), true, 0},
        {"64 x 40 turned", 64, 40, Rect(150, 120, 128, 80), false, 30},
    };
    for (const Case& c : cases) {
        const Image img = c.turn != 0 ? smooth(c.w, c.h) : checker(c.w, c.h);
        Both both = drawBoth(*target, [&](Renderer& r) {
            Pictures pics(r);
            Texture* picture = pics.add(img);
            r.beginFrame();
            Quad q = c.flip ? quad(c.at.origin.x, c.at.origin.y, c.at.size.width, c.at.size.height, Color4B{}, 1, 0, 0, 1)
                            : quad(c.at.origin.x, c.at.origin.y, c.at.size.width, c.at.size.height);
            if (c.turn != 0) {
                const float a = c.turn * 3.14159265f / 180, cx = c.at.minX() + c.at.size.width / 2, cy = c.at.minY() + c.at.size.height / 2;
                for (Vertex& v : q.v) {
                    const float dx = v.x - cx, dy = v.y - cy;
                    v.x = cx + dx * std::cos(a) - dy * std::sin(a);
                    v.y = cy + dx * std::sin(a) + dy * std::cos(a);
                }
            }
            draw(r, picture, q);
            r.endFrame();
        });
        // Turned pictures go through SDL's triangles on the software side.
        if (c.turn != 0) {
            EXPECT_TRUE(gltest::samePictureWithinAPixel(both.software, both.gl)) << c.name;
        } else {
            EXPECT_TRUE(gltest::samePicture(both.software, both.gl)) << c.name;
        }
        if (c.turn == 0 && c.at.size.width * 2 == float(c.w) && !c.flip) {
            // At its size, every pixel is the picture's own.
            const int x0 = int(c.at.origin.x * 2), y0 = kH - int((c.at.origin.y + c.at.size.height) * 2);
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x)
                    ASSERT_EQ(pixel(both.gl, x0 + x, y0 + y), pixel(img, x, y)) << c.name << " at " << x << "," << y;
        }
    }
}

// A picture mostly transparent, with islands of opaque, half-transparent and
// detailed texels: under alpha or additive blending only the parts that show
// are filled, at any scale and mirrored, and the picture is the software one.
TEST_F(GlesRendererTest, PicturesWithTransparentPartsAreFilledOnlyWhereTheyShow) {
    const Image islands = bench::paintImage(240, 160, [](int x, int y, uint8_t* p) {
        const int cx = x % 80 - 40, cy = y % 80 - 40;
        const bool inside = cx * cx + cy * cy < 18 * 18 || (x > 200 && y < 12);
        p[0] = uint8_t(x * 37 + y * 11);
        p[1] = uint8_t((x ^ y) * 53);
        p[2] = uint8_t(y * 29 + 7);
        p[3] = !inside ? 0 : cx > 8 ? 255 : uint8_t(60 + (x * 7 + y * 13) % 190);
    });
    struct Case {
        const char* name;
        Rect at;
        bool mirrored;
        BlendMode blend;
    };
    const Case cases[] = {
        {"at its size", Rect(30, 40, 120, 80), false, BlendMode::Alpha},
        {"enlarged", Rect(10, 10, 190, 127), false, BlendMode::Alpha},
        {"reduced", Rect(200, 150, 84, 56), false, BlendMode::Alpha},
        {"mirrored", Rect(220, 20, 150, 100), true, BlendMode::Alpha},
        {"additive", Rect(60, 120, 160, 107), false, BlendMode::Additive},
    };
    for (const Case& c : cases) {
        double blended = 0;
        Both both = drawBoth(*target, [&](Renderer& r) {
            Pictures pics(r);
            Texture* ground = pics.add(smooth(120, 80));
            Texture* picture = pics.add(islands);
            r.beginFrame();
            draw(r, ground, quad(0, 0, 480, 320), BlendMode::Alpha);
            const float x = c.at.origin.x, y = c.at.origin.y, w = c.at.size.width, h = c.at.size.height;
            draw(r, picture, c.mirrored ? quad(x, y, w, h, Color4B{}, 1, 0, 0, 1) : quad(x, y, w, h), c.blend);
            r.endFrame();
            if (&r == target->gl.get()) blended = target->gl->frameStats().blendedPixels;
        });
        EXPECT_TRUE(gltest::samePicture(both.software, both.gl)) << c.name;
        // The ground's alpha is below 255 (blended whole); the islands take
        // about a sixth of the picture's quad, widened by their cells.
        const double ground = double(kW) * kH, quadPixels = c.at.size.width * c.at.size.height * 4;
        EXPECT_GT(blended - ground, 0.05 * quadPixels) << c.name;
        EXPECT_LT(blended - ground, 0.5 * quadPixels) << c.name;
    }
}

// A quad whose left corners lie a few thousandths of a pixel either side of
// a half pixel is still a rectangle: the software renderer copies it from
// the rounded left edge, and GL fills the same pixels with the same texels
// (not a sliver of a column more on one half).
TEST_F(GlesRendererTest, ARectangleOnSubPixelEdgesFillsTheSoftwareRenderersPixels) {
    const Image img = checker(200, 100);
    // Pixels: left corners at x 100.504 (bottom) and 100.496 (top), the right
    // edge at 300; rows 340 to 440.
    Quad q = quad(50.252f, 100, 99.748f, 50);
    q.v[3].x = 50.248f;
    Both both = drawBoth(*target, [&](Renderer& r) {
        Pictures pics(r);
        Texture* picture = pics.add(img);
        r.beginFrame();
        draw(r, picture, q, BlendMode::None);
        r.endFrame();
    });
    int differ = 0;
    for (int y = 330; y < 450; ++y)
        for (int x = 90; x < 310; ++x) differ += !(pixel(both.gl, x, y) == pixel(both.software, x, y));
    EXPECT_EQ(differ, 0) << "pixels of GL against the software copy";
    for (int y = 340; y < 440; ++y)
        ASSERT_EQ(pixel(both.gl, 100, y), pixel(img, 0, y - 340)) << "the left column at row " << y;
}

// Two triangles that do not cover their quad's rectangle (one of them twice)
// draw what they cover, even of a picture with clear parts, which GL cuts to
// the parts that show only when the triangles fill the whole rectangle.
TEST_F(GlesRendererTest, TrianglesThatLeaveTheirRectangleHalfBareDrawOnlyWhatTheyCover) {
    // Blocks of 32 texels, clear and solid by turns: cut into pieces.
    const Image blocks = bench::paintImage(256, 128, [](int x, int y, uint8_t* p) {
        p[0] = uint8_t(x), p[1] = uint8_t(y * 2), p[2] = 90;
        p[3] = (x / 32 + y / 32) % 2 ? 255 : 0;
    });
    Quad q = quad(40, 40, 128, 64);
    const int once[6] = {0, 1, 2, 0, 1, 2};  // the bottom right half, twice
    std::copy(once, once + 6, q.idx);
    Both both = drawBoth(*target, [&](Renderer& r) {
        Pictures pics(r);
        Texture* picture = pics.add(blocks);
        r.beginFrame();
        const Point all[4] = {{0, 0}, {480, 0}, {480, 320}, {0, 320}};
        r.drawSolidQuad(all, Color4B{0, 0, 0, 255});
        draw(r, picture, q, BlendMode::Alpha);
        r.endFrame();
    });
    EXPECT_TRUE(gltest::samePictureWithinAPixel(both.software, both.gl));
    // The top left half of pixels (80, 432)-(336, 560) is bare, two pixels
    // off the diagonal from the bottom left to the top right.
    int drawn = 0;
    for (int y = 432; y < 560; ++y)
        for (int x = 80; x < 336; ++x) {
            const bool topLeftHalf = (x - 80) * 128 + (y - 432) * 256 < 128 * 256 - 512;
            if (topLeftHalf) drawn += !(pixel(both.gl, x, y) == Rgba{0, 0, 0, 255});
        }
    EXPECT_EQ(drawn, 0) << "pixels drawn in the bare half";
}

// An opaque picture over a whole target hides what was drawn into it before:
// that is not filled, back to the last draw that showed the target's picture
// (which must still show what the target held then). The picture is the one
// drawn without the hidden parts, to the bit.
TEST_F(GlesRendererTest, AnOpaqueQuadOverAWholeTargetLeavesOutWhatItHides) {
    Pictures pics(gl());
    Texture* ground = pics.add(checker(120, 80));
    Texture* cover = pics.add(checker(60, 40));
    Texture* small = pics.add(smooth(50, 30));
    Texture* junk = pics.add(smooth(90, 60));
    Texture* rt = gl().createRenderTarget(kW / 2, kH / 2);
    ASSERT_NE(rt, nullptr);
    auto frame = [&](bool withHidden, bool coverTarget = true) {
        gl().beginFrame();
        if (withHidden) draw(gl(), junk, quad(10, 10, 300, 200));
        draw(gl(), ground, quad(0, 0, 480, 320));
        gl().pushTarget(rt, true, Color4B{0, 0, 0, 0});
        draw(gl(), small, quad(20, 20, 200, 120));
        gl().popTarget();
        draw(gl(), rt, quad(0, 0, 240, 160));  // shows the target as it is now
        if (coverTarget) {
            gl().pushTarget(rt, false, Color4B{});
            if (withHidden) draw(gl(), junk, quad(0, 0, 400, 300));
            draw(gl(), cover, quad(0, 0, 480, 320));  // the whole target
            gl().popTarget();
            draw(gl(), rt, quad(240, 160, 240, 160));
        }
        gl().endFrame();
        return std::make_pair(gl().readSurface(), gl().frameStats());
    };
    const auto plain = frame(false);
    const auto hidden = frame(true);
    EXPECT_EQ(hidden.first.rgba, plain.first.rgba);
    EXPECT_DOUBLE_EQ(hidden.second.blendedPixels, plain.second.blendedPixels) << "the hidden draws are not filled";
    EXPECT_DOUBLE_EQ(hidden.second.opaquePixels, plain.second.opaquePixels);
    EXPECT_EQ(hidden.second.drawCalls, plain.second.drawCalls);
    // The first showing of the target (the bottom left quarter) shows what it
    // held then, as in a frame that never covers it.
    const Image before = frame(false, false).first;
    long differ = 0;
    for (int y = kH / 2; y < kH; ++y)
        for (int x = 0; x < kW / 2; ++x) differ += !(pixel(before, x, y) == pixel(plain.first, x, y));
    EXPECT_EQ(differ, 0) << "pixels of the target's first showing";
    rt->release();
}

// A turned triangle over a window-sized picture at one texel a pixel shows
// every pixel's own texel: the picture's coordinates written in its colours
// come back where they were (the software renderer's triangles stray by one
// texel for about half the pixels; GL must not).
TEST_F(GlesRendererTest, TrianglesAtOneTexelAPixelTakeTheExactTexel) {
    const Image where = bench::paintImage(kW, kH, [](int x, int y, uint8_t* p) {
        p[0] = uint8_t(x % 256), p[1] = uint8_t(x / 256 * 16 + y / 256), p[2] = uint8_t(y % 256), p[3] = 255;
    });
    Pictures pics(gl());
    Texture* picture = pics.add(where);
    const float points[3][2] = {{100.3f, 50.7f}, {300.2f, 60.1f}, {120.4f, 250.9f}};
    Vertex v[3];
    for (int i = 0; i < 3; ++i) {
        const float px = points[i][0] * 2, py = kH - points[i][1] * 2;
        v[i] = Vertex{points[i][0], points[i][1], px / kW, py / kH, Color4B{}};
    }
    const int idx[3] = {0, 1, 2};
    gl().setClearColor(Color4B{0, 0, 0, 0});
    gl().beginFrame();
    gl().drawTriangles(picture, v, 3, idx, 3, BlendMode::None);
    gl().endFrame();
    const Image shot = gl().readSurface();
    gl().setClearColor(Color4B{0, 0, 0, 255});
    int covered = 0, wrong = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const Rgba c = pixel(shot, x, y);
            if (c.a == 0) continue;
            ++covered;
            wrong += c.r + (c.g / 16) * 256 != x || c.b + (c.g % 16) * 256 != y;
        }
    EXPECT_GT(covered, 40000);  // about half of 400 x 380 pixels
    EXPECT_EQ(wrong, 0) << "of " << covered;
}

// Consecutive draws with the same texture, blend and clip are one draw call;
// each change of one of them starts another.
TEST_F(GlesRendererTest, ConsecutiveDrawsOfOneKindAreOneDrawCall) {
    Pictures pics(gl());
    Texture* a = pics.add(checker(16, 16));
    Texture* b = pics.add(checker(8, 8));
    struct Step {
        Texture* t;
        BlendMode blend;
        Rect clip;
    };
    const Rect none, box(0, 0, 200, 200);
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int drawCalls;
    };
    const Case cases[] = {
        {"ten of one picture", std::vector<Step>(10, Step{a, BlendMode::Alpha, none}), 1},
        {"pictures taking turns", {{a, BlendMode::Alpha, none}, {b, BlendMode::Alpha, none}, {a, BlendMode::Alpha, none}}, 3},
        {"a blend change", {{a, BlendMode::Alpha, none}, {a, BlendMode::Alpha, none}, {a, BlendMode::Additive, none}}, 2},
        {"a clip change", {{a, BlendMode::Alpha, none}, {a, BlendMode::Alpha, box}, {a, BlendMode::Alpha, box}}, 2},
        {"solid fills between", {{nullptr, BlendMode::None, none}, {a, BlendMode::Alpha, none}, {nullptr, BlendMode::None, none}}, 3},
    };
    for (const Case& c : cases) {
        gl().beginFrame();
        float x = 0;
        for (const Step& s : c.steps) {
            gl().setClip(s.clip);
            if (s.t) {
                draw(gl(), s.t, quad(x, 10, 20, 20), s.blend);
            } else {
                const Point p[4] = {{x, 10}, {x + 20, 10}, {x + 20, 30}, {x, 30}};
                gl().drawSolidQuad(p, Color4B{1, 2, 3, 255});
            }
            x += 22;
        }
        gl().endFrame();
        EXPECT_EQ(gl().frameStats().drawCalls, c.drawCalls) << c.name;
    }
}

// Pictures are sent to GL once: a frame that draws what the last one drew
// uploads nothing, a render target drawn into every frame included.
TEST_F(GlesRendererTest, ASteadyFrameUploadsNothing) {
    Pictures pics(gl());
    Texture* picture = pics.add(checker(200, 100));
    Texture* rt = gl().createRenderTarget(kW, kH);
    TextStyle style;
    style.size = 20;
    Texture* text = gl().createTextureFromText("Score 120", style);
    auto frame = [&] {
        gl().beginFrame();
        gl().pushTarget(rt, true, Color4B{0, 0, 0, 255});
        draw(gl(), picture, quad(0, 0, 240, 160));
        gl().popTarget();
        draw(gl(), rt, quad(0, 0, 480, 320));
        draw(gl(), text, quad(10, 280, text->width(), text->height()));
        gl().endFrame();
    };
    frame();
    EXPECT_GE(gl().frameStats().uploadedBytes, uint64_t(200 * 100 * 4)) << "the first frame sends the pictures";
    frame();
    EXPECT_EQ(gl().frameStats().uploadedBytes, 0u);
    rt->release();
    text->release();
}

// A picture file that proves broken when first drawn is bad input from
// outside: one Warn line naming it, nothing drawn, the frame goes on.
TEST_F(GlesRendererTest, ABrokenPictureIsOneWarnLineAndDrawsNothing) {
    char dir[] = "/tmp/gles-broken-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string file = std::string(dir) + "/broken.png";
    // A PNG header of 64 x 64 pixels and nothing after it.
    const uint8_t head[33] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                              0, 0, 0, 64, 0, 0, 0, 64, 8, 6, 0, 0, 0, 0, 0, 0, 0};
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(head), sizeof head);
    Texture* broken = gl().createTextureFromPng(file, {}, 64, 64);
    ASSERT_NE(broken, nullptr);
    Log::startCapture();
    Log::takeCaptured();
    for (int i = 0; i < 2; ++i) {
        gl().setClearColor(Color4B{10, 20, 30, 255});
        gl().beginFrame();
        draw(gl(), broken, quad(0, 0, 480, 320));
        gl().endFrame();
    }
    const std::vector<LogEntry> lines = Log::takeCaptured();
    std::string all;
    for (const LogEntry& e : lines) all += std::string(1, Log::priorityLetter(e.priority)) + " " + e.text + "\n";
    ASSERT_EQ(lines.size(), 1u) << all;
    EXPECT_EQ(lines[0].priority, kBadInputSeverity);
    EXPECT_NE(lines[0].text.find(file), std::string::npos) << lines[0].text;
    EXPECT_TRUE(near(pixel(gl().readSurface(), 100, 100), {10, 20, 30, 255}, 0)) << "nothing drawn";
    broken->release();
    std::remove(file.c_str());
    rmdir(dir);
}

// A new context after the old one died: the same picture from the same
// textures (an image, a text, a file, a render target drawn again), no GL
// name of the dead context deleted in the new one. The same context handed
// again keeps everything.
TEST_F(GlesRendererTest, ANewContextRemakesEverythingAndTheSameOneKeepsIt) {
    const std::string file = std::string(TEST_ASSETS_DIR) + "/PauseScreen_bg.png";
    Pictures pics(gl());
    Texture* picture = pics.add(checker(90, 60));
    Texture* fromFile = gl().createTextureFromFile(file);
    ASSERT_NE(fromFile, nullptr) << file;
    pics.made.push_back(fromFile);
    Texture* rt = gl().createRenderTarget(kW / 2, kH / 2);
    TextStyle style;
    style.size = 24;
    Texture* text = gl().createTextureFromText("+10", style);
    pics.made.push_back(text);
    pics.made.push_back(rt);
    auto frame = [&] {
        gl().beginFrame();
        gl().pushTarget(rt, true, Color4B{0, 40, 0, 255});
        draw(gl(), picture, quad(10, 10, 100, 100));
        gl().popTarget();
        draw(gl(), fromFile, quad(0, 0, 480, 320));
        draw(gl(), rt, quad(240, 0, 240, 160));
        draw(gl(), picture, quad(20, 200, 90, 60));
        draw(gl(), text, quad(300, 250, text->width(), text->height()));
        gl().endFrame();
        return gl().readSurface();
    };
    const Image before = frame();

    // The same context again: nothing is sent anew.
    gl().surfaceCreated(kW, kH);
    const Image again = frame();
    EXPECT_EQ(gl().frameStats().uploadedBytes, 0u);
    EXPECT_EQ(gl().frameStats().contextsLost, 0);
    EXPECT_EQ(again.rgba, before.rgba);

    ASSERT_TRUE(target->loseContext()) << target->error;
    // Something else of the new context holds texture names now; ours of the
    // dead context carry the same numbers and must not take them down.
    GLuint foreign[4] = {0, 0, 0, 0};
    glGenTextures(4, foreign);
    for (GLuint name : foreign) {
        glBindTexture(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    }
    gl().surfaceCreated(kW, kH);
    const Image after = frame();
    EXPECT_EQ(gl().frameStats().contextsLost, 1);
    EXPECT_GT(gl().frameStats().uploadedBytes, 0u);
    EXPECT_TRUE(gltest::samePicture(before, after));
    EXPECT_EQ(after.rgba, before.rgba);
    for (Texture* t : pics.made) t->release();
    pics.made.clear();
    for (GLuint name : foreign) EXPECT_EQ(glIsTexture(name), GL_TRUE) << "texture " << name << " of the new context";
    glDeleteTextures(4, foreign);
}

// A grid effect on a node smaller than the window, flat (no amplitude): its
// content goes through the grid's framebuffer and back and must sit where the
// node draws it without the effect.
TEST_F(GlesRendererTest, AFlatGridShowsASmallerNodeAsWithoutTheEffect) {
    Node* holder = Node::create();
    holder->retain();
    holder->setContentSize(Size(200, 100));
    holder->setPosition(60, 40);
    LayerColor* left = LayerColor::create(Color4B{255, 0, 0, 255}, 100, 100);
    LayerColor* right = LayerColor::create(Color4B{0, 0, 255, 255}, 100, 100);
    LayerColor* top = LayerColor::create(Color4B{0, 255, 0, 255}, 200, 10);
    right->setPosition(100, 0);
    top->setPosition(0, 90);
    holder->addChild(left);
    holder->addChild(right);
    holder->addChild(top);
    setRenderer(&gl());
    auto picture = [&] {
        gl().setClearColor(Color4B{0, 0, 0, 255});
        gl().beginFrame();
        holder->visit(gl(), AffineTransform::identity(), 1.0f);
        gl().endFrame();
        return gl().readSurface();
    };
    const Image plain = picture();
    GridAction* flat = effects::waves3D(1, GridSize{4, 4}, 1, 0);
    flat->retain();
    flat->startWithTarget(holder);
    flat->update(0.5f);
    const Image gridded = picture();
    flat->stop();
    flat->release();
    holder->release();
    AutoreleasePool::shared().drain();  // the grid's framebuffer goes while its context is current

    ASSERT_EQ(gridded.width, plain.width);
    ASSERT_EQ(gridded.height, plain.height);
    // Window (60, 40)-(260, 140) at two pixels a point, rows from the top.
    EXPECT_TRUE(near(pixel(plain, 220, 500), {255, 0, 0, 255}, 3)) << "the plain picture is as worked out";
    EXPECT_TRUE(near(pixel(plain, 500, 500), {0, 0, 255, 255}, 3));
    EXPECT_TRUE(near(pixel(plain, 300, 370), {0, 255, 0, 255}, 3));
    long off = 0;
    for (int y = 0; y < plain.height; ++y)
        for (int x = 0; x < plain.width; ++x)
            if (!near(pixel(gridded, x, y), pixel(plain, x, y), 40)) ++off;
    EXPECT_LT(off, long(plain.width + plain.height) * 2) << off << " pixels differ";
}
