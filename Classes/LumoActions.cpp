/*
 * Translates the kit's plain numbers, arrays and argument lists into engine actions; nothing is
 * run here and no state is kept. Most factories are a single call to the engine, and the rest go
 * through a few helpers: collect() takes the actions out of an array, eased() wraps an action in a
 * curve, and nonNegative() guards the jump counts. Input that does not fit is mostly softened
 * rather than refused: wrong array elements are skipped with a warning, numbers are clamped, and
 * wrapping a null action gives null.
 */
#include "LumoActions.h"

#include <vector>

#include "LumoKitUtil.h"
#include "engine/base/Array.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/base/Selectors.h"
#include "engine/base/String.h"

using namespace engine;

namespace {

// Keeps the array's order and drops whatever is not a FiniteTimeAction, null elements included, as
// the cast fails for them too. A null array counts as an empty one. The operation name serves only
// to show in the log which factory was called. The result holds bare pointers and retains nothing,
// so it is meant to be handed to the engine straight away.
std::vector<FiniteTimeAction*> collect(Array* array, const char* operation) {
    std::vector<FiniteTimeAction*> actions;
    if (!array) return actions;
    for (Ref* object : array->items()) {
        if (auto* action = dynamic_cast<FiniteTimeAction*>(object)) {
            actions.push_back(action);
        } else {
            Log::write(LogPriority::Warn, lumo_detail::kTag, "%s: skipping an element that is not an action", operation);
        }
    }
    return actions;
}

// Passes null through, so a chain of factories whose inner action could not be made gives null
// instead of an easing around nothing. param carries the rate or the elastic period; the back and
// bounce curves are called without it and hand on 0.
ActionInterval* eased(EaseKind kind, ActionInterval* action, float param = 0) {
    if (!action) return nullptr;
    return Ease::create(kind, action, param);
}

// A plain conversion would wrap round: -1 jumps would become 4294967295 with a 32-bit unsigned.
// Here it becomes 0.
unsigned nonNegative(int n) { return n < 0 ? 0u : unsigned(n); }

}  // namespace

Action* LumoAction::create() { return Action::create(); }

ActionInterval* LumoActionInterval::applyActionInterval(float duration) { return ActionInterval::create(duration); }

ActionInterval* LumoMoveBy::applyMove(float duration, float x, float y) { return MoveBy::create(duration, Point(x, y)); }
ActionInterval* LumoMoveTo::applyMove(float duration, float x, float y) { return MoveTo::create(duration, Point(x, y)); }

ActionInterval* LumoScaleBy::applyScale(float duration, float s) { return ScaleBy::create(duration, s); }
ActionInterval* LumoScaleBy::applyScale(float duration, float sx, float sy) { return ScaleBy::create(duration, sx, sy); }
ActionInterval* LumoScaleTo::applyScale(float duration, float s) { return ScaleTo::create(duration, s); }
ActionInterval* LumoScaleTo::applyScale(float duration, float sx, float sy) { return ScaleTo::create(duration, sx, sy); }

ActionInterval* LumoRotateBy::applyRotate(float duration, float degrees) { return RotateBy::create(duration, degrees); }
// As the turn is relative, running this twice with 90 turns the node by 180 in all.
ActionInterval* LumoRotateTo::applyRotate(float duration, float degrees) { return RotateBy::create(duration, degrees); }

ActionInterval* LumoJumpTo::applyJump(float duration, float x, float y, float height, int jumps) {
    return JumpTo::create(duration, Point(x, y), height, nonNegative(jumps));
}
ActionInterval* LumoJumpBy::applyJump(float duration, float x, float y, float height, int jumps) {
    return JumpBy::create(duration, Point(x, y), height, nonNegative(jumps));
}

ActionInterval* LumoSequence::applyWithTwoActions(FiniteTimeAction* a, FiniteTimeAction* b) {
    return Sequence::create({a, b});  // skips a null one
}
// A null in the array is skipped and the actions after it still count, whereas in the
// argument-list forms a null ends the list.
ActionInterval* LumoSequence::applyWithArray(Array* actions) {
    return Sequence::create(collect(actions, "LumoSequence::applyWithArray"));
}
// The list must end with a null, as its length is not passed. The caller has called va_start on
// rest and also owes the va_end.
ActionInterval* LumoSequence::applyWithVariableList(FiniteTimeAction* first, va_list rest) {
    return Sequence::create(lumo_detail::upToNull(first, rest));
}

ActionInterval* LumoSpawn::applyWithTwoActions(FiniteTimeAction* a, FiniteTimeAction* b) {
    return Spawn::create({a, b});
}
// Takes the same input as the sequence form and filters it in the same way, but the actions run
// side by side instead of one after another.
ActionInterval* LumoSpawn::applyWithArray(Array* actions) {
    return Spawn::create(collect(actions, "LumoSpawn::applyWithArray"));
}
ActionInterval* LumoSpawn::applyWithVariableList(FiniteTimeAction* first, va_list rest) {
    return Spawn::create(lumo_detail::upToNull(first, rest));
}

// Takes an ActionInterval, not just any FiniteTimeAction as applyRepeat() does. A null action
// gives null, so the result needs a check before it is put to use.
ActionInterval* LumoRepeatForever::applyRepeatForever(ActionInterval* action) {
    return action ? RepeatForever::create(action) : nullptr;
}
ActionInterval* LumoRepeat::applyRepeat(FiniteTimeAction* action, unsigned times) {
    return action ? Repeat::create(action, times) : nullptr;
}

ActionInterval* LumoEaseBackIn::applyAction(ActionInterval* action) { return eased(EaseKind::BackIn, action); }
ActionInterval* LumoEaseBackOut::applyAction(ActionInterval* action) { return eased(EaseKind::BackOut, action); }
ActionInterval* LumoEaseBackInOut::applyAction(ActionInterval* action) { return eased(EaseKind::BackInOut, action); }
// The rate goes to the engine unchecked, unlike the jump counts and the opacity.
ActionInterval* LumoEaseIn::applyEaseIn(ActionInterval* action, float rate) { return eased(EaseKind::In, action, rate); }
ActionInterval* LumoEaseOut::applyEaseOut(ActionInterval* action, float rate) { return eased(EaseKind::Out, action, rate); }
ActionInterval* LumoEaseInOut::applyEaseInOut(ActionInterval* action, float rate) {
    return eased(EaseKind::InOut, action, rate);
}

// Each elastic class has this pair: the short form supplies the engine's default period and calls
// the long one, so a change to the curve belongs in the long form only.
ActionInterval* LumoEaseElastic::applyEaseElastic(ActionInterval* action) {
    return applyEaseElastic(action, Ease::kDefaultElasticPeriod);
}
ActionInterval* LumoEaseElastic::applyEaseElastic(ActionInterval* action, float period) {
    // The same curve as LumoEaseElasticOut, so both classes give equal motion for equal arguments.
    return eased(EaseKind::ElasticOut, action, period);
}
ActionInterval* LumoEaseElasticIn::applyEaseElasticIn(ActionInterval* action) {
    return applyEaseElasticIn(action, Ease::kDefaultElasticPeriod);
}
ActionInterval* LumoEaseElasticIn::applyEaseElasticIn(ActionInterval* action, float period) {
    return eased(EaseKind::ElasticIn, action, period);
}
ActionInterval* LumoEaseElasticOut::applyEaseElasticOut(ActionInterval* action) {
    return applyEaseElasticOut(action, Ease::kDefaultElasticPeriod);
}
ActionInterval* LumoEaseElasticOut::applyEaseElasticOut(ActionInterval* action, float period) {
    return eased(EaseKind::ElasticOut, action, period);
}
ActionInterval* LumoEaseElasticInOut::applyEaseElasticInOut(ActionInterval* action) {
    return applyEaseElasticInOut(action, Ease::kDefaultElasticPeriod);
}
ActionInterval* LumoEaseElasticInOut::applyEaseElasticInOut(ActionInterval* action, float period) {
    return eased(EaseKind::ElasticInOut, action, period);
}

ActionInterval* LumoEaseBounce::applyEaseBounce(ActionInterval* action) { return eased(EaseKind::Bounce, action); }
ActionInterval* LumoEaseBounceIn::applyEaseBounceIn(ActionInterval* action) { return eased(EaseKind::BounceIn, action); }
ActionInterval* LumoEaseBounceOut::applyEaseBounceOut(ActionInterval* action) {
    return eased(EaseKind::BounceOut, action);
}
ActionInterval* LumoEaseBounceInOut::applyEaseBounceInOut(ActionInterval* action) {
    return eased(EaseKind::BounceInOut, action);
}

ActionInterval* LumoDelayTime::applyDelayTime(float duration) { return DelayTime::create(duration); }
FiniteTimeAction* LumoHide::create() { return Hide::create(); }
FiniteTimeAction* LumoShow::create() { return Show::create(); }
ActionInterval* LumoFadeIn::applyFadeIn(float duration) { return FadeIn::create(duration); }
ActionInterval* LumoFadeOut::applyFadeOut(float duration) { return FadeOut::create(duration); }
ActionInterval* LumoFadeTo::applyFade(float duration, float opacity) {
    // The clamp has to come before the cast, because converting a float outside 0..255 to uint8_t
    // is undefined. 300 gives 255, -5 gives 0, and 127.9 is cut to 127, not rounded. NaN fails
    // both comparisons and so reaches the last branch.
    float clamped = opacity > 255.0f ? 255.0f : (opacity >= 0.0f ? opacity : 0.0f);  // NaN gives 0
    return FadeTo::create(duration, uint8_t(clamped));
}

FiniteTimeAction* LumoCallFunc::create(Ref* target, SelectorCall selector) { return CallFunc::create(target, selector); }
FiniteTimeAction* LumoCallFuncN::create(Ref* target, SelectorCallN selector) { return CallFuncN::create(target, selector); }
// data is an untyped pointer handed on as it is; whoever passes it must keep what it points to
// alive until the callback has run.
FiniteTimeAction* LumoCallFuncND::create(Ref* target, SelectorCallND selector, void* data) {
    return CallFuncND::create(target, selector, data);
}
FiniteTimeAction* LumoCallFuncO::create(Ref* target, SelectorCallO selector, Ref* object) {
    return CallFuncO::create(target, selector, object);
}

// Every usable name becomes one frame, and a skipped element leaves no gap: five elements with one
// that is not a string make four frames, so at 0.1 s each the animation lasts 0.4 s, not 0.5 s.
// Null frames give an animation without any frame, not a null result.
ActionInterval* LumoFrameAnimation::applyFrame(float delay, Array* frames) {
    Animation* animation = Animation::create(delay);
    if (frames) {
        for (Ref* object : frames->items()) {
            // The cast is to the engine's String, so any string object derived from it will do as
            // a file name.
            if (auto* name = dynamic_cast<String*>(object)) {
                animation->addFrameWithFile(name->c_str());
            } else {
                Log::write(LogPriority::Warn, lumo_detail::kTag, "LumoFrameAnimation::applyFrame: skipping a frame that is not a string");
            }
        }
    }
    return Animate::create(animation);
}
