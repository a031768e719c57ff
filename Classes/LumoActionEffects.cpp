/*
 * Turns an effect number into engine actions and starts them on a node. The public overloads for
 * sprites, menu items and menus only fill in missing times with 0 and pass on to run(), which does
 * the work. run() reads the node's position once and computes the targets from it, so the node
 * must stand at its resting place when an effect is started; started in mid-flight, an entry would
 * take the passing position as its goal. Distances and scales follow the window size, measured
 * against a 1024 x 768 design.
 */
#include "LumoActionEffects.h"

#include <vector>

#include "LumoKitUtil.h"
#include "engine/actions/Actions.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

// delay, then the move wrapped in its easing.
ActionInterval* delayedMove(float delay, float duration, Point target, EaseKind easing) {
    // The easing wraps the move alone, so the delay stays a plain wait and does not bend the
    // curve.
    return Sequence::createWithTwoActions(DelayTime::create(delay),
                                          Ease::create(easing, MoveTo::create(duration, target)));
}

}  // namespace

void LumoActionEffects::run(Node* node, float duration, float delay, ActionEffects effect) {
    if (!node) {
        Log::write(LogPriority::Warn, lumo_detail::kTag, "LumoEntryAction: null node, ignored");
        return;
    }
    // The enum is int-valued, so a caller can cast in any number; this relies on EnterFromTop
    // being the lowest value and Squeeze the highest.
    if (effect < EnterFromTop || effect > Squeeze) return;

    const Size win = Director::shared().getWinSize();
    const float W = win.width, H = win.height;
    const float w = W / 1024.0f, h = H / 768.0f;
    // The mean of both axis scales, which Pulse and Squeeze treat as the node's normal scale. In a
    // 480 x 320 window w is about 0.469, h about 0.417 and m about 0.443.
    const float m = (w + h) / 2.0f;
    // One window size, computed through the design scale as the screens do.
    const float offW = W / 1024.0f * 1024.0f;
    const float offH = H / 768.0f * 768.0f;
    const Point p = node->getPosition();
    const float x = p.x, y = p.y;

    switch (effect) {
    case EnterFromTop:
        // Entries shift the node by a whole window size at once, before the delay runs, so that it
        // does not show at its goal while waiting. With a window height of 320, a node at y = 100
        // jumps to 420 and then comes back to 100.
        node->setPosition(x, y + offH);
        node->runAction(delayedMove(delay, duration, Point(x, y), EaseKind::BackOut));
        break;
    case EnterFromBottom:
        node->setPosition(x, y - offH);
        node->runAction(delayedMove(delay, duration, Point(x, y), EaseKind::BackOut));
        break;
    case EnterFromLeft:
        node->setPosition(x - offW, y);
        node->runAction(delayedMove(delay, duration, Point(x, y), EaseKind::BackOut));
        break;
    case EnterFromRight:
        node->setPosition(x + offW, y);
        // The one entry that bounces at its goal; the other three overshoot it and settle.
        node->runAction(delayedMove(delay, duration, Point(x, y), EaseKind::BounceOut));
        break;
    case ExitToTop:
        // Exits start from where the node is and leave it outside: nothing here hides it, removes
        // it or brings it back.
        node->runAction(delayedMove(delay, duration, Point(x, y + offH), EaseKind::BackIn));
        break;
    case ExitToBottom:
        node->runAction(delayedMove(delay, duration, Point(x, y - offH), EaseKind::BackIn));
        break;
    case ExitToLeft:
        node->runAction(delayedMove(delay, duration, Point(x - offW, y), EaseKind::BackIn));
        break;
    case ExitToRight:
        node->runAction(delayedMove(delay, duration, Point(x + offW, y), EaseKind::BackIn));
        break;
    case Pulse: {
        // Shrinks to 0.8 of the mean scale, about 0.354 in a 480 x 320 window, and grows back,
        // taking the duration twice. It ends at m on both axes, so a node that had another scale
        // does not get it back.
        const float small = float(0.8 * double(m));
        node->runAction(Sequence::create({DelayTime::create(delay), ScaleTo::create(duration, small),
                                          ScaleTo::create(duration, m)}));
        break;
    }
    case Shake: {
        // Sixteen fixed 0.03 s steps; the duration is not used. Steps 4, 6 and
        // 12 differ from the pattern on purpose (the effect's known look).
        const Point targets[16] = {
            {x + 3 * w, y + 3 * h}, {x, y - 4 * h},         {x - 5 * w, y}, {x + 3 * w, y + H / 1024.0f},
            {x + 3 * w, y + 3 * h}, {x, y - 5 * h},         {x - 5 * w, y}, {x + 3 * w, y + 3 * h},
            {x, y - 4 * h},         {x - 5 * w, y},         {x + 3 * w, y + 3 * h}, {x + 3 * w, y + 3 * h},
            {x, y - 4 * h},         {x - 5 * w, y},         {x + 3 * w, y + 3 * h}, {x, y},
        };
        // The targets are absolute points around the starting position and the last one is that
        // position, so the node ends where it began, 16 x 0.03 = 0.48 s after the delay.
        std::vector<FiniteTimeAction*> steps{DelayTime::create(delay)};
        for (const Point& target : targets) steps.push_back(MoveTo::create(0.03f, target));
        node->runAction(Sequence::create(steps));
        break;
    }
    case Squeeze: {
        // No delay: the squeeze starts at once whatever delay was asked for.
        const float narrow = float(0.9 * double(m));
        // Narrow in x, then in y, then even again: three steps of the full duration each, so 0.2
        // asked for takes 0.6 s. Like Pulse it ends at the mean scale, whatever scale the node had
        // before.
        node->runAction(Sequence::create({ScaleTo::create(duration, narrow, m), ScaleTo::create(duration, m, narrow),
                                          ScaleTo::create(duration, m, m)}));
        break;
    }
    }
}

void LumoActionEffects::LumoEntryAction(Sprite* sprite, float duration, float delay, ActionEffects effect) {
    run(sprite, duration, delay, effect);
}
void LumoActionEffects::LumoEntryAction(Sprite* sprite, float duration, ActionEffects effect) {
    run(sprite, duration, 0, effect);
}
// With a duration of 0 Shake still takes its own 0.48 s, since its steps have fixed times.
void LumoActionEffects::LumoEntryAction(Sprite* sprite, ActionEffects effect) { run(sprite, 0, 0, effect); }
void LumoActionEffects::LumoEntryAction(MenuItem* item, float duration, float delay, ActionEffects effect) {
    run(item, duration, delay, effect);
}
void LumoActionEffects::LumoEntryAction(MenuItem* item, float duration, ActionEffects effect) {
    run(item, duration, 0, effect);
}
void LumoActionEffects::LumoEntryAction(MenuItem* item, ActionEffects effect) { run(item, 0, 0, effect); }
void LumoActionEffects::LumoEntryAction(Menu* menu, float duration, float delay, ActionEffects effect) {
    run(menu, duration, delay, effect);
}
void LumoActionEffects::LumoEntryAction(Menu* menu, float duration, ActionEffects effect) {
    run(menu, duration, 0, effect);
}
void LumoActionEffects::LumoEntryAction(Menu* menu, ActionEffects effect) { run(menu, 0, 0, effect); }
