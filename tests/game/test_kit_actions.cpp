// The kit's action wrappers, grid effect wrappers and the entry effects.
#include <cmath>
#include <functional>

#include "KitFixture.h"
#include "LumoActionEffects.h"
#include "LumoActions.h"
#include "LumoArray.h"
#include "LumoButton.h"
#include "LumoButtonImage.h"
#include "LumoGridEffects.h"
#include "LumoImage.h"
#include "LumoString.h"
#include "engine/actions/GridEffects.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/Selectors.h"
#include "engine/render/Texture.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Node.h"

using namespace engine;
using kittest::KitWorld;

namespace {

// Window 480 x 320: one design point is w x h, the mean scale m.
constexpr float W = 480, H = 320;
// In this 480 x 320 window w = 480 / 1024 = 0.46875, h = 320 / 768 = about 0.41667 and m = about
// 0.44271. The shake offsets below are multiples of w and h, and Pulse and Squeeze settle at scale
// m, so a change of window size here has to match the window the fixture really opens.
constexpr float w = W / 1024.0f, h = H / 768.0f;
constexpr float m = (w + h) / 2.0f;

// Shared base for the action tests: KitWorld supplies the scene, the picture files and the frame
// stepping. One frame is 1/60 s, and an action only starts on its first frame. N frames therefore
// give an action N - 1 frames of progress, which is why many waits below are a little longer than
// the action.
class KitActions : public KitWorld {
protected:
    // The node is attached to the scene, so the scene keeps it alive across the frames that a test
    // runs. The defaults (200, 100) are the home position that the entry effect tests compare
    // with.
    LumoImage* sprite(float x = 200, float y = 100) {
        return LumoImage::imageAdd(scene, png(20, 20).c_str(), x, y);
    }
};

// Runs each wrapper for its full 0.5 s on a fresh node at (10, 10) and checks the whole end state,
// including the properties the action must leave alone.
TEST_F(KitActions, MotionScaleAndRotationEndWhereTheirArgumentsSay) {
    struct Case {
        const char* name;
        // A function rather than a finished action: each action is made just before it is applied,
        // so none of them has to survive the frames run for the earlier cases.
        std::function<ActionInterval*()> make;
        Point position;
        float scaleX, scaleY, rotation;
    };
    // The positions are absolute end points. From (10, 10), moving by (30, -5) ends at (40, 5),
    // while moving to (30, -5) ends at (30, -5); jumping by (50, 60) ends at (60, 70). A start at
    // (0, 0) would hide the difference between the two kinds.
    const Case cases[] = {
        {"move by", [] { return LumoMoveBy::applyMove(0.5f, 30, -5); }, {40, 5}, 1, 1, 0},
        {"move to", [] { return LumoMoveTo::applyMove(0.5f, 30, -5); }, {30, -5}, 1, 1, 0},
        {"scale by", [] { return LumoScaleBy::applyScale(0.5f, 3); }, {10, 10}, 3, 3, 0},
        {"scale by xy", [] { return LumoScaleBy::applyScale(0.5f, 2, 4); }, {10, 10}, 2, 4, 0},
        {"scale to", [] { return LumoScaleTo::applyScale(0.5f, 0.25f); }, {10, 10}, 0.25f, 0.25f, 0},
        {"scale to xy", [] { return LumoScaleTo::applyScale(0.5f, 0.5f, 2); }, {10, 10}, 0.5f, 2, 0},
        {"rotate by", [] { return LumoRotateBy::applyRotate(0.5f, 90); }, {10, 10}, 1, 1, 90},
        // Turns by its angle: a full turn, not a rotation to the absolute angle 360 (= 0).
        {"rotate 'to'", [] { return LumoRotateTo::applyRotate(0.5f, 360); }, {10, 10}, 1, 1, 360},
        {"jump to", [] { return LumoJumpTo::applyJump(0.5f, 50, 60, 30, 2); }, {50, 60}, 1, 1, 0},
        {"jump by", [] { return LumoJumpBy::applyJump(0.5f, 50, 60, 30, 2); }, {60, 70}, 1, 1, 0},
        {"interval", [] { return LumoActionInterval::applyActionInterval(0.5f); }, {10, 10}, 1, 1, 0},
        {"delay", [] { return LumoDelayTime::applyDelayTime(0.5f); }, {10, 10}, 1, 1, 0},
    };
    for (const Case& c : cases) {
        LumoImage* node = sprite(10, 10);
        ActionInterval* action = c.make();
        // A fatal check, since the next line reads through the pointer.
        ASSERT_NE(action, nullptr) << c.name;
        EXPECT_FLOAT_EQ(action->getDuration(), 0.5f) << c.name;
        node->applyAction(action);
        // 0.6 s leaves 0.1 s of slack over the duration, which covers the starting frame. The node
        // must then have no action left.
        wait(0.6);
        EXPECT_EQ(node->fetchRunAction(), 0) << c.name;
        EXPECT_NEAR(node->fetchPositionX(), c.position.x, 1e-4) << c.name;
        EXPECT_NEAR(node->fetchPositionY(), c.position.y, 1e-4) << c.name;
        EXPECT_NEAR(node->fetchScaleX(), c.scaleX, 1e-5) << c.name;
        EXPECT_NEAR(node->fetchScaleY(), c.scaleY, 1e-5) << c.name;
        EXPECT_NEAR(node->fetchRotation(), c.rotation, 1e-3) << c.name;
        node->removeFromParent();
    }
}

// 360 degrees in 1.5 s is 240 degrees per second, or 4 per frame. Halfway, at 0.75 s, the node
// should stand near 180, and the tolerance of 5 allows one frame of difference. An action that
// took 360 as an absolute angle would have nothing to turn and would fail here, though not
// necessarily at the end.
TEST_F(KitActions, RotateToSpinsAFullTurnThroughTheMiddle) {
    LumoImage* node = sprite();
    node->applyAction(LumoRotateTo::applyRotate(1.5f, 360));
    frame();  // the first step starts the action
    wait(0.75);
    EXPECT_NEAR(node->fetchRotation(), 180, 5);
    wait(0.8);
    // The angle is kept as 360 and is not wrapped back to 0.
    EXPECT_FLOAT_EQ(node->fetchRotation(), 360);
}

// Fade targets are limited to 0..255: 300 ends at 255 and -5 ends at 0. This differs from
// applyAlpha(), which keeps the low eight bits and would turn 300 into 44.
TEST_F(KitActions, FadesAndVisibility) {
    struct Case {
        const char* name;
        // Chosen away from the end value, so that a fade which does nothing fails the case.
        uint8_t start;
        std::function<ActionInterval*()> make;
        uint8_t end;
    };
    const Case cases[] = {
        {"fade in", 0, [] { return LumoFadeIn::applyFadeIn(0.2f); }, 255},
        {"fade out", 255, [] { return LumoFadeOut::applyFadeOut(0.2f); }, 0},
        {"fade to 128", 0, [] { return LumoFadeTo::applyFade(0.2f, 128); }, 128},
        {"fade to 300 is clamped", 0, [] { return LumoFadeTo::applyFade(0.2f, 300); }, 255},
        {"fade to -5 is clamped", 200, [] { return LumoFadeTo::applyFade(0.2f, -5); }, 0},
    };
    for (const Case& c : cases) {
        LumoImage* node = sprite();
        node->setOpacity(c.start);
        node->applyAction(c.make());
        wait(0.3);
        EXPECT_EQ(node->getOpacity(), c.end) << c.name;
    }
    LumoImage* node = sprite();
    // Hide and show are instant actions, yet they take effect when the action manager steps them,
    // so a frame must run before the flag is read.
    node->applyAction(LumoHide::create());
    frame();
    EXPECT_TRUE(node->fetchHidden());
    node->applyAction(LumoShow::create());
    frame();
    EXPECT_FALSE(node->fetchHidden());
    LumoAction::create();  // a bare action can be made
}

// Builds the same pair of actions through four forms of sequence and four of spawn. The two kinds
// are told apart by total duration and by whether the turn has begun while the move is still
// running.
TEST_F(KitActions, SequencesAndSpawnsFromEveryForm) {
    // Turns a plain variadic call into the va_list form. The first action travels as a named
    // argument and rest begins at the second, so the callee has to combine both. The list must end
    // with nullptr, and va_end may only come after the callee has read it.
    auto viaList = [](FiniteTimeAction* first, ...) {
        va_list rest;
        va_start(rest, first);
        ActionInterval* a = LumoSequence::applyWithVariableList(first, rest);
        va_end(rest);
        return a;
    };
    auto spawnViaList = [](FiniteTimeAction* first, ...) {
        va_list rest;
        va_start(rest, first);
        ActionInterval* a = LumoSpawn::applyWithVariableList(first, rest);
        va_end(rest);
        return a;
    };
    // The two parts differ in length and in the property they change. The first moves by 10 in 0.2
    // s; the second, despite its name, turns the node by 90 degrees in 0.4 s. A sequence adds the
    // times to 0.6 s, a spawn takes the longer one, 0.4 s.
    auto right = [] { return LumoMoveBy::applyMove(0.2f, 10, 0); };
    auto upward = [] { return LumoRotateBy::applyRotate(0.4f, 90); };
    struct Case {
        const char* name;
        std::function<ActionInterval*()> make;
        float duration;
    };
    // The lambdas capture the local helpers by reference, which works because the table is used up
    // before those helpers go out of scope.
    const Case cases[] = {
        {"sequence list", [&] { return LumoSequence::applySequence(right(), upward(), nullptr); }, 0.6f},
        {"sequence two", [&] { return LumoSequence::applyWithTwoActions(right(), upward()); }, 0.6f},
        {"sequence array", [&] { return LumoSequence::applyWithArray(LumoArray::setObjects(right(), upward(), nullptr)); }, 0.6f},
        {"sequence va_list", [&] { return viaList(right(), upward(), nullptr); }, 0.6f},
        {"spawn list", [&] { return LumoSpawn::applySpawn(right(), upward(), nullptr); }, 0.4f},
        {"spawn two", [&] { return LumoSpawn::applyWithTwoActions(right(), upward()); }, 0.4f},
        {"spawn array", [&] { return LumoSpawn::applyWithArray(LumoArray::setObjects(right(), upward(), nullptr)); }, 0.4f},
        {"spawn va_list", [&] { return spawnViaList(right(), upward(), nullptr); }, 0.4f},
    };
    for (const Case& c : cases) {
        LumoImage* node = sprite(0, 0);
        ActionInterval* action = c.make();
        ASSERT_NE(action, nullptr) << c.name;
        EXPECT_NEAR(action->getDuration(), c.duration, 1e-6) << c.name;
        node->applyAction(action);
        // At 0.15 s the 0.2 s move is unfinished, so a sequence still has rotation 0. A spawn has
        // used about 0.15 / 0.4 of its turn, roughly 30 degrees with the starting frame taken off,
        // far above the limit of 1.
        wait(0.15);
        // A sequence is still on its first part; a spawn turns at the same time.
        bool spawn = c.duration < 0.5f;
        EXPECT_EQ(node->fetchRotation() > 1, spawn) << c.name;
        // Brings the total to 0.75 s, past the longer duration of 0.6 s, so both kinds must reach
        // the same final state.
        wait(0.6);
        EXPECT_NEAR(node->fetchPositionX(), 10, 1e-4) << c.name;
        EXPECT_NEAR(node->fetchRotation(), 90, 1e-3) << c.name;
        node->removeFromParent();
    }
    // A list whose first entry is already the terminator is empty, and the result is null rather
    // than an action of length 0.
    EXPECT_EQ(LumoSequence::applySequence(nullptr), nullptr);
    EXPECT_EQ(LumoSpawn::applySpawn(nullptr), nullptr);
}

// Both nodes start at x = 0 and move by 1 per 0.1 s round. Three rounds are over after 0.3 s and
// leave x at 3, with no action running.
TEST_F(KitActions, RepeatsCountAndRepeatForeverDoesNotEnd) {
    LumoImage* counted = sprite(0, 0);
    counted->applyAction(LumoRepeat::applyRepeat(LumoMoveBy::applyMove(0.1f, 1, 0), 3));
    LumoImage* endless = sprite(0, 0);
    endless->applyAction(LumoRepeatForever::applyRepeatForever(LumoMoveBy::applyMove(0.1f, 1, 0)));
    wait(1.0);
    EXPECT_NEAR(counted->fetchPositionX(), 3, 1e-4);
    EXPECT_EQ(counted->fetchRunAction(), 0);
    EXPECT_EQ(endless->fetchRunAction(), 1);
    // About ten rounds fit into the second. The limit of 8.5 leaves room for the starting frame
    // and for time lost between rounds, yet is far beyond the 3 of the counted node.
    EXPECT_GT(endless->fetchPositionX(), 8.5f);
}

// Checks the wrapper's choice of curve without running it on a node: the kind, the unchanged
// duration of the inner action, and the eased value at three points.
TEST_F(KitActions, EasingWrappersUseTheirCurve) {
    auto inner = [] { return LumoMoveBy::applyMove(1, 10, 0); };
    struct Case {
        const char* name;
        std::function<ActionInterval*()> make;
        EaseKind kind;
        // An empty function means that the curve is not sampled, as for the in-out rate case,
        // where just kind and duration are compared.
        std::function<float(float)> curve;
    };
    // The period expected when a wrapper is called without one. Each elastic wrapper is tested
    // with this default and with a value of its own, so a period that is not passed on shows up.
    const float p = Ease::kDefaultElasticPeriod;
    // With rate 2, easing in gives t squared (0.5 becomes 0.25) and easing out gives the square
    // root (0.5 becomes about 0.707). LumoEaseElastic without in or out in its name is expected to
    // be the elastic-out curve.
    const Case cases[] = {
        {"back in", [&] { return LumoEaseBackIn::applyAction(inner()); }, EaseKind::BackIn, easing::backIn},
        {"back out", [&] { return LumoEaseBackOut::applyAction(inner()); }, EaseKind::BackOut, easing::backOut},
        {"back in-out", [&] { return LumoEaseBackInOut::applyAction(inner()); }, EaseKind::BackInOut, easing::backInOut},
        {"in rate 2", [&] { return LumoEaseIn::applyEaseIn(inner(), 2); }, EaseKind::In, [](float t) { return t * t; }},
        {"out rate 2", [&] { return LumoEaseOut::applyEaseOut(inner(), 2); }, EaseKind::Out, [](float t) { return std::sqrt(t); }},
        {"in-out rate 2", [&] { return LumoEaseInOut::applyEaseInOut(inner(), 2); }, EaseKind::InOut, nullptr},
        {"elastic", [&] { return LumoEaseElastic::applyEaseElastic(inner()); }, EaseKind::ElasticOut,
         [p](float t) { return easing::elasticOut(t, p); }},
        {"elastic 0.5", [&] { return LumoEaseElastic::applyEaseElastic(inner(), 0.5f); }, EaseKind::ElasticOut,
         [](float t) { return easing::elasticOut(t, 0.5f); }},
        {"elastic in", [&] { return LumoEaseElasticIn::applyEaseElasticIn(inner()); }, EaseKind::ElasticIn,
         [p](float t) { return easing::elasticIn(t, p); }},
        {"elastic in 0.6", [&] { return LumoEaseElasticIn::applyEaseElasticIn(inner(), 0.6f); }, EaseKind::ElasticIn,
         [](float t) { return easing::elasticIn(t, 0.6f); }},
        {"elastic out", [&] { return LumoEaseElasticOut::applyEaseElasticOut(inner()); }, EaseKind::ElasticOut,
         [p](float t) { return easing::elasticOut(t, p); }},
        {"elastic out 0.45", [&] { return LumoEaseElasticOut::applyEaseElasticOut(inner(), 0.45f); }, EaseKind::ElasticOut,
         [](float t) { return easing::elasticOut(t, 0.45f); }},
        {"elastic in-out", [&] { return LumoEaseElasticInOut::applyEaseElasticInOut(inner()); }, EaseKind::ElasticInOut,
         [p](float t) { return easing::elasticInOut(t, p); }},
        {"elastic in-out 0.4", [&] { return LumoEaseElasticInOut::applyEaseElasticInOut(inner(), 0.4f); },
         EaseKind::ElasticInOut, [](float t) { return easing::elasticInOut(t, 0.4f); }},
        {"bounce", [&] { return LumoEaseBounce::applyEaseBounce(inner()); }, EaseKind::Bounce, easing::bounceTime},
        {"bounce in", [&] { return LumoEaseBounceIn::applyEaseBounceIn(inner()); }, EaseKind::BounceIn, easing::bounceIn},
        {"bounce out", [&] { return LumoEaseBounceOut::applyEaseBounceOut(inner()); }, EaseKind::BounceOut, easing::bounceOut},
        {"bounce in-out", [&] { return LumoEaseBounceInOut::applyEaseBounceInOut(inner()); }, EaseKind::BounceInOut,
         easing::bounceInOut},
    };
    for (const Case& c : cases) {
        // The table stores the general ActionInterval pointer; kind() and ease() are reached
        // through Ease, so the cast also proves that the wrapper really returned an easing action.
        auto* ease = dynamic_cast<Ease*>(c.make());
        ASSERT_NE(ease, nullptr) << c.name;
        EXPECT_EQ(ease->kind(), c.kind) << c.name;
        EXPECT_FLOAT_EQ(ease->getDuration(), 1) << c.name;
        if (c.curve) {
            for (float t : {0.2f, 0.5f, 0.8f}) EXPECT_NEAR(ease->ease(t), c.curve(t), 1e-5) << c.name << " t=" << t;
        }
    }
}

// Callback target with one method for each selector form. The methods only store what they
// receive, and the pointers start as null so that a missing call is visible. Nothing is retained.
class Calls : public Ref {
public:
    void plain() { ++plainCalls; }
    void withNode(Node* n) { node = n; }
    void withData(Node* n, void* d) {
        node = n;
        data = d;
    }
    void withObject(Ref* o) { object = o; }
    int plainCalls = 0;
    Node* node = nullptr;
    void* data = nullptr;
    Ref* object = nullptr;
};

// Three callbacks run as separate actions on one node, then the form with a data pointer runs on a
// second node.
TEST_F(KitActions, CallbacksReachTheTargetWithTheirArguments) {
    Calls calls;
    LumoImage* node = sprite();
    int payload = 7;
    LumoString* object = LumoString::stringWithFormat("o");
    // The target is a local object and is called during later frames, so it must stay in scope
    // until those frames have run.
    node->applyAction(LumoCallFunc::create(&calls, callSelector(&Calls::plain)));
    node->applyAction(LumoCallFuncN::create(&calls, callNSelector(&Calls::withNode)));
    node->applyAction(LumoCallFuncO::create(&calls, callOSelector(&Calls::withObject), object));
    frame();
    EXPECT_EQ(calls.plainCalls, 1);
    EXPECT_EQ(calls.node, node);
    // Calls keeps a bare pointer, and the pooled string may be gone after the frame. Only the two
    // addresses are compared; the string itself is not read.
    EXPECT_EQ(calls.object, object);
    // Cleared so that the next check can only pass if withData() stored the second node.
    calls.node = nullptr;
    LumoImage* other = sprite();
    other->applyAction(LumoCallFuncND::create(&calls, callNDSelector(&Calls::withData), &payload));
    // One frame would be enough for the call. The extra two would expose an instant action that
    // fires again, which the plainCalls check then catches.
    frames(3);
    EXPECT_EQ(calls.node, other);
    EXPECT_EQ(calls.data, &payload);
    EXPECT_EQ(calls.plainCalls, 1);  // instant actions run once
}

// Three pictures at 0.1 s each make 0.3 s. The test records which texture the sprite shows as the
// frames pass.
TEST_F(KitActions, FrameAnimationShowsEachNamedPictureInOrder) {
    // The third argument gives each picture a name of its own. The files need different paths,
    // because the texture key is compared with the path at the end.
    std::string a = png(20, 20, "f1"), b = png(20, 20, "f2"), c = png(20, 20, "f3");
    LumoImage* node = LumoImage::imageAdd(scene, a.c_str(), 100, 100);
    // The paths go in as arguments to "%s" and not as the format itself, so a percent sign in a
    // path could do no harm.
    LumoArray* names = LumoArray::setObjects(LumoString::stringWithFormat("%s", a.c_str()),
                                             LumoString::stringWithFormat("%s", b.c_str()),
                                             LumoString::stringWithFormat("%s", c.c_str()), nullptr);
    ActionInterval* animation = LumoFrameAnimation::applyFrame(0.1f, names);
    ASSERT_NE(animation, nullptr);
    EXPECT_NEAR(animation->getDuration(), 0.3f, 1e-5);
    node->applyAction(animation);
    std::vector<std::string> seen;
    // 30 frames are 0.5 s, longer than the animation. That shows that the last picture stays: a
    // return to the first one would add a fourth entry to the list.
    for (int i = 0; i < 30; ++i) {
        frame();
        std::string key = node->getTexture() ? node->getTexture()->key : "";
        // Only changes are recorded, so many frames of a, then b, then c shrink to three entries.
        // A missing texture counts as an empty key and would appear in the list too.
        if (seen.empty() || seen.back() != key) seen.push_back(key);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{a, b, c}));
}

// Creates every grid wrapper once and reads back what it was given; only the last part runs one on
// a node.
TEST_F(KitActions, GridEffectsTakeTheirGridAndDuration) {
    struct Case {
        const char* name;
        std::function<GridAction*()> make;
        int columns, rows;
    };
    // Columns and rows differ in every case, so a wrapper that swaps them is caught.
    const Case cases[] = {
        {"shaky3D", [] { return LumoShaky3D::applyShaky3D(1, 4, 3, 5, true); }, 4, 3},
        {"waves3D", [] { return LumoWaves3D::applyWaves3D(1, 5, 6, 2, 10); }, 5, 6},
        {"ripple3D", [] { return LumoRipple3D::applyRipple3D(1, 7, 8, 100, 100, 50, 2, 20); }, 7, 8},
        {"liquid", [] { return LumoLiquid::applyLiquid(1, 9, 10, 2, 5); }, 9, 10},
        {"waves", [] { return LumoWaves::applyWaves(1, 11, 12, 2, 5, true, false); }, 11, 12},
        {"twirl", [] { return LumoTwirl::applyTwirl(1, 13, 14, 10, 10, 1, 2); }, 13, 14},
        {"shaky tiles", [] { return LumoShakyTiles3D::applyShakyTiles3D(1, 2, 3, 4, false); }, 2, 3},
        {"shattered tiles", [] { return LumoShatteredTiles3D::applyShatteredTiles3D(1, 3, 2, 4, true); }, 3, 2},
        {"shuffle", [] { return LumoShuffleTiles::applyShuffleTiles(1, 4, 5, 9); }, 4, 5},
        {"fade TR", [] { return LumoFadeOutTRTiles::applyFadeOutTRTiles(1, 6, 7); }, 6, 7},
        {"fade BL", [] { return LumoFadeOutBLTiles::applyFadeOutBLTiles(1, 8, 9); }, 8, 9},
        {"fade up", [] { return LumoFadeOutUpTiles::applyFadeOutUpTiles(1, 10, 11); }, 10, 11},
        {"fade down", [] { return LumoFadeOutDownTiles::applyFadeOutDownTiles(1, 12, 13); }, 12, 13},
        {"turn off", [] { return LumoTurnOffTiles::applyTurnOffTiles(1, 14, 15); }, 14, 15},
        {"waves tiles", [] { return LumoWavesTiles3D::applyWavesTiles3D(1, 16, 17, 2, 3); }, 16, 17},
        {"jump tiles", [] { return LumoJumpTiles3D::applyJumpTiles3D(1, 18, 19, 2, 3); }, 18, 19},
        {"lens", [] { return LumoLens3D::applyLens3D(1, 20, 21, 50, 50, 30); }, 20, 21},
    };
    for (const Case& c : cases) {
        GridAction* action = c.make();
        ASSERT_NE(action, nullptr) << c.name;
        EXPECT_EQ(action->gridSize().columns, c.columns) << c.name;
        EXPECT_EQ(action->gridSize().rows, c.rows) << c.name;
        EXPECT_FLOAT_EQ(action->getDuration(), 1) << c.name;
    }
    // The split effects take a single count: rows for one, columns for the other. Only that
    // dimension is checked, along with the duration of 2.
    GridAction* rows = LumoSplitRows::applySplitRows(2, 5);
    GridAction* cols = LumoSplitCols::applySplitCols(2, 6);
    EXPECT_EQ(rows->gridSize().rows, 5);
    EXPECT_EQ(cols->gridSize().columns, 6);
    // The flips take nothing but a duration, so there is no grid size to compare for them.
    for (GridAction* a : {rows, cols, LumoFlipX3D::applyFlipX3D(2), LumoFlipY3D::applyFlipY3D(2)})
        EXPECT_FLOAT_EQ(a->getDuration(), 2);

    // One of them running on a node: the node gets its grid of that size.
    LumoImage* node = sprite();
    node->applyAction(LumoWaves3D::applyWaves3D(0.5f, 5, 6, 2, 10));
    // Two frames start the effect and leave it far from its end at 0.5 s, so the node must be
    // holding its grid now.
    frames(2);
    ASSERT_NE(node->getGrid(), nullptr);
    EXPECT_EQ(node->getGrid()->size().columns, 5);
    EXPECT_EQ(node->getGrid()->size().rows, 6);
}

// ---------------------------------------------------------------- entry effects

TEST_F(KitActions, ShakeVisitsItsSixteenTargetsInOrder) {
    // The expected path is written as offsets from the start point, not from the previous target.
    // For example x + 3w = 201.40625 and y - 4h = about 98.333.
    const float x = 200, y = 100;
    // The fourth target rises by H / 1024 = 0.3125 instead of 3h, and the sixth drops by 5h
    // instead of 4h; both are part of the expected path. Steps 11 and 12 share a target, so the
    // node stands still for one step. The last target is the start point.
    const Point targets[16] = {
        {x + 3 * w, y + 3 * h}, {x, y - 4 * h}, {x - 5 * w, y}, {x + 3 * w, y + H / 1024}, {x + 3 * w, y + 3 * h},
        {x, y - 5 * h},         {x - 5 * w, y}, {x + 3 * w, y + 3 * h}, {x, y - 4 * h}, {x - 5 * w, y},
        {x + 3 * w, y + 3 * h}, {x + 3 * w, y + 3 * h}, {x, y - 4 * h}, {x - 5 * w, y}, {x + 3 * w, y + 3 * h},
        {x, y},
    };
    LumoImage* node = sprite(x, y);
    LumoActionEffects::LumoEntryAction(node, 1.0f, Shake);  // the duration is not used
    // The manager is stepped directly because the targets are 0.03 s apart, which is not a whole
    // number of 1/60 s frames. With updates of exactly 0.03 s each check falls on the end of a
    // step.
    ActionManager& actions = ActionManager::shared();
    actions.update(0);  // the first step starts the action
    for (int step = 0; step < 16; ++step) {
        actions.update(0.03f);
        // The small tolerance covers rounding: sixteen float additions of 0.03 do not meet the
        // step boundaries exactly.
        EXPECT_NEAR(node->fetchPositionX(), targets[step].x, 2e-3) << "step " << step + 1;
        EXPECT_NEAR(node->fetchPositionY(), targets[step].y, 2e-3) << "step " << step + 1;
    }
    // A last tiny update closes the action if rounding left a rest of the 0.48 s. After that the
    // position must equal the start exactly.
    actions.update(0.001f);
    EXPECT_EQ(node->fetchRunAction(), 0);
    EXPECT_EQ(node->fetchPosition(), Point(x, y));
}

// The form without a duration has the same fixed length, 16 x 0.03 = 0.48 s. At 0.45 s the node is
// still away from home, and at 0.5 s it is back with no action left.
TEST_F(KitActions, ShakeWithDurationZeroStillTakesAboutHalfASecond) {
    LumoImage* node = sprite();
    LumoActionEffects::LumoEntryAction(node, Shake);
    frame();
    wait(0.45);
    EXPECT_EQ(node->fetchRunAction(), 1);
    EXPECT_NE(node->fetchPosition(), Point(200, 100));
    wait(0.05);
    EXPECT_EQ(node->fetchRunAction(), 0);
    EXPECT_EQ(node->fetchPosition(), Point(200, 100));
}

// An entry puts the node one window width or height away at once, waits, then slides home. An exit
// stays put during the delay and then leaves by the same distance. Each case is followed frame by
// frame, and the shape of the motion shows which easing curve was used.
TEST_F(KitActions, EntriesJumpOffFirstAndExitsLeaveAfterTheDelay) {
    const float x = 200, y = 100;
    enum Curve { BackOut, BounceOut, BackIn };
    struct Case {
        ActionEffects effect;
        // The position right after the call, before any frame, and the final one. With H = 320,
        // EnterFromTop puts the node at y = 420 immediately and ends at y = 100.
        Point immediately, end;
        Curve curve;
    };
    // EnterFromRight is the one entry that bounces; the other three overshoot and return, and the
    // four exits pull back before they leave.
    const Case cases[] = {
        {EnterFromTop, {x, y + H}, {x, y}, BackOut},     {EnterFromBottom, {x, y - H}, {x, y}, BackOut},
        {EnterFromLeft, {x - W, y}, {x, y}, BackOut},    {EnterFromRight, {x + W, y}, {x, y}, BounceOut},
        {ExitToTop, {x, y}, {x, y + H}, BackIn},         {ExitToBottom, {x, y}, {x, y - H}, BackIn},
        {ExitToLeft, {x, y}, {x - W, y}, BackIn},        {ExitToRight, {x, y}, {x + W, y}, BackIn},
    };
    for (const Case& c : cases) {
        LumoImage* node = sprite(x, y);
        // The duration comes before the delay: 0.5 s of travel after 0.25 s of waiting.
        LumoActionEffects::LumoEntryAction(node, 0.5f, 0.25f, c.effect);
        EXPECT_EQ(node->fetchPosition(), c.immediately) << "effect " << c.effect;
        frames(12);  // 0.18 s: still waiting
        EXPECT_EQ(node->fetchPosition(), c.immediately) << "effect " << c.effect << " moved during its delay";
        // Along the axis of travel, as a signed distance from the end point
        // (positive on the side the node comes from).
        Point travel = c.end - c.immediately;
        // 320 for vertical travel and 480 for horizontal. It is never 0, as start and end differ
        // in all cases, so the division below is valid.
        float length = std::sqrt(travel.x * travel.x + travel.y * travel.y);
        Point dir(travel.x / length, travel.y / length);
        // Projects the rest of the way onto the travel direction. EnterFromLeft starts at x = -280
        // and ends at 200, so it begins with 480; at x = 210 the result is -10, which means past
        // the end.
        auto remaining = [&] {
            Point p = c.end - node->fetchPosition();
            return p.x * dir.x + p.y * dir.y;
        };
        bool overshot = false, movedBackFirst = false, bounced = false;
        float previous = remaining();
        // 50 more frames make 62 in all, about 1 s, which is beyond the 0.75 s of delay and
        // travel.
        for (int i = 0; i < 50; ++i) {
            frame();
            float r = remaining();
            // Half a point of margin keeps rounding from counting as an overshoot or as a pull
            // back beyond the start.
            overshot |= r < -0.5f;
            movedBackFirst |= r > length + 0.5f;
            bounced |= r > previous + 0.01f;
            previous = r;
        }
        EXPECT_EQ(node->fetchRunAction(), 0) << "effect " << c.effect;
        EXPECT_NEAR(node->fetchPositionX(), c.end.x, 1e-3) << "effect " << c.effect;
        EXPECT_NEAR(node->fetchPositionY(), c.end.y, 1e-3) << "effect " << c.effect;
        EXPECT_EQ(overshot, c.curve == BackOut) << "effect " << c.effect;
        EXPECT_EQ(movedBackFirst, c.curve == BackIn) << "effect " << c.effect;
        // Tested for this curve alone, because the back curves also let the remaining distance
        // grow for a while: BackOut when it returns from its overshoot, BackIn when it first pulls
        // away.
        if (c.curve == BounceOut) {
            EXPECT_TRUE(bounced) << "effect " << c.effect;
        }
        node->removeFromParent();
    }
}

// With no duration there must be no visible travel: in each of the four frames the node is either
// at its off-screen point or at home.
TEST_F(KitActions, EntryWithDurationZeroIsBackAtOnceWithoutASlide) {
    for (ActionEffects effect : {EnterFromLeft, EnterFromTop}) {
        LumoImage* node = sprite(200, 100);
        LumoActionEffects::LumoEntryAction(node, effect);
        // Read before any frame runs, since the jump off screen happens inside the call itself.
        Point off = node->fetchPosition();
        EXPECT_NE(off, Point(200, 100));
        for (int i = 0; i < 4; ++i) {
            frame();
            Point p = node->fetchPosition();
            EXPECT_TRUE(p == off || p == Point(200, 100)) << "in between at (" << p.x << ", " << p.y << ")";
        }
        EXPECT_EQ(node->fetchPosition(), Point(200, 100));
        node->removeFromParent();
    }
}

// A value that names no effect must start no action and change nothing on the node.
TEST_F(KitActions, UnknownEffectsLeaveTheNodeAlone) {
    LumoImage* node = sprite(200, 100);
    // A scale other than 1 or m makes it visible if a value were mistaken for one of the scaling
    // effects, which finish at m.
    node->applyScale(1.5f);
    for (int value : {11, 12, 100, -1}) {
        LumoActionEffects::LumoEntryAction(node, 0.5f, 0.1f, static_cast<ActionEffects>(value));
        EXPECT_EQ(node->fetchRunAction(), 0) << value;
        EXPECT_EQ(node->fetchPosition(), Point(200, 100)) << value;
    }
    // 30 frames are 0.5 s, well past the 0.1 s delay that was asked for, so a change that only
    // starts late would be seen as well.
    frames(30);
    EXPECT_EQ(node->fetchPosition(), Point(200, 100));
    EXPECT_FLOAT_EQ(node->fetchScale(), 1.5f);
}

// The scale goes down to 0.8 m and up to m, whatever it was before. Starting at 2 shows that the
// old scale is not restored.
TEST_F(KitActions, PulseEndsAtTheMeanScale) {
    LumoImage* node = sprite();
    node->applyScale(2);
    LumoActionEffects::LumoEntryAction(node, 0.2f, 0.1f, Pulse);
    frames(6);  // 0.083 s: still in the delay
    EXPECT_FLOAT_EQ(node->fetchScale(), 2);
    // 0.083 + 0.22 is about 0.3 s, the delay of 0.1 plus the first part of 0.2. That is the low
    // point, 0.8 x 0.4427 = about 0.354.
    wait(0.2 + 0.02);
    EXPECT_NEAR(node->fetchScaleX(), float(0.8 * double(m)), 0.02);
    wait(0.3);
    EXPECT_EQ(node->fetchRunAction(), 0);
    EXPECT_FLOAT_EQ(node->fetchScaleX(), m);
    EXPECT_FLOAT_EQ(node->fetchScaleY(), m);
}

// The delay of 5 s would leave the scale unchanged during the whole test if it counted. Instead x
// is at its low point after 0.1 s and y after another 0.1 s.
TEST_F(KitActions, SqueezeIgnoresItsDelay) {
    LumoImage* node = sprite();
    LumoActionEffects::LumoEntryAction(node, 0.1f, 5.0f, Squeeze);
    frames(7);  // 0.1 s of action time
    // 0.9 x 0.4427 = about 0.398 in x while y is at m. Six frames later the two have changed
    // places, and in the end both return to m.
    EXPECT_NEAR(node->fetchScaleX(), float(0.9 * double(m)), 2e-3);
    EXPECT_NEAR(node->fetchScaleY(), m, 2e-3);
    frames(6);
    EXPECT_NEAR(node->fetchScaleX(), m, 2e-3);
    EXPECT_NEAR(node->fetchScaleY(), float(0.9 * double(m)), 2e-3);
    wait(0.2);
    EXPECT_EQ(node->fetchRunAction(), 0);
    EXPECT_FLOAT_EQ(node->fetchScaleX(), m);
    EXPECT_FLOAT_EQ(node->fetchScaleY(), m);
}

// The effects accept menu items and menus as well as sprites. An item keeps its position relative
// to its menu, and the jump is still the full window height: 10 + 320 = 330.
TEST_F(KitActions, EffectsRunOnMenuItemsAndMenusToo) {
    std::string file = png(30, 30);
    LumoButtonImage* item = LumoButtonImage::imageAdd(file.c_str(), file.c_str());
    LumoButton* menu = LumoButton::btnAdd(item, scene, 100, 100);
    item->applyPosition(10, 10);
    LumoActionEffects::LumoEntryAction(item, 0.1f, EnterFromTop);
    EXPECT_EQ(item->fetchPosition(), Point(10, 10 + H));
    LumoActionEffects::LumoEntryAction(menu, 0.1f, 0.0f, ExitToLeft);
    // The cast passes the button as a plain Menu. Moving and scaling touch different properties,
    // so both effects can run on the menu together, hence two running actions.
    LumoActionEffects::LumoEntryAction(static_cast<Menu*>(menu), Pulse);
    EXPECT_EQ(menu->fetchRunAction(), 2);
    wait(0.5);
    EXPECT_EQ(item->fetchPosition(), Point(10, 10));
    EXPECT_NEAR(menu->fetchPositionX(), 100 - W, 1e-3);
    EXPECT_FLOAT_EQ(menu->fetchScale(), m);
}

}  // namespace
