// Easing curves: end points, a mid value worked out by hand from each curve's
// definition, and the shape properties (monotonic, overshoot, bounds).
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/actions/Actions.h"

namespace {

using namespace engine;

// The curve an Ease action applies, read through the action itself.
std::function<float(float)> curveOf(EaseKind kind, float param = 0) {
    // The action is never started, so the inner interval of 1 only satisfies `create`; the curve
    // is called directly. The retain here and the release in the deleter form a pair. The returned
    // lambda keeps a copy of the pointer, so the action lives as long as some copy of the curve
    // does.
    Ease* e = Ease::create(kind, ActionInterval::create(1), param);
    e->retain();
    std::shared_ptr<Ease> hold(e, [](Ease* p) { p->release(); });
    return [hold](float t) { return hold->ease(t); };
}

struct CurveCase {
    const char* name;
    std::function<float(float)> f;
    float atHalf;
};

TEST(Easing, CurvesStartAtZeroEndAtOneAndPassTheirMidValue) {
    // Mid values, worked out from the definitions:
    //   in, rate 2: 0.5^2; out, rate 2: 0.5^(1/2); in-out: 0.5 by symmetry;
    //   back in: 0.25·(2.70158·0.5 − 1.70158); back out: 1 minus that;
    //   elastic in/out, period 0.3: ∓2^−5·sin(π/6) = ∓1/64 around 0 and 1;
    //   bounce out: second arc, 7.5625·(0.5 − 1.5/2.75)^2 + 0.75 = 0.765625.
    const std::vector<CurveCase> cases = {
        {"EaseIn rate 2", curveOf(EaseKind::In, 2), 0.25f},
        {"EaseIn rate 3", curveOf(EaseKind::In, 3), 0.125f},
        {"EaseOut rate 2", curveOf(EaseKind::Out, 2), std::sqrt(0.5f)},
        {"EaseInOut rate 2", curveOf(EaseKind::InOut, 2), 0.5f},
        {"BackIn", curveOf(EaseKind::BackIn), 0.25f * (2.70158f * 0.5f - 1.70158f)},
        {"BackOut", curveOf(EaseKind::BackOut), 1 - 0.25f * (2.70158f * 0.5f - 1.70158f)},
        {"BackInOut", curveOf(EaseKind::BackInOut), 0.5f},
        {"ElasticIn", curveOf(EaseKind::ElasticIn), -1.0f / 64},
        {"ElasticOut", curveOf(EaseKind::ElasticOut), 1 + 1.0f / 64},
        {"ElasticInOut", curveOf(EaseKind::ElasticInOut), 0.5f},
        {"Bounce (base)", curveOf(EaseKind::Bounce), 0.765625f},
        {"BounceOut", curveOf(EaseKind::BounceOut), 0.765625f},
        {"BounceIn", curveOf(EaseKind::BounceIn), 1 - 0.765625f},
        {"BounceInOut", curveOf(EaseKind::BounceInOut), 0.5f},
        {"easing::bounceTime", easing::bounceTime, 0.765625f},
    };
    for (const CurveCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both ends are compared exactly, while the mid value gets 1e-5 of room for float rounding
        // in the powers and sines.
        EXPECT_EQ(c.f(0), 0.0f);
        EXPECT_EQ(c.f(1), 1.0f) << "a curve must land exactly, or moves end off target";
        EXPECT_NEAR(c.f(0.5f), c.atHalf, 1e-5f);
    }
}

TEST(Easing, BounceTimeTouchesOneAtEachBounce) {
    // The arcs meet the top at 1/2.75, 2/2.75 and 2.5/2.75 and end at 1.
    for (float at : {1 / 2.75f, 2 / 2.75f, 2.5f / 2.75f}) {
        // Just before a contact the arc is steep but already near the top: at 1/2.75 the slope is
        // 2·7.5625/2.75 = 5.5, so 1e-4 earlier the value is about 0.00055 short of 1, inside the
        // 2e-3 allowed.
        EXPECT_NEAR(easing::bounceTime(at - 1e-4f), 1.0f, 2e-3f) << at;
        EXPECT_LT(easing::bounceTime(at + 0.02f), 1.0f) << at;
    }
    // 0.2 lies before the first contact at about 0.364, so the plain first arc applies:
    // 7.5625·0.2^2 = 0.3025.
    EXPECT_NEAR(easing::bounceTime(0.2f), 7.5625f * 0.04f, 1e-6f);
}

TEST(Easing, RateCurvesAreMonotonic) {
    for (EaseKind kind : {EaseKind::In, EaseKind::Out, EaseKind::InOut}) {
        // A rate below 1 bends the curve the other way (In at 0.5 is a square root), and it must
        // still never fall. Equal neighbours are accepted.
        for (float rate : {0.5f, 2.0f, 3.0f}) {
            auto f = curveOf(kind, rate);
            float prev = f(0);
            for (int i = 1; i <= 100; ++i) {
                float v = f(float(i) / 100);
                EXPECT_GE(v, prev) << "kind " << int(kind) << " rate " << rate << " at " << i;
                prev = v;
            }
        }
    }
}

struct Range {
    // The limits start inverted, so the first sample replaces both.
    float lo = 1e9f, hi = -1e9f;
};

// Samples 1001 points with both ends included. An extreme between two samples is slightly
// underestimated, so callers compare with a margin.
Range rangeOf(const std::function<float(float)>& f) {
    Range r;
    for (int i = 0; i <= 1000; ++i) {
        float v = f(float(i) / 1000);
        r.lo = std::min(r.lo, v);
        r.hi = std::max(r.hi, v);
    }
    return r;
}

TEST(Easing, OvershootAndBounds) {
    struct Case {
        const char* name;
        std::function<float(float)> f;
        // Whether the curve must leave the 0 to 1 band on that side; false means it must stay
        // inside.
        bool below0, above1;
    };
    const std::vector<Case> cases = {
        {"BackIn", easing::backIn, true, false},
        {"BackOut", easing::backOut, false, true},
        {"BackInOut", easing::backInOut, true, true},
        {"ElasticIn", [](float t) { return easing::elasticIn(t, 0.3f); }, true, false},
        {"ElasticOut", [](float t) { return easing::elasticOut(t, 0.3f); }, false, true},
        {"ElasticInOut", [](float t) { return easing::elasticInOut(t, 0.3f); }, true, true},
        {"BounceIn", easing::bounceIn, false, false},
        {"BounceOut", easing::bounceOut, false, false},
        {"BounceInOut", easing::bounceInOut, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Range r = rangeOf(c.f);
        // A flagged side must be passed by more than 0.01, so rounding alone can't satisfy it. An
        // unflagged side gets just 1e-6 of slack. BackIn, for example, has its lowest point near t
        // = 0.42, at about -0.1.
        if (c.below0) EXPECT_LT(r.lo, -0.01f);
        else EXPECT_GE(r.lo, -1e-6f);
        if (c.above1) EXPECT_GT(r.hi, 1.01f);
        else EXPECT_LE(r.hi, 1 + 1e-6f);
    }
    // The back curve dips by about a tenth.
    EXPECT_NEAR(rangeOf(easing::backIn).lo, -0.1f, 0.005f);
}

// `curveOf` passes 0 when no parameter is given, and for elastic curves that has to select the
// default period.
TEST(Easing, ElasticUsesTheDefaultPeriodUnlessGiven) {
    auto byDefault = curveOf(EaseKind::ElasticOut);
    auto given = curveOf(EaseKind::ElasticOut, 0.6f);
    EXPECT_EQ(Ease::kDefaultElasticPeriod, 0.3f);
    for (float t : {0.1f, 0.37f, 0.8f}) {
        EXPECT_FLOAT_EQ(byDefault(t), easing::elasticOut(t, 0.3f)) << t;
        EXPECT_FLOAT_EQ(given(t), easing::elasticOut(t, 0.6f)) << t;
    }
    // At t = 0.1 the two periods lie on opposite sides of 1: 1 + 0.5·sin(π/6) = 1.25 for 0.3, and
    // 1 − 0.25 = 0.75 for 0.6.
    EXPECT_GT(std::fabs(byDefault(0.1f) - given(0.1f)), 0.05f);
    // A longer period swings fewer times: count the crossings of 1 (on a grid
    // of 997 steps, which no crossing falls on exactly).
    auto crossings = [](const std::function<float(float)>& f) {
        int n = 0;
        for (int i = 1; i <= 997; ++i)
            if ((f(float(i - 1) / 997) - 1) * (f(float(i) / 997) - 1) < 0) ++n;
        // With period 0.6 the crossings fall at 0.15, 0.45 and 0.75, so 3 against 7. The landing
        // on exactly 1 gives a product of 0 and isn't counted.
        return n;
    };
    EXPECT_EQ(crossings(byDefault), 7) << "crossings at 0.075 + 0.15k, k = 0..6";
    EXPECT_GT(crossings(byDefault), crossings(given));
}

TEST(Easing, BadRateFallsBackToLinear) {
    // Taken literally, rate 0 would give t^0 = 1 over the whole curve, and Out with a negative
    // rate would leave the band. Both must act as f(t) = t instead.
    auto f = curveOf(EaseKind::In, 0);
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f}) EXPECT_FLOAT_EQ(f(t), t);
    auto g = curveOf(EaseKind::Out, -3);
    EXPECT_FLOAT_EQ(g(0.3f), 0.3f);
    EXPECT_EQ(Ease::create(EaseKind::BackIn, nullptr), nullptr);
}

TEST(Easing, InOutCurvesArePointSymmetric) {
    for (auto f : std::vector<std::function<float(float)>>{easing::backInOut, easing::bounceInOut,
                                                           [](float t) { return easing::elasticInOut(t, 0.3f); },
                                                           curveOf(EaseKind::InOut, 2.5f)}) {
        // Symmetry about (0.5, 0.5) means f(t) and f(1 − t) add up to 1. Values of t below one
        // half are enough, since each also checks its partner above.
        for (float t : {0.1f, 0.2f, 0.33f, 0.45f}) EXPECT_NEAR(f(t) + f(1 - t), 1.0f, 1e-4f) << t;
    }
}

}  // namespace
