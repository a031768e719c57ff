// A scene drawn under each resolution policy on surfaces whose shape differs
// from the design's, for the renderers' tests: the picture must sit where the
// policy puts the design area (centred between clear bars for ShowAll), and a
// touch at the centre of a drawn box must come back, through the touch path
// (Touch::location, GLView::surfaceToWindow), on the node that drew it; and
// a picture of the whole window is the design area's, without the bars.
//
// The scene on the 480 x 320 design: a grey background over the whole design
// area, a red and a green box in opposite corners, a yellow picture in the
// middle (an unturned textured quad) and a blue picture turned a quarter (a
// turned one). Every expected box below is worked out by hand.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/base/GLView.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/input/Touch.h"
#include "engine/render/image/Image.h"
#include "engine/scene/Layer.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/SceneRoot.h"
#include "engine/scene/Sprite.h"

namespace letterbox {

using namespace engine;

struct PixelBox {
    float x0, y0, x1, y1;  // surface pixels, origin top left
};

struct Case {
    const char* name;
    int surfaceW, surfaceH;
    GLView::Policy policy;
    PixelBox design;  // the design area
    // red (0,0)-(60,40), green (420,280)-(480,320), yellow (200,140)-(280,180),
    // blue (90,220)-(110,260), in window points.
    PixelBox red, green, yellow, blue;
};

inline const std::vector<Case>& cases() {
    static const std::vector<Case> table = {
        // 600 x 300, ShowAll: min(600/480, 300/320) = 0.9375 pixels a point;
        // the design area is 450 x 300, (600 - 450) / 2 = 75 pixels of bar
        // left and right. x -> 75 + 0.9375 x, y -> 300 - 0.9375 y.
        {"600x300 show all", 600, 300, GLView::Policy::ShowAll, {75, 0, 525, 300},
         {75, 262.5f, 131.25f, 300}, {468.75f, 0, 525, 37.5f}, {262.5f, 131.25f, 337.5f, 168.75f},
         {159.375f, 56.25f, 178.125f, 93.75f}},
        // 480 x 640, ShowAll: min(1, 2) = 1 pixel a point; the design area is
        // 480 x 320, (640 - 320) / 2 = 160 pixels of bar above and below.
        // x -> x, y -> 480 - y.
        {"480x640 show all", 480, 640, GLView::Policy::ShowAll, {0, 160, 480, 480},
         {0, 440, 60, 480}, {420, 160, 480, 200}, {200, 300, 280, 340}, {90, 220, 110, 260}},
        // 600 x 300, ExactFit: 1.25 pixels a point across, 0.9375 down, no
        // bars. x -> 1.25 x, y -> 300 - 0.9375 y.
        {"600x300 exact fit", 600, 300, GLView::Policy::ExactFit, {0, 0, 600, 300},
         {0, 262.5f, 75, 300}, {525, 0, 600, 37.5f}, {250, 131.25f, 350, 168.75f},
         {112.5f, 56.25f, 137.5f, 93.75f}},
    };
    return table;
}

constexpr Color4B kBar{0, 0, 0, 255};  // the renderers' clear colour
constexpr Color4B kGrey{64, 64, 64, 255};
constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kGreen{0, 255, 0, 255};
constexpr Color4B kYellow{255, 255, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};

inline Image solidPicture(int w, int h, Color4B c) {
    Image img;
    img.width = w;
    img.height = h;
    for (int i = 0; i < w * h; ++i) img.rgba.insert(img.rgba.end(), {c.r, c.g, c.b, c.a});
    return img;
}

// The scene and the nodes a touch may land on. Made with the renderer that
// draws it (the current one), given back by release().
struct Scene {
    struct Thing {
        const char* name;
        Node* node;
        Color4B color;
        PixelBox Case::*box;
    };

    explicit Scene(Renderer& r) {
        root = engine::Scene::create();
        root->retain();
        root->addChild(LayerColor::create(kGrey, 480, 320));
        Node* red = LayerColor::create(kRed, 60, 40);
        Node* green = LayerColor::create(kGreen, 60, 40);
        green->setPosition(Point(420, 280));
        yellowPicture = r.createTextureFromImage(solidPicture(8, 4, kYellow));
        bluePicture = r.createTextureFromImage(solidPicture(4, 2, kBlue));
        Sprite* yellow = Sprite::createWithTexture(yellowPicture);
        yellow->setPosition(Point(240, 160));
        yellow->setScale(10);  // 80 x 40 points
        Sprite* blue = Sprite::createWithTexture(bluePicture);
        blue->setPosition(Point(100, 240));
        blue->setScale(10);  // 40 x 20 points, turned: 20 x 40
        blue->setRotation(90);
        things = {{"red", red, kRed, &Case::red},
                  {"green", green, kGreen, &Case::green},
                  {"yellow", yellow, kYellow, &Case::yellow},
                  {"blue", blue, kBlue, &Case::blue}};
        for (const Thing& t : things) root->addChild(t.node);
    }
    ~Scene() {
        root->release();
        AutoreleasePool::shared().drain();
        yellowPicture->release();
        bluePicture->release();
    }

    Image draw(Renderer& r) {
        r.beginFrame();
        root->visit(r, AffineTransform::identity(), 1.0f);
        r.endFrame();
        return r.readSurface();
    }

    engine::Scene* root = nullptr;
    Texture* yellowPicture = nullptr;
    Texture* bluePicture = nullptr;
    std::vector<Thing> things;
};

inline bool inside(const PixelBox& b, float x, float y, float margin) {
    return x >= b.x0 + margin && x <= b.x1 - margin && y >= b.y0 + margin && y <= b.y1 - margin;
}

inline std::string colourText(const uint8_t* p) {
    return "(" + std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," +
           std::to_string(p[3]) + ")";
}

// Every pixel whose centre lies clearly (a pixel and a half) inside one
// region has that region's colour: a box, the grey design area outside the
// boxes, or a bar outside the design area. Pixels on an edge are left out
// (rounding decides them).
inline void expectPicture(const Case& c, const Scene& scene, const Image& shot) {
    ASSERT_EQ(shot.width, c.surfaceW);
    ASSERT_EQ(shot.height, c.surfaceH);
    constexpr float kMargin = 1.5f;
    int wrong = 0;
    std::string first;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const float cx = float(x) + 0.5f, cy = float(y) + 0.5f;
            const char* region = nullptr;
            Color4B want{};
            bool nearEdge = false;
            for (const Scene::Thing& t : scene.things) {
                const PixelBox& b = c.*t.box;
                if (inside(b, cx, cy, kMargin)) region = t.name, want = t.color;
                else if (inside(b, cx, cy, -kMargin)) nearEdge = true;
            }
            if (!region && !nearEdge) {
                if (inside(c.design, cx, cy, kMargin)) region = "design area", want = kGrey;
                else if (!inside(c.design, cx, cy, -kMargin)) region = "bar", want = kBar;
            }
            if (!region) continue;
            const uint8_t* p = shot.rgba.data() + (size_t(y) * size_t(shot.width) + size_t(x)) * 4;
            if (p[0] != want.r || p[1] != want.g || p[2] != want.b || p[3] != want.a) {
                if (wrong++ == 0)
                    first = std::string(region) + " at pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                            ") is " + colourText(p);
            }
        }
    }
    EXPECT_EQ(wrong, 0) << c.name << ": pixels off their region's colour, the first: " << first;
}

// The window's picture (captureNode, the share picture) is the design area
// alone, without bars: the same pixels as that part of the surface.
inline void expectWindowPicture(const Case& c, const Scene& scene, const Image& shot) {
    const Image window = captureNode(scene.root);
    const int w = int(c.design.x1 - c.design.x0), h = int(c.design.y1 - c.design.y0);
    ASSERT_EQ(window.width, w) << c.name;
    ASSERT_EQ(window.height, h) << c.name;
    const int left = int(c.design.x0), top = int(c.design.y0);
    int wrong = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* a = window.rgba.data() + (size_t(y) * size_t(w) + size_t(x)) * 4;
            const uint8_t* b = shot.rgba.data() + (size_t(y + top) * size_t(shot.width) + size_t(x + left)) * 4;
            wrong += a[0] != b[0] || a[1] != b[1] || a[2] != b[2] || a[3] != b[3];
        }
    EXPECT_EQ(wrong, 0) << c.name << ": pixels of the window's picture unlike the surface's design area";
}

// A touch at the centre pixel of each box lands, in window points, inside
// that box's node and no other's.
inline void expectTouchesHit(const Case& c, const Scene& scene) {
    for (const Scene::Thing& t : scene.things) {
        const PixelBox& b = c.*t.box;
        const Touch touch(1, Point((b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2));
        const Point at = touch.location();
        for (const Scene::Thing& other : scene.things)
            EXPECT_EQ(other.node->boundingBox().containsPoint(at), &other == &t)
                << c.name << ": a touch at the centre of " << t.name << " (window point " << at.x << ", " << at.y
                << ") and " << other.name;
    }
}

// The view set for a case (design 480 x 320), and put back afterwards.
struct ViewFor {
    explicit ViewFor(const Case& c) {
        GLView::shared().setFrameSize(float(c.surfaceW), float(c.surfaceH));
        GLView::shared().setDesignResolutionSize(480, 320, c.policy);
    }
    ~ViewFor() { GLView::shared().reset(); }
};

}  // namespace letterbox
