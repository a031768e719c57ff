// Action wrappers of the Lumo kit: one class per kind of engine action, each
// with static factories taking plain numbers (seconds, points, degrees). Every
// factory returns a new autoreleased engine action; run it with a node's
// applyAction (or runAction), or hand it to another action.
#pragma once

#include <cstdarg>

#include "LumoKitUtil.h"
#include "engine/actions/Actions.h"
#include "engine/base/Ref.h"
#include "engine/base/Selectors.h"

namespace engine { class Array; }

class LumoAction {
public:
    static engine::Action* create();  // a bare action, done at once
};

class LumoActionInterval {
public:
    static engine::ActionInterval* applyActionInterval(float duration);
};

class LumoMoveBy {
public:
    static engine::ActionInterval* applyMove(float duration, float x, float y);
};
class LumoMoveTo {
public:
    static engine::ActionInterval* applyMove(float duration, float x, float y);
};

class LumoScaleBy {
public:
    static engine::ActionInterval* applyScale(float duration, float s);
    static engine::ActionInterval* applyScale(float duration, float sx, float sy);
};
class LumoScaleTo {
public:
    static engine::ActionInterval* applyScale(float duration, float s);
    static engine::ActionInterval* applyScale(float duration, float sx, float sy);
};

class LumoRotateBy {
public:
    static engine::ActionInterval* applyRotate(float duration, float degrees);
};
// Turns BY its angle, like LumoRotateBy: the screens spin nodes a full turn
// with (t, 360), which a rotation to an absolute angle would not do.
class LumoRotateTo {
public:
    static engine::ActionInterval* applyRotate(float duration, float degrees);
};

class LumoJumpTo {
public:
    static engine::ActionInterval* applyJump(float duration, float x, float y, float height, int jumps);
};
class LumoJumpBy {
public:
    static engine::ActionInterval* applyJump(float duration, float x, float y, float height, int jumps);
};

// Sequences and spawns of first and the actions after it, up to a null
// (lumo_detail::upToNull). nullptr when there is no action at all.
class LumoSequence {
public:
    template <class... More>
    static engine::ActionInterval* applySequence(engine::FiniteTimeAction* first, More... more) {
        return engine::Sequence::create(lumo_detail::upToNull<engine::FiniteTimeAction>(first, more...));
    }
    static engine::ActionInterval* applyWithTwoActions(engine::FiniteTimeAction* a, engine::FiniteTimeAction* b);
    static engine::ActionInterval* applyWithArray(engine::Array* actions);
    static engine::ActionInterval* applyWithVariableList(engine::FiniteTimeAction* first, va_list rest);
};
class LumoSpawn {
public:
    template <class... More>
    static engine::ActionInterval* applySpawn(engine::FiniteTimeAction* first, More... more) {
        return engine::Spawn::create(lumo_detail::upToNull<engine::FiniteTimeAction>(first, more...));
    }
    static engine::ActionInterval* applyWithTwoActions(engine::FiniteTimeAction* a, engine::FiniteTimeAction* b);
    static engine::ActionInterval* applyWithArray(engine::Array* actions);
    static engine::ActionInterval* applyWithVariableList(engine::FiniteTimeAction* first, va_list rest);
};

class LumoRepeatForever {
public:
    static engine::ActionInterval* applyRepeatForever(engine::ActionInterval* action);
};
class LumoRepeat {
public:
    static engine::ActionInterval* applyRepeat(engine::FiniteTimeAction* action, unsigned times);
};

// --- easing
class LumoEaseBackIn {
public:
    static engine::ActionInterval* applyAction(engine::ActionInterval* action);
};
class LumoEaseBackOut {
public:
    static engine::ActionInterval* applyAction(engine::ActionInterval* action);
};
class LumoEaseBackInOut {
public:
    static engine::ActionInterval* applyAction(engine::ActionInterval* action);
};
class LumoEaseIn {
public:
    static engine::ActionInterval* applyEaseIn(engine::ActionInterval* action, float rate);
};
class LumoEaseOut {
public:
    static engine::ActionInterval* applyEaseOut(engine::ActionInterval* action, float rate);
};
class LumoEaseInOut {
public:
    static engine::ActionInterval* applyEaseInOut(engine::ActionInterval* action, float rate);
};
// The elastic family; without a period the engine's default (0.3) is used.
// The base form has no curve of its own in the engine and eases out.
class LumoEaseElastic {
public:
    static engine::ActionInterval* applyEaseElastic(engine::ActionInterval* action);
    static engine::ActionInterval* applyEaseElastic(engine::ActionInterval* action, float period);
};
class LumoEaseElasticIn {
public:
    static engine::ActionInterval* applyEaseElasticIn(engine::ActionInterval* action);
    static engine::ActionInterval* applyEaseElasticIn(engine::ActionInterval* action, float period);
};
class LumoEaseElasticOut {
public:
    static engine::ActionInterval* applyEaseElasticOut(engine::ActionInterval* action);
    static engine::ActionInterval* applyEaseElasticOut(engine::ActionInterval* action, float period);
};
class LumoEaseElasticInOut {
public:
    static engine::ActionInterval* applyEaseElasticInOut(engine::ActionInterval* action);
    static engine::ActionInterval* applyEaseElasticInOut(engine::ActionInterval* action, float period);
};
// The base bounce easing (the plain bounce curve) and its three variants.
class LumoEaseBounce {
public:
    static engine::ActionInterval* applyEaseBounce(engine::ActionInterval* action);
};
class LumoEaseBounceIn {
public:
    static engine::ActionInterval* applyEaseBounceIn(engine::ActionInterval* action);
};
class LumoEaseBounceOut {
public:
    static engine::ActionInterval* applyEaseBounceOut(engine::ActionInterval* action);
};
class LumoEaseBounceInOut {
public:
    static engine::ActionInterval* applyEaseBounceInOut(engine::ActionInterval* action);
};

// --- timing and visibility
class LumoDelayTime {
public:
    static engine::ActionInterval* applyDelayTime(float duration);
};
class LumoHide {
public:
    static engine::FiniteTimeAction* create();
};
class LumoShow {
public:
    static engine::FiniteTimeAction* create();
};
class LumoFadeIn {
public:
    static engine::ActionInterval* applyFadeIn(float duration);
};
class LumoFadeOut {
public:
    static engine::ActionInterval* applyFadeOut(float duration);
};
class LumoFadeTo {
public:
    // opacity 0..255; values outside are clamped.
    static engine::ActionInterval* applyFade(float duration, float opacity);
};

// --- call-backs (the target is not retained). Selectors: engine::callSelector,
// callNSelector, callNDSelector, callOSelector.
class LumoCallFunc {
public:
    static engine::FiniteTimeAction* create(engine::Ref* target, engine::SelectorCall selector);
};
class LumoCallFuncN {
public:
    static engine::FiniteTimeAction* create(engine::Ref* target, engine::SelectorCallN selector);
};
class LumoCallFuncND {
public:
    static engine::FiniteTimeAction* create(engine::Ref* target, engine::SelectorCallND selector, void* data);
};
class LumoCallFuncO {
public:
    static engine::FiniteTimeAction* create(engine::Ref* target, engine::SelectorCallO selector, engine::Ref* object);
};

// Frame animation: one frame per element of frames (each a LumoString naming
// a picture file), delay seconds each, in array order. The target must be a sprite.
class LumoFrameAnimation {
public:
    static engine::ActionInterval* applyFrame(float delay, engine::Array* frames);
};
