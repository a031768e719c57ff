// Scene transitions: every kind drawn for real into an offscreen SDL target
// (half way it shows something other than either scene, it ends with the
// incoming scene running, and its direction is the one its name says), and
// the lifecycle around the hand-over.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "engine/base/GLView.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/director/Transitions.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/RendererInterface.h"
#include "engine/render/TextureCache.h"
#include "engine/render/image/Image.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneRoot.h"
#include "scene_fixture.h"

namespace scenetest {
namespace {

// Steps scene transitions frame by frame and checks them in two ways: by the pixels they draw and
// by the state they leave behind. Picture tests build a red and a blue scene, photograph each
// alone, let start() hand a transition to the shared director, advance it with frames() and
// compare what the running scene draws with those photographs or with colours at chosen points.
// Lifecycle tests use the base fixture's renderer and look at enter and exit counts, touches,
// hooks and ownership. The director, touch dispatcher, random source and current renderer are
// shared by the whole process, so the fixtures reset them around each test, and endRun() clears
// the director between runs inside one test.
constexpr Color4B kOutColor{200, 40, 40, 255};
constexpr Color4B kInColor{40, 40, 200, 255};
constexpr Color4B kBlack{0, 0, 0, 255};

// Counts what the director and the transition send to a scene.
class CountingScene : public Scene {
public:
    // The scene comes back autoreleased, so a test that looks at it after the pool drains, or
    // after the director drops it, must retain it first.
    static CountingScene* make() { return createAutoreleased<CountingScene>(); }
    void onEnter() override {
        ++enters;
        Scene::onEnter();
    }
    void onExit() override {
        ++exits;
        Scene::onExit();
    }
    // Counts catch a scene that is entered twice or left and entered again, which isRunning()
    // alone would not show.
    int enters = 0, exits = 0;
};

// A full-window colour with a small square of accent, so no two scenes (and
// no mirrored copy of one) look alike.
CountingScene* colourScene(Color4B colour, Color4B accent, Point accentAt) {
    // The accent is added after the full-window colour, so that it lies on top of it.
    CountingScene* s = CountingScene::make();
    s->addChild(LayerColor::create(colour));
    LayerColor* mark = LayerColor::create(accent, 40, 40);
    mark->setPosition(accentAt);
    s->addChild(mark);
    return s;
}

// Averages the difference over the red, green and blue bytes and leaves alpha out. Pure kOutColor
// against pure kInColor gives (160 + 0 + 160) / 3, about 106.7. Pictures of different size, or an
// empty first one, give -1, which no real mean can be.
double meanAbsDiff(const Image& a, const Image& b) {
    if (a.width != b.width || a.height != b.height || a.rgba.empty()) return -1;
    uint64_t sum = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4)
        for (int c = 0; c < 3; ++c) sum += uint64_t(std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])));
    // Three bytes out of each four were summed, so a 480 x 320 picture divides by 460800.
    return double(sum) / double(a.rgba.size() / 4 * 3);
}

// Share of pixels that are not (nearly) black.
double litShare(const Image& img) {
    // A pixel is lit when its brightest channel is above 30: (31, 0, 0) counts and (30, 30, 30)
    // does not. An empty picture has a share of 0.
    size_t lit = 0, n = img.rgba.size() / 4;
    for (size_t i = 0; i < img.rgba.size(); i += 4)
        lit += std::max({img.rgba[i], img.rgba[i + 1], img.rgba[i + 2]}) > 30 ? 1 : 0;
    return n ? double(lit) / double(n) : 0;
}

// Picks the kinds that turn a card and so stand edge-on half way, where a plain difference from
// both scenes would also be met by an all black window.
bool isFlipKind(TransitionKind k) {
    switch (k) {
        case TransitionKind::FlipX:
        case TransitionKind::FlipY:
        case TransitionKind::FlipAngular:
        case TransitionKind::ZoomFlipX:
        case TransitionKind::ZoomFlipY:
        case TransitionKind::ZoomFlipAngular: return true;
        default: return false;
    }
}

// The pixel at a window point (origin bottom left) of a 480 x 320 picture.
Color4B pixelAt(const Image& img, float x, float y) {
    // Image rows run from the top while window points run from the bottom, so y = 300 reads row
    // 319 - 300 = 19. Points outside are clamped to the nearest edge pixel, which needs a picture
    // that is not empty.
    int px = std::clamp(int(x), 0, img.width - 1), py = std::clamp(img.height - 1 - int(y), 0, img.height - 1);
    // Widening to size_t before the multiplication keeps the byte offset from being worked out in
    // int.
    const uint8_t* p = &img.rgba[(size_t(py) * img.width + px) * 4];
    return Color4B{p[0], p[1], p[2], p[3]};
}

::testing::AssertionResult looksLike(Color4B got, Color4B want, int tolerance = 16) {
    // Each colour channel must be within the tolerance by itself, and alpha is ignored. At the
    // default of 16 the red, blue and black used here cannot be taken for one another, as some
    // channel differs by at least 40 in each pair.
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    // The casts make the channels print as numbers, since a byte-sized type would be streamed as a
    // character.
    return ::testing::AssertionFailure() << "expected rgb(" << int(want.r) << ", " << int(want.g) << ", "
                                         << int(want.b) << "), got rgb(" << int(got.r) << ", " << int(got.g) << ", "
                                         << int(got.b) << ")";
}

// The table is indexed by the enum's value, so its order must follow TransitionKind. A surplus
// name fails to compile, but one too few leaves a null pointer in the last place. The names also
// become parts of file names in keep().
const char* kindName(TransitionKind k) {
    static const char* names[kTransitionKindCount] = {
        "CrossFade", "FadeColor", "FadeTilesBottomLeft", "FadeTilesDown", "FadeTilesTopRight", "FadeTilesUp",
        "FlipAngular", "FlipX", "FlipY", "JumpZoom", "MoveInBottom", "MoveInLeft", "MoveInRight", "MoveInTop",
        "PageTurn", "Progress", "ProgressHorizontal", "ProgressInOut", "ProgressOutIn", "ProgressRadialCCW",
        "ProgressRadialCW", "ProgressVertical", "RotoZoom", "ShrinkGrow", "SlideInBottom", "SlideInLeft",
        "SlideInRight", "SlideInTop", "SplitCols", "SplitRows", "TurnOffTiles", "ZoomFlipAngular", "ZoomFlipX",
        "ZoomFlipY"};
    int i = int(k);
    return i >= 0 && i < kTransitionKindCount ? names[i] : "?";
}

class TransitionTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // The view is set after the reset, and the same pair of calls is repeated wherever a test
        // resets the director part way.
        Director::shared().reset();
        Director::shared().setOpenGLView(&GLView::shared());
        // A running transition switches touches off and a test may stop in the middle of one, so
        // both SetUp and TearDown switch them on by hand.
        TouchDispatcher::shared().setEnabled(true);
        // A fixed seed makes whatever draws on Random repeat from run to run; TearDown gives the
        // system source back.
        Random::seed(7);
    }
    void TearDown() override {
        Director::shared().reset();
        TouchDispatcher::shared().setEnabled(true);
        Random::useSystem();
        SceneTest::TearDown();
    }
    void frames(int n) {
        // Time moves only through these steps, so 30 frames are half a second however long the
        // drawing takes.
        for (int i = 0; i < n; ++i) Director::shared().drawFrame(1.0f / 60);
    }
    // Runs out as the running scene and starts a transition of kind to in.
    TransitionScene* start(TransitionKind kind, Scene* out, Scene* in, float duration = 1.0f,
                           Color3B colour = Color3B{0, 0, 0}) {
        // Held across the frame that drains the pool, until the transition holds it.
        in->retain();
        // When a scene is already running, out is not used and the transition leaves from the
        // running scene instead. The extra frame makes out the running scene before it is
        // replaced.
        if (Director::shared().getRunningScene() == nullptr) {
            Director::shared().runWithScene(out);
            frames(1);
        }
        TransitionScene* t = createTransition(kind, duration, in, colour);
        // From here the transition keeps the incoming scene alive. If createTransition refused and
        // returned null, this may be the last hold on it.
        in->release();
        // This only asks for the change; the director carries it out in a later frame. After a
        // refusal the outgoing scene simply goes on running, and the caller gets null.
        if (t) Director::shared().replaceScene(t);
        return t;
    }
};

// ---------------------------------------------------------------- pictures

class TransitionPictureTest : public TransitionTest {
protected:
    void SetUp() override {
        TransitionTest::SetUp();
        // At 480 x 320 one pixel stands for one window point, which lets the tests probe the
        // picture with scene coordinates.
        sdl_ = SdlRenderer::createOffscreen(480, 320);
        ASSERT_NE(sdl_, nullptr);
        setRenderer(sdl_.get());
    }
    void TearDown() override {
        // The engine holds only a plain pointer to the renderer, so it is pointed back at the base
        // fixture's one before the SDL renderer is destroyed.
        setRenderer(&renderer);
        sdl_.reset();
        TransitionTest::TearDown();
    }
    // Draws a node tree directly, without the director, so taking a picture lets no time pass and
    // does not move a transition on.
    Image shot(Node* root) {
        sdl_->beginFrame();
        if (root) root->visit(*sdl_, AffineTransform::identity(), 1.0f);
        sdl_->endFrame();
        return sdl_->readSurface();
    }
    // While a transition runs, it is itself the running scene, so this pictures the mix and not
    // one of the two scenes.
    Image shotOfRunning() { return shot(Director::shared().getRunningScene()); }
    // Writes nothing unless TRANSITION_SHOTS names a directory; with /tmp/shots, the picture
    // FlipX-1q goes to /tmp/shots/FlipX-1q.png.
    void keep(const Image& img, const std::string& name) {
        if (const char* dir = std::getenv("TRANSITION_SHOTS")) sdl_->savePng(img, std::string(dir) + "/" + name + ".png");
    }

    // Starts kind from the red scene to the blue one and runs to progress t.
    struct Run {
        // Both scenes are retained from startRun() to endRun(), so their counters can be read
        // after the director has dropped them.
        CountingScene* out;
        CountingScene* in;
        // Not retained: use it only while the director still runs the transition. It is null when
        // the transition was refused.
        TransitionScene* transition;
        Image outPicture, inPicture;
    };
    Run startRun(TransitionKind kind, Color3B colour = Color3B{0, 0, 0}) {
        Run run;
        run.out = colourScene(kOutColor, Color4B{255, 255, 255, 255}, Point(20, 20));
        run.in = colourScene(kInColor, Color4B{250, 220, 0, 255}, Point(400, 250));
        // The reference pictures are taken before either scene is run, so they show each scene
        // alone, with no transition involved.
        run.outPicture = shot(run.out);
        run.inPicture = shot(run.in);
        // Held by the test, which looks at them after the director lets go.
        run.out->retain();
        run.in->retain();
        run.transition = start(kind, run.out, run.in, 1.0f, colour);
        return run;
    }
    void endRun(Run& run) {
        // The order matters: the director lets go first, the pool then drops what was waiting in
        // it, and last go the test's own holds, after which the Run's pointers must not be used.
        // With no running scene left, the next start() runs its new outgoing scene.
        Director::shared().reset();
        Director::shared().setOpenGLView(&GLView::shared());
        AutoreleasePool::shared().drain();
        run.out->release();
        run.in->release();
    }

    std::unique_ptr<SdlRenderer> sdl_;
};

TEST_F(TransitionPictureTest, EveryKindShowsAMixHalfWayAndEndsWithTheIncomingScene) {
    // One test walks through the kinds, so the trace line is what tells which of them failed.
    for (int k = 0; k < kTransitionKindCount; ++k) {
        TransitionKind kind = TransitionKind(k);
        SCOPED_TRACE(kindName(kind));
        Run run = startRun(kind);
        ASSERT_NE(run.transition, nullptr);
        // Guards the later checks: were the two scenes alike, a difference from both would prove
        // nothing. They are about 107 apart, against the 50 asked for.
        EXPECT_GT(meanAbsDiff(run.outPicture, run.inPicture), 50) << "the two scenes differ to begin with";

        frames(15);
        // The variable is tested here as well as in keep(), which saves a drawing and a read-back
        // when no pictures are wanted.
        if (std::getenv("TRANSITION_SHOTS")) keep(shotOfRunning(), std::string(kindName(kind)) + "-1q");
        frames(15);  // 30 steps of 1/60 s of a 1 s transition
        EXPECT_EQ(Director::shared().getRunningScene(), run.transition);
        EXPECT_NEAR(run.transition->progress(), 0.5f, 0.01f);
        Image mid = shotOfRunning();
        keep(mid, kindName(kind));
        // The limit of 8 is low on purpose, as kinds mix very differently; a plain half-and-half
        // blend is about 53 away from either scene.
        EXPECT_GT(meanAbsDiff(mid, run.outPicture), 8) << "half way must not still be the outgoing scene";
        EXPECT_GT(meanAbsDiff(mid, run.inPicture), 8) << "half way must not already be the incoming scene";
        // Edge-on at the middle: seen from off the axis a face still shows.
        if (isFlipKind(kind) || kind == TransitionKind::PageTurn) {
            EXPECT_GT(litShare(mid), 0.02) << "a 3D kind half way must show a face, not a black window";
        }

        frames(15);
        if (std::getenv("TRANSITION_SHOTS")) keep(shotOfRunning(), std::string(kindName(kind)) + "-3q");
        // Counts frames since half way, starting with the 15 just run. The stop at 120 turns a
        // transition that never ends into a failure rather than a hang.
        int n = 15;
        while (Director::shared().getRunningScene() != run.in && n < 120) {
            frames(1);
            ++n;
        }
        EXPECT_EQ(Director::shared().getRunningScene(), run.in) << "after " << n << " more frames";
        // Half a second is 30 frames; 29 leaves one frame of slack for the rounding of summed
        // float steps.
        EXPECT_GE(n, 29) << "the transition lasts its duration";
        EXPECT_TRUE(run.in->isRunning());
        // One enter and no exit: the scene stays entered across the hand-over and is not left and
        // entered afresh.
        EXPECT_EQ(run.in->enters, 1);
        EXPECT_EQ(run.in->exits, 0);
        EXPECT_FALSE(run.out->isRunning());
        EXPECT_TRUE(TouchDispatcher::shared().isEnabled());
        EXPECT_LT(meanAbsDiff(shotOfRunning(), run.inPicture), 0.5) << "and then only the incoming scene shows";
        endRun(run);
    }
}

// What shows where, half way: the direction each name promises. "in" and
// "out" are the scenes' colours; the accents are kept away from these points.
TEST_F(TransitionPictureTest, HalfWayEachKindMovesTheWayItsNameSays) {
    enum Want { In, Out, Black };
    struct Probe {
        float x, y;
        Want want;
    };
    // One row per kind, with points in window coordinates from the bottom left: MoveInLeft wants
    // blue at (100, 160) and red at (420, 160). Kinds may be left out; CrossFade and TurnOffTiles
    // have no direction and get a test of their own.
    struct Case {
        TransitionKind kind;
        std::vector<Probe> probes;
    } cases[] = {
        {TransitionKind::MoveInLeft, {{100, 160, In}, {420, 160, Out}}},
        {TransitionKind::MoveInRight, {{420, 160, In}, {60, 160, Out}}},
        {TransitionKind::MoveInTop, {{240, 300, In}, {240, 40, Out}}},
        {TransitionKind::MoveInBottom, {{240, 40, In}, {240, 300, Out}}},
        {TransitionKind::SlideInLeft, {{100, 160, In}, {420, 160, Out}}},
        {TransitionKind::SlideInRight, {{420, 160, In}, {60, 160, Out}}},
        {TransitionKind::SlideInTop, {{240, 300, In}, {240, 40, Out}}},
        {TransitionKind::SlideInBottom, {{240, 40, In}, {240, 300, Out}}},
        {TransitionKind::ProgressHorizontal, {{100, 160, In}, {400, 160, Out}}},
        {TransitionKind::ProgressVertical, {{240, 60, In}, {240, 260, Out}}},
        {TransitionKind::ProgressInOut, {{240, 160, In}, {60, 300, Out}}},
        {TransitionKind::ProgressOutIn, {{240, 160, Out}, {60, 300, In}}},
        {TransitionKind::ProgressRadialCW, {{400, 160, In}, {80, 160, Out}}},
        {TransitionKind::ProgressRadialCCW, {{80, 160, In}, {400, 160, Out}}},
        {TransitionKind::Progress, {{60, 40, In}, {380, 300, Out}}},
        {TransitionKind::FadeTilesUp, {{240, 20, In}, {240, 300, Out}}},
        {TransitionKind::FadeTilesDown, {{240, 300, In}, {240, 20, Out}}},
        {TransitionKind::FadeTilesTopRight, {{100, 30, In}, {450, 300, Out}}},
        {TransitionKind::FadeTilesBottomLeft, {{450, 300, In}, {100, 30, Out}}},
        {TransitionKind::SplitCols, {{80, 40, In}, {240, 300, In}, {240, 100, Out}}},
        {TransitionKind::SplitRows, {{60, 50, In}, {420, 160, In}, {200, 160, Out}}},
        {TransitionKind::PageTurn, {{470, 10, In}, {10, 310, Out}}},
        {TransitionKind::FadeColor, {{240, 160, Black}, {60, 60, Black}}},
        {TransitionKind::FlipX, {{100, 160, Black}}},
        {TransitionKind::FlipY, {{240, 60, Black}}},
        {TransitionKind::ZoomFlipX, {{100, 160, Black}}},
        {TransitionKind::RotoZoom, {{100, 160, Black}}},
        {TransitionKind::JumpZoom, {{240, 160, Black}}},
        {TransitionKind::ShrinkGrow, {{200, 160, In}, {20, 300, Black}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(kindName(c.kind));
        Run run = startRun(c.kind);
        frames(30);
        Image mid = shotOfRunning();
        for (const Probe& p : c.probes) {
            Color4B want = p.want == In ? kInColor : p.want == Out ? kOutColor : kBlack;
            // EXPECT and not ASSERT, so a wrong point does not hide the others and endRun() is
            // still reached.
            EXPECT_TRUE(looksLike(pixelAt(mid, p.x, p.y), want))
                << "at (" << p.x << ", " << p.y << ") expected " << (p.want == In ? "in" : p.want == Out ? "out" : "black");
        }
        endRun(run);
    }
}

// The incoming scene rides on the back of the turning card: near the end it
// must read the right way round, its accent (top right in the scene) still
// top right, not mirrored to the left or the bottom.
TEST_F(TransitionPictureTest, FlipsShowTheIncomingSceneTheRightWayRound) {
    for (TransitionKind kind : {TransitionKind::FlipX, TransitionKind::ZoomFlipX, TransitionKind::FlipY,
                                TransitionKind::ZoomFlipY}) {
        SCOPED_TRACE(kindName(kind));
        Run run = startRun(kind);
        // 54 of 60 frames is nine tenths of the way, when the incoming face is towards the viewer
        // but the card is still turning.
        frames(54);
        Image late = shotOfRunning();
        double sx = 0, sy = 0;
        int n = 0;
        // Averages the positions of the yellow pixels, looking at each second point both ways. The
        // wide tolerance of 40 still keeps out red, blue and the white accent, each at least 180
        // away in some channel.
        for (int y = 0; y < 320; y += 2)
            for (int x = 0; x < 480; x += 2)
                if (looksLike(pixelAt(late, float(x), float(y)), Color4B{250, 220, 0, 255}, 40)) {
                    sx += x;
                    sy += y;
                    ++n;
                }
        // Must stop the test here, because the means below divide by n.
        ASSERT_GT(n, 20) << "the accent shows";
        // The accent is placed at (400, 250). Mirrored left to right it would lie near x = 80, and
        // upside down near y = 70, so the limits of 300 and 200 tell these cases apart.
        EXPECT_GT(sx / n, 300) << "accent on the right";
        EXPECT_GT(sy / n, 200) << "accent at the top";
        endRun(run);
    }
}

// A transition's pictures of its scenes are the window's own under every
// policy: half way through a cross-fade (the incoming scene captured, at half
// opacity over the outgoing one) is the mean of the two scenes drawn
// directly, bars and all.
TEST_F(TransitionPictureTest, CapturedScenesFillTheDesignAreaUnderEveryPolicy) {
    // The sizes differ in shape from the 480 x 320 design. Showing all of it in 600 x 300 scales
    // by the smaller of 1.25 and 0.9375, giving 450 x 300 and 150 columns of bars; 480 x 640 keeps
    // scale 1 with 320 rows of bars. Exact fit stretches by both factors and has no bars.
    struct Case {
        const char* name;
        int w, h;
        GLView::Policy policy;
    } cases[] = {
        {"600x300 show all", 600, 300, GLView::Policy::ShowAll},
        {"480x640 show all", 480, 640, GLView::Policy::ShowAll},
        {"600x300 exact fit", 600, 300, GLView::Policy::ExactFit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GLView::shared().setFrameSize(float(c.w), float(c.h));
        GLView::shared().setDesignResolutionSize(480, 320, c.policy);
        sdl_ = SdlRenderer::createOffscreen(c.w, c.h);
        ASSERT_NE(sdl_, nullptr);
        setRenderer(sdl_.get());
        Run run = startRun(TransitionKind::CrossFade);
        frames(30);
        ASSERT_NEAR(run.transition->progress(), 0.5f, 0.01f);
        // Copied for its size; the loop then overwrites each byte.
        Image mean = run.outPicture;
        // Adding 1 before halving rounds up: 200 and 40 give 241 / 2 = 120, and 0 and 1 give 1.
        // Bars that are equal in both pictures stay as they are.
        for (size_t i = 0; i < mean.rgba.size(); ++i)
            mean.rgba[i] = uint8_t((int(run.outPicture.rgba[i]) + int(run.inPicture.rgba[i]) + 1) / 2);
        EXPECT_LT(meanAbsDiff(shotOfRunning(), mean), 2.0);
        endRun(run);
        // The next case brings a new renderer, so textures cached under this one are dropped
        // first.
        TextureCache::shared().removeAll();
    }
}

TEST_F(TransitionPictureTest, CrossFadeBlendsAndTurnOffTilesMixesAboutHalf) {
    Run fade = startRun(TransitionKind::CrossFade);
    frames(30);
    // The mean of (200, 40, 40) and (40, 40, 200).
    EXPECT_TRUE(looksLike(pixelAt(shotOfRunning(), 240, 160), Color4B{120, 40, 120, 255}, 6));
    endRun(fade);

    Run tiles = startRun(TransitionKind::TurnOffTiles);
    frames(30);
    Image mid = shotOfRunning();
    int in = 0, out = 0, total = 0;
    // Samples a grid of 48 by 32 points, 1536 in all. Each scene must show at more than 460 of
    // them, which leaves room for an uneven split and for points that match neither.
    for (int y = 5; y < 320; y += 10) {
        for (int x = 5; x < 480; x += 10) {
            Color4B p = pixelAt(mid, float(x), float(y));
            in += looksLike(p, kInColor) ? 1 : 0;
            out += looksLike(p, kOutColor) ? 1 : 0;
            ++total;
        }
    }
    EXPECT_GT(in, total * 3 / 10);
    EXPECT_GT(out, total * 3 / 10);
    endRun(tiles);
}

TEST_F(TransitionPictureTest, FadeColourIsBlackByDefaultOrTheGivenColour) {
    Run black = startRun(TransitionKind::FadeColor);
    frames(15);  // a quarter: half way to the colour
    // Half of (200, 40, 40), as the colour faded to is black.
    EXPECT_TRUE(looksLike(pixelAt(shotOfRunning(), 240, 160), Color4B{100, 20, 20, 255}, 6));
    frames(15);
    EXPECT_TRUE(looksLike(pixelAt(shotOfRunning(), 240, 160), kBlack, 3));
    frames(15);  // three quarters: half way back from the colour to the new scene
    EXPECT_TRUE(looksLike(pixelAt(shotOfRunning(), 240, 160), Color4B{20, 20, 100, 255}, 6));
    endRun(black);

    // Full green is in neither scene and is not the default, so it can only come from the
    // argument.
    Run green = startRun(TransitionKind::FadeColor, Color3B{0, 255, 0});
    frames(30);
    EXPECT_TRUE(looksLike(pixelAt(shotOfRunning(), 240, 160), Color4B{0, 255, 0, 255}, 3));
    endRun(green);
}

TEST_F(TransitionPictureTest, TheTransitionsOwnSqueezeAppliesToWhatItDraws) {
    // A banner report during a transition squeezes the transition itself.
    Run run = startRun(TransitionKind::CrossFade);
    // One frame first, so that the transition is already running when it is squeezed; with the 29
    // below this still makes half way.
    frames(1);
    // Anchored at the top edge, a half scale maps y to 320 - (320 - y) / 2. The scene's bottom
    // lands at 160, so the probe at 40 is empty, while the one at 280 shows what was at 240.
    run.transition->setAnchorPoint(Point(0.5f, 1.0f));
    run.transition->setScaleY(0.5f);
    frames(29);
    Image mid = shotOfRunning();
    EXPECT_TRUE(looksLike(pixelAt(mid, 240, 40), kBlack, 3)) << "the bottom half is left empty";
    EXPECT_TRUE(looksLike(pixelAt(mid, 240, 280), Color4B{120, 40, 120, 255}, 6));
    endRun(run);
}

// ---------------------------------------------------------------- lifecycle

TEST_F(TransitionTest, HandOverGoesThroughTheDirectorsChangeHook) {
    // The pointers are kept only to be compared, so an entry may outlive its scene.
    std::vector<std::pair<Scene*, Scene*>> changes;
    int scenesConstructed = 0;
    Director::shared().setSceneChangeHook([&](Scene* running, Scene* next) { changes.push_back({running, next}); });
    Director::shared().setSceneConstructionHook([&](Scene* s) {
        // The construction hook runs inside Scene's constructor, before the
        // transition's own part exists: count all scenes and compare below.
        (void)s;
        ++scenesConstructed;
    });
    CountingScene* out = CountingScene::make();
    out->retain();  // looked at after the transition lets go of it
    Director::shared().runWithScene(out);
    frames(1);
    CountingScene* in = CountingScene::make();
    // Taken after the incoming scene is made, so the one scene more is the transition itself.
    int before = scenesConstructed;
    TransitionScene* t = createTransition(TransitionKind::FadeColor, 0.5f, in);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(scenesConstructed, before + 1) << "a transition is a constructed scene too";
    EXPECT_EQ(t->inScene(), in);
    EXPECT_EQ(t->kind(), TransitionKind::FadeColor);
    EXPECT_FLOAT_EQ(t->duration(), 0.5f);
    Director::shared().replaceScene(t);
    frames(1);
    // The outgoing scene is never passed to createTransition; the transition has it once the
    // director has made the change.
    EXPECT_EQ(t->outScene(), out);
    EXPECT_TRUE(in->isRunning()) << "the incoming scene runs during the transition";
    EXPECT_FALSE(TouchDispatcher::shared().isEnabled()) << "no touches while it runs";
    // The transition takes 30 frames, so 40 leave some to spare.
    frames(40);
    ASSERT_EQ(Director::shared().getRunningScene(), in);
    // At least three changes: to the first scene, from it to the transition, and from the
    // transition to the incoming scene.
    ASSERT_GE(changes.size(), 3u);
    EXPECT_EQ(changes.back().first, t);
    EXPECT_EQ(changes.back().second, in);
    EXPECT_EQ(in->enters, 1);
    EXPECT_EQ(in->exits, 0);
    EXPECT_EQ(out->exits, 1);
    EXPECT_TRUE(TouchDispatcher::shared().isEnabled());
    out->release();
}

TEST_F(TransitionTest, TouchesAreDroppedWhileItRuns) {
    // Adds up the touches in each set it is given, so a single tap counts one.
    struct Catcher : public Layer {
        static Catcher* make() { return createAutoreleased<Catcher>(); }
        void onTouchesBegan(const TouchSet& t) override { began += int(t.size()); }
        int began = 0;
    };
    CountingScene* out = CountingScene::make();
    CountingScene* in = CountingScene::make();
    Catcher* catcher = Catcher::make();
    catcher->setTouchEnabled(true);
    // The incoming scene runs during the transition, so its layer is live already and the
    // switched-off dispatcher is what keeps the tap from it.
    in->addChild(catcher);
    start(TransitionKind::CrossFade, out, in, 0.5f);
    frames(5);
    TouchDispatcher::shared().touchDown(1, surface(240, 160));
    // The finger is lifted before the hand-over, so no touch is left open; the later tap uses a
    // new id.
    TouchDispatcher::shared().touchUp(1, surface(240, 160));
    EXPECT_EQ(catcher->began, 0);
    frames(40);
    ASSERT_EQ(Director::shared().getRunningScene(), in);
    TouchDispatcher::shared().touchDown(2, surface(240, 160));
    TouchDispatcher::shared().touchUp(2, surface(240, 160));
    EXPECT_EQ(catcher->began, 1) << "the incoming scene's layer takes touches once it has taken over";
}

TEST_F(TransitionTest, ReplacedMidWayLeavesNoSceneHalfEntered) {
    CountingScene* out = CountingScene::make();
    CountingScene* in = CountingScene::make();
    // The Probe child sets this flag when it is destroyed, which shows when the scene that owns it
    // goes.
    bool inGone = false;
    in->addChild(Probe::make(&inGone));
    in->retain();  // looked at after the transition lets go of it
    TransitionScene* t = start(TransitionKind::PageTurn, out, in);
    // The director drops the transition when it is replaced, and the test still asks it whether it
    // is running.
    t->retain();
    frames(10);
    CountingScene* other = CountingScene::make();
    Director::shared().replaceScene(other);
    frames(1);
    EXPECT_EQ(Director::shared().getRunningScene(), other);
    EXPECT_FALSE(t->isRunning());
    EXPECT_EQ(in->enters, 1);
    EXPECT_EQ(in->exits, 1) << "entered by the transition, so it leaves with it";
    EXPECT_FALSE(in->isRunning());
    EXPECT_TRUE(TouchDispatcher::shared().isEnabled());
    // About 50 frames of the transition were left, so 100 go well past the moment it would have
    // handed over.
    frames(100);
    EXPECT_EQ(Director::shared().getRunningScene(), other) << "no late hand-over";
    EXPECT_EQ(in->enters, 1);
    // The transition has a hold on the incoming scene, so the scene can go only after both
    // releases.
    t->release();
    in->release();
    EXPECT_TRUE(inGone) << "the abandoned scene is released with the transition";
}

TEST_F(TransitionTest, ZeroDurationHandsOverAtOnceAndBadArgumentsAreRefused) {
    CountingScene* out = CountingScene::make();
    CountingScene* in = CountingScene::make();
    start(TransitionKind::SlideInLeft, out, in, 0.0f);
    frames(2);
    EXPECT_EQ(Director::shared().getRunningScene(), in);
    EXPECT_EQ(in->enters, 1);

    // Clears what was logged so far, so that the three lines counted below come from the three
    // refusals.
    Log::takeCaptured();
    log_.clear();
    EXPECT_EQ(createTransition(TransitionKind::CrossFade, 1.0f, nullptr), nullptr);
    // The count itself is the first value past the last kind, and -1 the one before the first, so
    // both ends of the range are tried.
    EXPECT_EQ(createTransition(TransitionKind(kTransitionKindCount), 1.0f, in), nullptr);
    EXPECT_EQ(createTransition(TransitionKind(-1), 1.0f, in), nullptr);
    EXPECT_EQ(logLines().size(), 3u) << "one line each";
    // NaN compares false with everything, so a duration left as NaN might never count as reached;
    // as 0 it behaves like the transition above.
    TransitionScene* t = createTransition(TransitionKind::CrossFade, std::nanf(""), in);
    ASSERT_NE(t, nullptr);
    EXPECT_FLOAT_EQ(t->duration(), 0) << "a NaN duration is no duration";
}

TEST_F(TransitionTest, DrawsWithAnyRendererWithoutTargets) {
    // The null renderer makes targets but keeps no pixels; drawing every
    // kind through it must not trip over anything.
    for (int k = 0; k < kTransitionKindCount; ++k) {
        SCOPED_TRACE(kindName(TransitionKind(k)));
        CountingScene* out = CountingScene::make();
        CountingScene* in = CountingScene::make();
        out->addChild(LayerColor::create(kOutColor));
        in->addChild(LayerColor::create(kInColor));
        // A quarter of a second is 15 frames, so the 20 below cover the whole transition and the
        // hand-over.
        start(TransitionKind(k), out, in, 0.25f);
        Director::shared().setDrawingEnabled(true);
        // The renderer's counters run on from kind to kind, so only the growth since here is
        // compared.
        int pushes = renderer.stats().pushes, pops = renderer.stats().pops;
        frames(20);
        EXPECT_EQ(Director::shared().getRunningScene(), in);
        EXPECT_EQ(renderer.stats().pushes - pushes, renderer.stats().pops - pops) << "targets pushed and popped in pairs";
        // Leaves no running scene, so that the next start() runs its own outgoing scene and does
        // not leave from this one.
        Director::shared().reset();
        Director::shared().setOpenGLView(&GLView::shared());
    }
}

}  // namespace
}  // namespace scenetest
