// Sprites, sprite frames, progress timers, render textures and grid drawing.
#include "engine/actions/GridEffects.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/render/DrawTypes.h"
#include "engine/render/RendererInterface.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/render/image/Image.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/SceneRoot.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "scene_fixture.h"

namespace scenetest {
namespace {

// Each test starts with three PNGs of known size in a temporary asset directory and a renderer
// that records its draws. Most tests build nodes from those files, visit them with the identity
// transform, and compare the recorded vertices, colours and target depths with hand-worked values.
class SpriteTest : public SceneTest {
protected:
    // A failed ASSERT here is fatal, so googletest skips the test body rather than running it
    // without its pictures.
    void SetUp() override {
        SceneTest::SetUp();
        assets_ = useTempAssets();
        ASSERT_TRUE(writePng(assets_ + "pic.png", 40, 20));
        ASSERT_TRUE(writePng(assets_ + "other.png", 40, 20));
        ASSERT_TRUE(writePng(assets_ + "sheet.png", 100, 50));
        renderer.setRecording(true);
    }
    // Draws node (as a root) and gives back the one textured draw it made.
    const NullRenderer::DrawRecord& drawOnce(Node* node) {
        // Old records are cleared first, so the count of one covers this visit alone. The result
        // is a reference and not a copy, so callers read it before the next clear or visit.
        renderer.clearRecords();
        node->visit(renderer, AffineTransform::identity(), 1.0f);
        // ASSERT macros need a void function, so a wrong count is only reported here. With no draw
        // at all the static empty record is returned, and callers stop at their own check for four
        // vertices.
        EXPECT_EQ(renderer.draws().size(), 1u);
        static NullRenderer::DrawRecord none;
        return renderer.draws().empty() ? none : renderer.draws().front();
    }
    // Joined directly to file names, so the path has to end in a separator.
    std::string assets_;
};

Point at(const Vertex& v) { return Point(v.x, v.y); }

TEST_F(SpriteTest, SpriteFromFileTakesThePictureSize) {
    Sprite* s = Sprite::create("pic.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(40, 20));
    EXPECT_EQ(s->getAnchorPoint(), Point(0.5f, 0.5f));
    EXPECT_EQ(s->getTexture(), TextureCache::shared().find("pic.png"));
    EXPECT_EQ(logged("missing file", false), 0);
}

TEST_F(SpriteTest, MissingPictureLogsOnceAndTheSpriteStillWorks) {
    Sprite* a = Sprite::create("nothere.png");
    Sprite* b = Sprite::create("nothere.png");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The count covers both sprites: the second request for the same missing name must not log
    // again.
    EXPECT_EQ(logged("missing file: nothere.png"), 1);
    EXPECT_TRUE(a->getTexture()->isPlaceholder);
    // The placeholder still gives the sprite a size of one by one, so it can be placed, scaled and
    // drawn like a normal one.
    EXPECT_EQ(a->getContentSize(), Size(1, 1));
    a->setPosition(10, 10);
    a->setScale(3);
    Node* root = Node::create();
    root->addChild(a);
    root->visit(renderer, AffineTransform::identity(), 1);
    EXPECT_EQ(renderer.stats().triangleCalls, 1);
}

TEST_F(SpriteTest, DrawsAQuadWithTheFullTransform) {
    Sprite* s = Sprite::create("pic.png");
    s->setPosition(100, 100);
    s->setRotation(90);
    const auto& d = drawOnce(s);
    ASSERT_EQ(d.vertices.size(), 4u);
    // Vertices run bottom-left, bottom-right, top-left, top-right. The two triangles 0-1-2 and
    // 2-1-3 share the diagonal from 1 to 2.
    EXPECT_EQ(d.indices, (std::vector<int>{0, 1, 2, 2, 1, 3}));
    EXPECT_EQ(d.texture, s->getTexture());
    // 40 x 20 turned clockwise about its centre: bottom-left goes to top-left.
    EXPECT_TRUE(near(at(d.vertices[0]), Point(90, 120)));   // content (0, 0)
    // A clockwise quarter turn takes an offset (x, y) from the centre to (y, -x). This corner lies
    // at (20, -10) from the centre, which becomes (-10, -20), and from position (100, 100) that is
    // (90, 80).
    EXPECT_TRUE(near(at(d.vertices[1]), Point(90, 80)));    // content (40, 0)
    EXPECT_TRUE(near(at(d.vertices[2]), Point(110, 120)));  // content (0, 20)
    EXPECT_TRUE(near(at(d.vertices[3]), Point(110, 80)));   // content (40, 20)
    // Texture rows run top to bottom: content bottom is v = 1.
    EXPECT_EQ(d.vertices[0].u, 0);
    EXPECT_EQ(d.vertices[0].v, 1);
    EXPECT_EQ(d.vertices[3].u, 1);
    EXPECT_EQ(d.vertices[3].v, 0);
}

TEST_F(SpriteTest, FlipsSwapTextureCoordinates) {
    struct Case { bool fx, fy; float u0, v0; };
    // u0 and v0 are the coordinates expected at the bottom-left vertex, (0, 1) when nothing is
    // flipped. Vertex 3 is the opposite corner, so its values must be one minus these.
    const Case cases[] = {{false, false, 0, 1}, {true, false, 1, 1}, {false, true, 0, 0}, {true, true, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flipX " << c.fx << " flipY " << c.fy);
        Sprite* s = Sprite::create("pic.png");
        s->setFlipX(c.fx);
        s->setFlipY(c.fy);
        const auto& d = drawOnce(s);
        ASSERT_EQ(d.vertices.size(), 4u);
        EXPECT_EQ(d.vertices[0].u, c.u0);
        EXPECT_EQ(d.vertices[0].v, c.v0);
        EXPECT_EQ(d.vertices[3].u, 1 - c.u0);
        EXPECT_EQ(d.vertices[3].v, 1 - c.v0);
    }
}

TEST_F(SpriteTest, OpacityCascadesOnlyWhereTheParentCascadesAndTintColours) {
    struct Case { bool cascade; uint8_t parentOpacity, spriteOpacity, expectedAlpha; };
    // With cascading on, the opacities multiply: 128 * 128 / 255 is about 64. With it off the
    // sprite keeps its own 128, a parent at 255 changes nothing, and a parent at 0 hides the
    // sprite.
    const Case cases[] = {{true, 128, 128, 64}, {false, 128, 128, 128}, {true, 255, 51, 51}, {true, 0, 255, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cascade " << c.cascade << " parent " << int(c.parentOpacity));
        Node* parent = Node::create();
        parent->setCascadeOpacity(c.cascade);
        parent->setOpacity(c.parentOpacity);
        Sprite* s = Sprite::create("pic.png");
        s->setOpacity(c.spriteOpacity);
        s->setColor(Color3B{200, 100, 50});
        parent->addChild(s);
        renderer.clearRecords();
        parent->visit(renderer, AffineTransform::identity(), 1.0f);
        if (c.expectedAlpha == 0) {
            EXPECT_TRUE(renderer.draws().empty()) << "fully transparent: nothing to draw";
            continue;
        }
        ASSERT_EQ(renderer.draws().size(), 1u);
        const Color4B col = renderer.draws()[0].vertices[2].color;
        // The tolerance of one leaves room for rounding in the product. The colour channels are
        // compared exactly, because the tint must reach the vertices without being multiplied by
        // alpha.
        EXPECT_NEAR(col.a, c.expectedAlpha, 1);
        EXPECT_EQ(col.r, 200);
        EXPECT_EQ(col.g, 100);
        EXPECT_EQ(col.b, 50);
    }
}

TEST_F(SpriteTest, SetTextureKeepsTheTextureRect) {
    Sprite* s = Sprite::create("sheet.png");
    s->setTextureRect(Rect(10, 5, 30, 20));
    EXPECT_EQ(s->getContentSize(), Size(30, 20));
    Texture* other = TextureCache::shared().addImage("pic.png");
    s->setTexture(other);
    EXPECT_EQ(s->getTexture(), other);
    // The new picture is 40 x 20, so a reset to the whole texture would show up here and in the
    // content size below.
    EXPECT_TRUE(near(s->getTextureRect(), Rect(10, 5, 30, 20)));
    EXPECT_EQ(s->getContentSize(), Size(30, 20));
    EXPECT_EQ(other->retainCount(), 2u) << "cache + sprite";
}

TEST_F(SpriteTest, FramesShowPartOfASheet) {
    Texture* sheet = TextureCache::shared().addImage("sheet.png");
    SpriteFrame* frame = SpriteFrame::create(sheet, Rect(50, 0, 25, 50));
    SpriteFrameCache::shared().addFrame(frame, "part");
    // Draining drops the pool's reference, so the raw frame pointer used below stays valid only
    // because the cache holds its own.
    AutoreleasePool::shared().drain();  // the cache keeps the frame
    ASSERT_EQ(SpriteFrameCache::shared().find("part"), frame);

    Sprite* s = Sprite::createWithSpriteFrameName("part");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(25, 50));
    const auto& d = drawOnce(s);
    ASSERT_EQ(d.vertices.size(), 4u);
    // The frame starts at x = 50 and is 25 wide on a sheet of 100, so u runs from 50 / 100 = 0.5
    // to 75 / 100 = 0.75.
    EXPECT_FLOAT_EQ(d.vertices[0].u, 0.5f);
    EXPECT_FLOAT_EQ(d.vertices[3].u, 0.75f);

    // An unknown frame name gives null, unlike a missing picture file, which gives a sprite with a
    // placeholder.
    EXPECT_EQ(Sprite::createWithSpriteFrameName("absent"), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrame(nullptr), nullptr);

    // Another frame swaps both picture and rectangle.
    Sprite* t = Sprite::create("pic.png");
    t->setDisplayFrame(frame);
    EXPECT_EQ(t->getTexture(), sheet);
    EXPECT_EQ(t->getContentSize(), Size(25, 50));
}

// ------------------------------------------------------------------ progress timer

std::vector<Point> corners(const ProgressTimer::Geometry& g, Size content) {
    // Dividing by the content size turns points into fractions, so the tables below do not depend
    // on the picture: x = 25 on a width of 100 becomes 0.25. Both sides of the content must be
    // non-zero.
    std::vector<Point> out;
    for (const Vertex& v : g.vertices) out.push_back(Point(v.x / content.width, v.y / content.height));
    return out;
}

::testing::AssertionResult samePoints(const std::vector<Point>& got, const std::vector<Point>& want) {
    // Sizes are compared first because the loop uses one index for both lists.
    if (got.size() != want.size())
        return ::testing::AssertionFailure() << "expected " << want.size() << " points, got " << got.size();
    for (size_t i = 0; i < got.size(); ++i)
        if (!near(got[i], want[i], 1e-4f)) return ::testing::AssertionFailure() << "point " << i << ": " << near(got[i], want[i]).message();
    return ::testing::AssertionSuccess();
}

TEST_F(SpriteTest, ProgressBarUncoversFromTheMidpointAlongTheChangeRate) {
    struct Case {
        const char* name;
        Point midpoint, rate;
        float percent;
        bool reverse;
        std::vector<Point> quad;  // bl, br, tl, tr as fractions of the content
    };
    // On an axis with rate 1, the strip covers the fraction p = percent / 100 and starts at
    // midpoint * (1 - p). Midpoint 0.5 at 50 percent gives 0.25 to 0.75, and midpoint 1 at 25
    // percent gives 0.75 to 1. An axis with rate 0 is always shown in full, and reversing mirrors
    // the midpoint, so 0 acts as 1.
    const Case cases[] = {
        {"from the left", {0, 0.5f}, {1, 0}, 25, false, {{0, 0}, {0.25f, 0}, {0, 1}, {0.25f, 1}}},
        {"from the right", {1, 1}, {1, 0}, 25, false, {{0.75f, 0}, {1, 0}, {0.75f, 1}, {1, 1}}},
        {"from the bottom", {0, 0}, {0, 1}, 40, false, {{0, 0}, {1, 0}, {0, 0.4f}, {1, 0.4f}}},
        {"from the centre, both axes", {0.5f, 0.5f}, {1, 1}, 50, false,
         {{0.25f, 0.25f}, {0.75f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f}}},
        {"reversed grows from the other side", {0, 0.5f}, {1, 0}, 25, true, {{0.75f, 0}, {1, 0}, {0.75f, 1}, {1, 1}}},
        {"full", {0, 0}, {1, 0}, 100, false, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgressTimer* t = ProgressTimer::create(Sprite::create("sheet.png"));
        t->setType(ProgressTimer::Type::Bar);
        t->setMidpoint(c.midpoint);
        t->setBarChangeRate(c.rate);
        t->setReverseDirection(c.reverse);
        t->setPercentage(c.percent);
        auto g = t->geometry();
        EXPECT_TRUE(samePoints(corners(g, t->getContentSize()), c.quad));
        EXPECT_EQ(g.indices, (std::vector<int>{0, 1, 2, 2, 1, 3}));
        // Texture coordinates follow the uncovered part (v = 0 is the top row).
        ASSERT_EQ(g.vertices.size(), 4u);
        // The sprite shows the whole sheet, so position fractions and texture coordinates match: u
        // at the bottom-right is its x, and v at the top-left is one minus its y. The bar filled
        // 40 percent from the bottom therefore expects v = 0.6.
        EXPECT_NEAR(g.vertices[1].u, c.quad[1].x, 1e-4f);
        EXPECT_NEAR(g.vertices[2].v, 1 - c.quad[2].y, 1e-4f);
    }
}

TEST_F(SpriteTest, RadialProgressFansClockwiseFromTwelve) {
    struct Case {
        const char* name;
        float percent;
        bool reverse;
        std::vector<Point> fan;  // centre first, then the rim in sweep order
    };
    // The sweep is measured on the content scaled to a unit square, not in points: 12.5 percent is
    // 45 degrees and ends exactly on the corner, although the sheet is 100 x 50. The rim gains a
    // point at each corner it passes, so 25 percent goes from (0.5, 1) through (1, 1) to (1, 0.5).
    // A whole turn ends by repeating its first rim point.
    const Case cases[] = {
        {"a quarter", 25, false, {{0.5f, 0.5f}, {0.5f, 1}, {1, 1}, {1, 0.5f}}},
        {"a half", 50, false, {{0.5f, 0.5f}, {0.5f, 1}, {1, 1}, {1, 0}, {0.5f, 0}}},
        {"an eighth", 12.5f, false, {{0.5f, 0.5f}, {0.5f, 1}, {1, 1}}},
        {"a quarter, anticlockwise", 25, true, {{0.5f, 0.5f}, {0.5f, 1}, {0, 1}, {0, 0.5f}}},
        {"whole", 100, false, {{0.5f, 0.5f}, {0.5f, 1}, {1, 1}, {1, 0}, {0, 0}, {0, 1}, {0.5f, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgressTimer* t = ProgressTimer::create(Sprite::create("sheet.png"));
        // No type is set in this test, so radial has to be the default.
        EXPECT_EQ(t->getType(), ProgressTimer::Type::Radial);
        t->setReverseDirection(c.reverse);
        t->setPercentage(c.percent);
        auto g = t->geometry();
        std::vector<Point> got = corners(g, t->getContentSize());
        // An eighth ends exactly on the corner: the corner and the end coincide.
        if (c.percent == 12.5f && got.size() == 4) got.pop_back();
        EXPECT_TRUE(samePoints(got, c.fan));
        // The centre plus n rim points make n - 1 triangles: the whole turn has 7 vertices, hence
        // 5 triangles and 15 indices. The untrimmed vertices are counted, so a doubled end point
        // in the eighth case needs its own triangle too.
        EXPECT_EQ(g.indices.size(), size_t(3 * (g.vertices.size() - 2)));
        for (size_t i = 0; i < g.indices.size(); i += 3) EXPECT_EQ(g.indices[i], 0) << "a fan around the centre";
    }
}

TEST_F(SpriteTest, ProgressPercentageIsClampedAndZeroDrawsNothing) {
    ProgressTimer* t = ProgressTimer::create(Sprite::create("sheet.png"));
    EXPECT_EQ(t->getContentSize(), Size(100, 50));
    t->setPercentage(150);
    EXPECT_EQ(t->getPercentage(), 100);
    t->setPercentage(-3);
    EXPECT_EQ(t->getPercentage(), 0);
    EXPECT_TRUE(t->geometry().vertices.empty());
    // NaN compares false with every number, so an ordinary range check can let it through. It
    // needs handling of its own, and the log count shows that this happened.
    t->setPercentage(std::nanf(""));
    EXPECT_EQ(t->getPercentage(), 0);
    EXPECT_EQ(logged("ProgressTimer: percentage is not a number, using 0"), 1);

    t->setPercentage(50);
    t->setPosition(200, 100);
    renderer.clearRecords();
    t->visit(renderer, AffineTransform::identity(), 1);
    ASSERT_EQ(renderer.draws().size(), 1u);
    // Drawn through the timer's transform: its centre is at its position.
    EXPECT_TRUE(near(at(renderer.draws()[0].vertices[0]), Point(200, 100)));

    // A timer without a sprite is still created, and its geometry is simply empty.
    EXPECT_TRUE(ProgressTimer::create(nullptr)->geometry().vertices.empty());
}

// ------------------------------------------------------------------ render texture and grid

TEST_F(SpriteTest, RenderTextureDrawsIntoItsTargetAndSaves) {
    std::string writable = makeTempDir();
    FileUtils::setWritableDir(writable);
    // Set before the render texture is created, since its size in pixels depends on this scale:
    // 100 x 50 points become 200 x 100 pixels, while the content size stays in points.
    renderer.setSurfacePixels(Size(960, 640));  // two pixels per point
    RenderTexture* rt = RenderTexture::create(100, 50);
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->texture()->width(), 200);
    EXPECT_EQ(rt->texture()->height(), 100);
    EXPECT_EQ(rt->getContentSize(), Size(100, 50));

    rt->begin();
    EXPECT_EQ(renderer.targetDepth(), 1);
    Sprite::create("pic.png")->visit(renderer, AffineTransform::identity(), 1);
    rt->end();
    // end() must undo the push made by begin(), or later drawing would still go into the texture.
    EXPECT_EQ(renderer.targetDepth(), 0);
    ASSERT_EQ(renderer.draws().size(), 1u);
    EXPECT_EQ(renderer.draws()[0].targetDepth, 1) << "drawn while the target was pushed";

    Image px = rt->readPixels();
    EXPECT_EQ(px.width, 200);
    EXPECT_EQ(px.height, 100);
    ASSERT_TRUE(rt->saveToFile("shot.png"));
    int w = 0, h = 0;
    // The saved picture has the pixel size, not the size in points.
    ASSERT_TRUE(readPngSize(writable + "shot.png", w, h));
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 100);
    // A name that climbs out of the writable directory is refused.
    EXPECT_FALSE(rt->saveToFile("../escape.png"));
    // One zero side is enough for creation to fail with null.
    EXPECT_EQ(RenderTexture::create(0, 10), nullptr);
}

TEST_F(SpriteTest, CaptureNodeDrawsTheTreeIntoASurfaceSizedImage) {
    renderer.setSurfacePixels(Size(640, 400));
    Scene* scene = Scene::create();
    scene->addChild(Sprite::create("pic.png"));
    scene->addChild(LayerColor::create(Color4B{1, 2, 3, 255}));
    Image img = captureNode(scene);
    EXPECT_EQ(img.width, 640);
    EXPECT_EQ(img.height, 400);
    // Four bytes for each pixel, with no padding between rows.
    EXPECT_EQ(img.rgba.size(), size_t(640 * 400 * 4));
    // One push matched by one pop leaves the renderer on the target it had before the capture.
    EXPECT_EQ(renderer.stats().pushes, 1);
    EXPECT_EQ(renderer.stats().pops, 1);
    // The sprite is recorded as a textured draw and the colour layer as a quad, so each list holds
    // one entry.
    ASSERT_EQ(renderer.draws().size(), 1u);
    ASSERT_EQ(renderer.quads().size(), 1u);
    EXPECT_EQ(renderer.draws()[0].targetDepth, 1);
    EXPECT_EQ(renderer.quads()[0].targetDepth, 1);
}

TEST_F(SpriteTest, ActiveGridDrawsTheNodeOffscreenThenThroughTheMesh) {
    Sprite* s = Sprite::create("sheet.png");
    s->setAnchorPoint(Point(0, 0));
    s->setPosition(10, 20);
    Sprite* child = Sprite::create("pic.png");
    s->addChild(child);
    auto* grid = new GridBase(GridSize{2, 2}, s->getContentSize(), false);
    s->setGrid(grid);
    // new starts the count at one and setGrid() adds another, so this release leaves the node as
    // sole owner. The pointer must not be used once the grid is taken off the node.
    grid->release();
    EXPECT_EQ(grid->retainCount(), 1u) << "the node retains its grid";

    // Inactive grid: drawn normally.
    s->visit(renderer, AffineTransform::identity(), 1);
    EXPECT_EQ(renderer.stats().pushes, 0);
    EXPECT_EQ(renderer.draws().size(), 2u);

    grid->setActive(true);
    renderer.clearRecords();
    s->visit(renderer, AffineTransform::identity(), 1);
    // The sprite and its child share a single offscreen pass, so there is one push and not one for
    // each node.
    EXPECT_EQ(renderer.stats().pushes, 1);
    ASSERT_EQ(renderer.draws().size(), 3u);  // sprite + child offscreen, then the mesh
    EXPECT_EQ(renderer.draws()[0].targetDepth, 1);
    EXPECT_EQ(renderer.draws()[1].targetDepth, 1);
    const auto& mesh = renderer.draws()[2];
    EXPECT_EQ(mesh.targetDepth, 0);
    // A grid of 2 x 2 cells has (2 + 1) * (2 + 1) = 9 corners, and neighbouring cells share them.
    EXPECT_EQ(mesh.vertices.size(), 9u);  // 3 x 3 corners
    // Offscreen, the content is drawn in its own points from the target's
    // corner (the target is the content's size), not moved or stretched.
    float minX = 1e9f, maxX = 0;
    for (const Vertex& v : renderer.draws()[0].vertices) {
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
    }
    // The node stands at x = 10, yet its offscreen copy starts at 0: the position is left out here
    // and applied only when the mesh is drawn.
    EXPECT_NEAR(minX, 0, 1e-3f);
    EXPECT_NEAR(maxX, s->getContentSize().width, 1e-3f);
    ASSERT_LT(s->getContentSize().width, 480) << "the case must tell the two apart";
    // The mesh lands where the node is.
    minX = 1e9f;
    // Both minimums start far above any real coordinate, so the first vertex replaces them. minX
    // was reset because it still held the offscreen result.
    float minY = 1e9f;
    for (const Vertex& v : mesh.vertices) {
        minX = std::min(minX, v.x);
        minY = std::min(minY, v.y);
    }
    // With the anchor at (0, 0), the lowest mesh corner falls exactly on the position (10, 20).
    EXPECT_NEAR(minX, 10, 1e-3f);
    EXPECT_NEAR(minY, 20, 1e-3f);

    s->setGrid(nullptr);
    renderer.clearRecords();
    s->visit(renderer, AffineTransform::identity(), 1);
    // Without a grid the node is back to two direct draws, the sprite and its child, and no mesh.
    EXPECT_EQ(renderer.draws().size(), 2u);
}

}  // namespace
}  // namespace scenetest
