// Interval and instant actions, composition and frame animation.
//
// Time model: an interval action is stepped with the frame's dt; its first step
// after start counts as t = 0 and later steps add dt to the elapsed time, so
// update() always sees the progress min(1, elapsed / duration). Composite
// actions drive their children through update() only, never step().
#include "engine/actions/Actions.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/base/Selectors.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"

namespace engine {

namespace {

// Hands the new object's first reference to the autorelease pool. Whoever wants to keep a created
// action past the pool's next drain must retain it, as the composites below do with their
// children.
template <class T>
T* autoreleased(T* object) {
    object->autorelease();
    return object;
}

// A child's update may run a call-back that stops the parent (stopAllActions,
// removal with cleanup): the parent then has no target and must not go on.
inline bool stopped(const Action* a) { return a->getTarget() == nullptr; }

}  // namespace

// ------------------------------------------------------------------ base

ActionInterval* ActionInterval::create(float duration) {
    auto* a = new ActionInterval();
    a->initWithDuration(duration);
    return autoreleased(a);
}

// A negative or NaN duration is reported and becomes 0, so the result is true for every input and
// later code can rely on duration_ >= 0.
bool ActionInterval::initWithDuration(float duration) {
    if (!(duration >= 0)) {  // also catches NaN
        ENGINE_MISUSE("action: bad duration %f, using 0", double(duration));
        duration = 0;
    }
    duration_ = duration;
    return true;
}

// Clears the clock but not the duration, so the same action can be started again; Repeat and
// RepeatForever depend on that.
void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0;
    firstTick_ = true;
}

// The firstTick_ test keeps a zero-length action from counting as done before its first step,
// which would lose its only update.
bool ActionInterval::isDone() const { return !firstTick_ && elapsed_ >= duration_; }

// A zero duration gives 1 at once, which also avoids dividing by zero. Past the end the value
// stays at 1: 0.6 s into a 0.5 s action is still 1.
float ActionInterval::progress() const {
    if (duration_ <= 0) return 1;
    double t = elapsed_ / duration_;
    return float(std::clamp(t, 0.0, 1.0));
}

// The first dt is dropped, so a long frame just before the start does not skip the beginning. A 1
// s action stepped by 0.25 gets update(0), 0.25, 0.5, 0.75 and 1, and is done after the fifth
// step.
void ActionInterval::step(float dt) {
    if (firstTick_) {
        firstTick_ = false;
        elapsed_ = 0;
    } else {
        elapsed_ += dt;
    }
    update(progress());
}

// Copies the settings, not the progress: the clone is unstarted and has no target. The other
// clones in this file work the same way.
Action* ActionInterval::clone() const { return ActionInterval::create(duration_); }
// Before the first step the answer is 0, because the update at t = 0 is still to come.
double ActionInterval::quietFor() const { return firstTick_ ? 0 : quietAfter(elapsed_); }

// ------------------------------------------------------------------ motion

MoveTo* MoveTo::create(float duration, const Point& position) {
    auto* a = new MoveTo();
    a->initWithDuration(duration);
    a->end_ = position;
    return autoreleased(a);
}

// The start is read here rather than in create, so a move later in a Sequence begins where the
// earlier action left the node.
void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
    delta_ = end_ - start_;
}

void MoveTo::update(float t) {
    if (!target_) return;
    // Exactly at the end, whatever rounding the delta picked up; eased times
    // above 1 mid-way must still overshoot, hence == rather than >=.
    if (t == 1.0f) target_->setPosition(end_);
    else target_->setPosition(start_ + delta_ * t);
}

Action* MoveTo::clone() const { return MoveTo::create(duration_, end_); }

MoveBy* MoveBy::create(float duration, const Point& delta) {
    auto* a = new MoveBy();
    a->initWithDuration(duration);
    a->delta_ = delta;
    return autoreleased(a);
}

// Calls the ActionInterval version on purpose: MoveTo's would replace delta_ with end_ - start_,
// computed from an end that is not set yet. Filling end_ here lets the update shared with MoveTo
// land exactly.
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
    end_ = start_ + delta_;
}

Action* MoveBy::clone() const { return MoveBy::create(duration_, delta_); }

ScaleTo* ScaleTo::create(float duration, float s) { return create(duration, s, s); }

ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
    auto* a = new ScaleTo();
    a->initWithDuration(duration);
    a->endX_ = sx;
    a->endY_ = sy;
    return autoreleased(a);
}

// Each axis is read and interpolated separately, so a node with unequal scales reaches both ends
// at the same moment.
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    deltaX_ = endX_ - startX_;
    deltaY_ = endY_ - startY_;
}

void ScaleTo::update(float t) {
    if (!target_) return;
    // Sets the stored end values, since start plus delta can miss them by a rounding error.
    if (t == 1.0f) {
        target_->setScaleX(endX_);
        target_->setScaleY(endY_);
    } else {
        target_->setScaleX(startX_ + deltaX_ * t);
        target_->setScaleY(startY_ + deltaY_ * t);
    }
}

Action* ScaleTo::clone() const { return ScaleTo::create(duration_, endX_, endY_); }

ScaleBy* ScaleBy::create(float duration, float s) { return create(duration, s, s); }

ScaleBy* ScaleBy::create(float duration, float sx, float sy) {
    auto* a = new ScaleBy();
    a->initWithDuration(duration);
    a->factorX_ = sx;
    a->factorY_ = sy;
    return autoreleased(a);
}

// Turns the factors into end values for ScaleTo's update. From scale 0.5 a factor of 3 ends at
// 1.5; started again from there, as in a Repeat, it ends at 4.5, so the factors multiply up.
void ScaleBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    endX_ = startX_ * factorX_;
    endY_ = startY_ * factorY_;
    deltaX_ = endX_ - startX_;
    deltaY_ = endY_ - startY_;
}

Action* ScaleBy::clone() const { return ScaleBy::create(duration_, factorX_, factorY_); }

RotateTo* RotateTo::create(float duration, float degrees) {
    auto* a = new RotateTo();
    a->initWithDuration(duration);
    a->dest_ = degrees;
    return autoreleased(a);
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Turn the shortest way: both angles into one turn, the difference into
    // -180..180.
    start_ = std::fmod(target->getRotation(), 360.0f);
    float dest = std::fmod(dest_, 360.0f);
    // From 350 to 10 degrees the raw difference is -340, which becomes 20. The node turns forward
    // through 360 and finishes at 370, the same direction as 10 but not the same number.
    diff_ = dest - start_;
    if (diff_ > 180) diff_ -= 360;
    if (diff_ < -180) diff_ += 360;
}

void RotateTo::update(float t) {
    if (target_) target_->setRotation(start_ + diff_ * t);
}

Action* RotateTo::clone() const { return RotateTo::create(duration_, dest_); }

RotateBy* RotateBy::create(float duration, float degrees) {
    auto* a = new RotateBy();
    a->initWithDuration(duration);
    a->angle_ = degrees;
    return autoreleased(a);
}

// Unlike RotateTo the angle is not reduced to one turn, so 720 degrees makes two full turns.
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}

void RotateBy::update(float t) {
    if (!target_) return;
    if (t == 1.0f) target_->setRotation(start_ + angle_);
    else target_->setRotation(start_ + angle_ * t);
}

Action* RotateBy::clone() const { return RotateBy::create(duration_, angle_); }

JumpBy* JumpBy::create(float duration, const Point& delta, float height, unsigned jumps) {
    auto* a = new JumpBy();
    a->initWithDuration(duration);
    a->delta_ = delta;
    a->height_ = height;
    a->jumps_ = jumps;
    return autoreleased(a);
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}

// Moves along the straight line by delta_ * t and adds the height of the current hop to y. The end
// is set separately, so the node lands without rounding left over.
void JumpBy::update(float t) {
    if (!target_) return;
    if (t == 1.0f) {
        target_->setPosition(landing());
        return;
    }
    // Each jump is a parabola 4h·f·(1 − f) over its share f of the time.
    float f = std::fmod(t * float(jumps_), 1.0f);
    // An ease can pass a t below 0, and fmod keeps the sign. With two jumps t = -0.05 gives -0.1,
    // moved to 0.9, so the lift stays positive.
    if (f < 0) f += 1;
    // The factor 4 makes the peak equal height_: with two jumps and height 40, t = 0.25 gives f =
    // 0.5 and a lift of 40, and t = 0.5 gives f = 0, back on the line. Zero jumps is a plain move.
    float lift = jumps_ == 0 ? 0 : height_ * 4 * f * (1 - f);
    target_->setPosition(start_ + Point(delta_.x * t, delta_.y * t + lift));
}

Action* JumpBy::clone() const { return JumpBy::create(duration_, delta_, height_, jumps_); }

JumpTo* JumpTo::create(float duration, const Point& position, float height, unsigned jumps) {
    auto* a = new JumpTo();
    a->initWithDuration(duration);
    a->end_ = position;
    a->height_ = height;
    a->jumps_ = jumps;
    return autoreleased(a);
}

// The base start must come first because it reads start_. delta_ is worked out again at each
// start, so a repeated JumpTo still ends at the same point.
void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    delta_ = end_ - start_;
}

Action* JumpTo::clone() const { return JumpTo::create(duration_, end_, height_, jumps_); }

// ------------------------------------------------------------------ opacity and visibility

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    auto* a = new FadeTo();
    a->initWithDuration(duration);
    a->to_ = opacity;
    return autoreleased(a);
}

// Fades begin at the node's present opacity, so a fade that interrupts another one continues
// without a jump.
void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!target_) return;
    float v = float(from_) + (float(to_) - float(from_)) * t;
    // Overshooting eases push the value out of range, and the narrow cast would wrap it. From 0 to
    // 255 at t = 1.1 the value is about 280 and is held at 255.
    target_->setOpacity(uint8_t(std::clamp(std::lround(v), 0L, 255L)));
}

Action* FadeTo::clone() const { return FadeTo::create(duration_, to_); }

// Sets only the goal of 255; the fade starts from the current opacity. A node that should appear
// from nothing must have opacity 0 beforehand.
FadeIn* FadeIn::create(float duration) {
    auto* a = new FadeIn();
    a->initWithDuration(duration);
    a->to_ = 255;
    return autoreleased(a);
}

Action* FadeIn::clone() const { return FadeIn::create(duration_); }

FadeOut* FadeOut::create(float duration) {
    auto* a = new FadeOut();
    a->initWithDuration(duration);
    a->to_ = 0;
    return autoreleased(a);
}

Action* FadeOut::clone() const { return FadeOut::create(duration_); }

Show* Show::create() { return autoreleased(new Show()); }
// Ignores the progress: one update at any t does the whole job. Hide behaves the same way.
void Show::update(float) {
    if (target_) target_->setVisible(true);
}
Action* Show::clone() const { return Show::create(); }

Hide* Hide::create() { return autoreleased(new Hide()); }
void Hide::update(float) {
    if (target_) target_->setVisible(false);
}
Action* Hide::clone() const { return Hide::create(); }

DelayTime* DelayTime::create(float duration) {
    auto* a = new DelayTime();
    a->initWithDuration(duration);
    return autoreleased(a);
}

Action* DelayTime::clone() const { return DelayTime::create(duration_); }
// The rest of the wait: 0.5 s into a 2 s delay gives 1.5, and past the end it gives 0.
double DelayTime::quietAfter(double seconds) const { return std::max(0.0, double(duration_) - seconds); }

// ------------------------------------------------------------------ call-backs

CallFunc* CallFunc::create(Ref* target, SelectorCall selector) {
    // No reference is taken on the call-back target, so it has to outlive the action. The same
    // holds for CallFuncN, CallFuncND and CallFuncO; only CallFuncO's argument object is retained.
    auto* a = new CallFunc();
    a->callTarget_ = target;
    a->selector_ = selector;
    return autoreleased(a);
}

// The call-back may stop the action that is running it, so nothing here touches the action
// afterwards; the composites test stopped() for the same reason.
void CallFunc::update(float) {
    if (callTarget_ && selector_) (callTarget_->*selector_)();
}

Action* CallFunc::clone() const { return CallFunc::create(callTarget_, selector_); }

CallFuncN* CallFuncN::create(Ref* target, SelectorCallN selector) {
    auto* a = new CallFuncN();
    a->callTarget_ = target;
    a->selector_ = selector;
    return autoreleased(a);
}

void CallFuncN::update(float) {
    // Passes the node the action runs on, not the object that receives the call.
    if (callTarget_ && selector_) (callTarget_->*selector_)(target_);
}

Action* CallFuncN::clone() const { return CallFuncN::create(callTarget_, selector_); }

// The data pointer is only passed along and clones share it, so its owner must keep it valid for
// as long as any of them can fire.
CallFuncND* CallFuncND::create(Ref* target, SelectorCallND selector, void* data) {
    auto* a = new CallFuncND();
    a->callTarget_ = target;
    a->selector_ = selector;
    a->data_ = data;
    return autoreleased(a);
}

void CallFuncND::update(float) {
    if (callTarget_ && selector_) (callTarget_->*selector_)(target_, data_);
}

Action* CallFuncND::clone() const { return CallFuncND::create(callTarget_, selector_, data_); }

CallFuncO* CallFuncO::create(Ref* target, SelectorCallO selector, Ref* object) {
    auto* a = new CallFuncO();
    a->callTarget_ = target;
    a->selector_ = selector;
    a->object_ = object;
    // Balanced by the destructor. A clone goes through create and so takes a reference of its own.
    if (object) object->retain();
    return autoreleased(a);
}

CallFuncO::~CallFuncO() {
    if (object_) object_->release();
}

void CallFuncO::update(float) {
    if (callTarget_ && selector_) (callTarget_->*selector_)(object_);
}

Action* CallFuncO::clone() const { return CallFuncO::create(callTarget_, selector_, object_); }

// ------------------------------------------------------------------ sequence

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<FiniteTimeAction*> list;
    for (FiniteTimeAction* a : actions) {
        if (a) list.push_back(a);
        else ENGINE_MISUSE("sequence: null action skipped");
    }
    // A list with nothing usable gives a null action, which the caller has to expect.
    if (list.empty()) return nullptr;
    // A Sequence holds exactly two children, so a lone action is paired with an empty wait.
    if (list.size() == 1) return createWithTwoActions(list[0], DelayTime::create(0));
    FiniteTimeAction* chain = list[0];
    // Builds pairs nested to the left: A, B, C becomes ((A, B), C). At least two entries are left
    // here, so the loop makes a Sequence and the cast below holds.
    for (size_t i = 1; i < list.size(); ++i) chain = createWithTwoActions(chain, list[i]);
    return static_cast<Sequence*>(chain);
}

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* a, FiniteTimeAction* b) {
    if (!a || !b) {
        ENGINE_MISUSE("sequence: null action");
        // One null is replaced by an empty wait so the other action still runs; two nulls give
        // null.
        if (!a && !b) return nullptr;
        if (!a) a = DelayTime::create(0);
        if (!b) b = DelayTime::create(0);
    }
    auto* s = new Sequence();
    // The split is the first child's share of the time: 1 s followed by 3 s gives 0.25.
    float d1 = a->getDuration(), d2 = b->getDuration();
    s->initWithDuration(d1 + d2);
    s->first_ = a;
    s->second_ = b;
    a->retain();
    b->retain();
    // With nothing to share, the first action is over at once.
    s->split_ = (d1 + d2) > 0 ? d1 / (d1 + d2) : 0;
    return autoreleased(s);
}

Sequence::~Sequence() {
    if (first_) first_->release();
    if (second_) second_->release();
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // -1 means that neither child has started. They are started from update() as their turn comes,
    // so the second reads the node as the first left it.
    last_ = -1;
}

void Sequence::stop() {
    // A child has a target only while it runs, so one that has not begun or is already finished is
    // not stopped again.
    if (first_->getTarget()) first_->stop();
    if (second_->getTarget()) second_->stop();
    ActionInterval::stop();
}

// Turns the overall progress into one child's own. With a split of 0.25, t = 0.1 is 0.4 of the
// first child and t = 0.625 is 0.5 of the second. Crossing the split finishes one child before the
// other starts, even if no frame fell on it.
void Sequence::update(float t) {
    if (!target_) return;
    int found;
    float local;
    if (t < split_) {
        found = 0;
        local = split_ > 0 ? t / split_ : 1;
    } else {
        found = 1;
        // When the second child has no length the split is 1, and the division would be 0 / 0; its
        // progress is then simply 1.
        local = split_ >= 1 ? 1 : (t - split_) / (1 - split_);
    }
    FiniteTimeAction* actions[2] = {first_, second_};

    if (found == 1 && last_ != 1) {
        // Finish the first action, also when a big step jumped over it.
        if (last_ == -1) first_->startWithTarget(target_);
        // Brings the first action to its exact end before the second one starts and reads the
        // node's state.
        first_->update(1);
        if (stopped(this)) return;
        first_->stop();
    } else if (found == 0 && last_ == 1) {
        // Time went backwards (a reversed parent): undo the second action.
        second_->update(0);
        if (stopped(this)) return;
        second_->stop();
    }
    // A zero-length child has done all it does on its first update; running it
    // again would repeat its call-backs.
    if (found == last_ && actions[found]->getDuration() <= 0) return;
    if (found != last_) actions[found]->startWithTarget(target_);
    // Recorded before the update, because a call-back in it may stop or restart this sequence;
    // nothing after the update reads or writes a member.
    last_ = found;
    // The clamp keeps an overshoot from reaching the children: an ease around a whole sequence
    // that returns 1.1 still gives the second child 1.
    actions[found]->update(std::clamp(local, 0.0f, 1.0f));
}

Action* Sequence::clone() const {
    return createWithTwoActions(static_cast<FiniteTimeAction*>(first_->clone()),
                                static_cast<FiniteTimeAction*>(second_->clone()));
}

// A wait that runs to the first part's end goes on into the second part's.
double Sequence::quietAfter(double seconds) const {
    // The first branch below applies once the first part is over. Otherwise, for waits of 1 s and
    // 2 s asked at 0.5, the first is quiet to its end, so the answer is 0.5 + 2 = 2.5. Something
    // due earlier in the first part ends the quiet time there.
    const double firstEnd = first_->getDuration();
    if (seconds >= firstEnd) return second_->quietAfter(seconds - firstEnd);
    const double quiet = first_->quietAfter(seconds);
    if (quiet < firstEnd - seconds) return quiet;
    return firstEnd - seconds + second_->quietAfter(0);
}

// ------------------------------------------------------------------ spawn

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<FiniteTimeAction*> list;
    for (FiniteTimeAction* a : actions) {
        if (a) list.push_back(a);
        else ENGINE_MISUSE("spawn: null action skipped");
    }
    if (list.empty()) return nullptr;
    if (list.size() == 1) return createWithTwoActions(list[0], DelayTime::create(0));
    FiniteTimeAction* all = list[0];
    // Nested pairs again, but here all children run together and each pair is padded to its longer
    // member.
    for (size_t i = 1; i < list.size(); ++i) all = createWithTwoActions(all, list[i]);
    return static_cast<Spawn*>(all);
}

Spawn* Spawn::createWithTwoActions(FiniteTimeAction* a, FiniteTimeAction* b) {
    if (!a || !b) {
        ENGINE_MISUSE("spawn: null action");
        if (!a && !b) return nullptr;
        if (!a) a = DelayTime::create(0);
        if (!b) b = DelayTime::create(0);
    }
    auto* s = new Spawn();
    // For lengths 1 and 3 the first child becomes a sequence of itself and a 2 s wait. Without
    // that, both would get the same t and the short one would be stretched to 3 s.
    float d1 = a->getDuration(), d2 = b->getDuration();
    s->initWithDuration(std::max(d1, d2));
    // The shorter one is padded with a wait so both share one time line.
    if (d1 > d2) b = Sequence::createWithTwoActions(b, DelayTime::create(d1 - d2));
    else if (d2 > d1) a = Sequence::createWithTwoActions(a, DelayTime::create(d2 - d1));
    s->one_ = a;
    s->two_ = b;
    // Retained after the padding, so the reference is on the wrapping sequence, which in turn
    // holds the original action.
    a->retain();
    b->retain();
    return autoreleased(s);
}

Spawn::~Spawn() {
    if (one_) one_->release();
    if (two_) two_->release();
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Both children start at once and read the same state of the node, unlike a Sequence. If both
    // set the same property, the second one's value stands, as it is updated last.
    one_->startWithTarget(target);
    two_->startWithTarget(target);
    fired_ = false;
}

void Spawn::stop() {
    if (one_->getTarget()) one_->stop();
    if (two_->getTarget()) two_->stop();
    ActionInterval::stop();
}

void Spawn::update(float t) {
    if (!target_) return;
    // Both zero-length: everything happens on the first update only.
    if (duration_ <= 0) {
        // Without this flag a further update, for instance from an enclosing action, would repeat
        // the children's call-backs.
        if (fired_) return;
        fired_ = true;
    }
    one_->update(t);
    // A call-back in the first child may have stopped the spawn and with it the second child,
    // which must then not be updated.
    if (stopped(this)) return;
    two_->update(t);
}

Action* Spawn::clone() const {
    return createWithTwoActions(static_cast<FiniteTimeAction*>(one_->clone()),
                                static_cast<FiniteTimeAction*>(two_->clone()));
}

double Spawn::quietAfter(double seconds) const {
    // Zero-length children act on the very next update, so there is no quiet time to report.
    // Otherwise the child that stirs first decides.
    if (duration_ <= 0) return 0;
    return std::min(one_->quietAfter(seconds), two_->quietAfter(seconds));
}

// ------------------------------------------------------------------ repeat

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    if (!action) {
        ENGINE_MISUSE("repeat: null action");
        return nullptr;
    }
    auto* r = new Repeat();
    // The whole run counts as one interval, so an enclosing Sequence gives it the right share:
    // three rounds of 0.5 s take 1.5 s.
    r->initWithDuration(action->getDuration() * float(times));
    r->inner_ = action;
    r->times_ = times;
    action->retain();
    return autoreleased(r);
}

Repeat::~Repeat() {
    if (inner_) inner_->release();
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    total_ = 0;
    // With zero times the inner action is never started, and isDone() is true from the beginning.
    if (times_ > 0) inner_->startWithTarget(target);
}

void Repeat::stop() {
    if (inner_->getTarget()) inner_->stop();
    ActionInterval::stop();
}

// Counts finished rounds rather than elapsed time, so the action is over only once the inner
// action has been brought to its end times_ times.
bool Repeat::isDone() const { return total_ >= times_; }

// With 3 rounds of 1 s, t = 0.5 is 1.5 rounds: the first is finished and the second gets 0.5. A
// jump from there to t = 1 finishes the remaining two in this one call, so no call-back is lost.
void Repeat::update(float t) {
    if (!target_ || total_ >= times_) return;
    // Cycles due by now: all of them at t = 1, or when the inner action takes
    // no time (instant call-backs run times_ times on the first update).
    unsigned due = times_;
    float cycleLength = inner_->getDuration();
    if (cycleLength > 0 && t < 1) due = std::min(times_, unsigned(t * float(times_)));
    while (total_ < due) {
        // Ends the round exactly at 1 before stopping it, however far the last frame got.
        inner_->update(1);
        if (stopped(this)) return;
        inner_->stop();
        ++total_;
        // Each cycle starts from the node as the last one left it.
        if (total_ < times_) inner_->startWithTarget(target_);
    }
    if (total_ < times_) {
        float local = t * float(times_) - float(total_);
        inner_->update(std::clamp(local, 0.0f, 1.0f));
    }
}

Action* Repeat::clone() const {
    return Repeat::create(static_cast<FiniteTimeAction*>(inner_->clone()), times_);
}

// Within the running cycle only: the next one starts the inner action afresh.
double Repeat::quietAfter(double seconds) const {
    // Asked at 5 s with a 2 s cycle, the inner action is 1 s into its third round, so the answer
    // is at most the 1 s left of it. An inner action of no length gives 0.
    const double cycle = inner_->getDuration();
    if (!(cycle > 0)) return 0;
    const double into = std::fmod(std::max(0.0, seconds), cycle);
    return std::min(inner_->quietAfter(into), cycle - into);
}

// Needs an ActionInterval because it steps the inner action with real time and reads its elapsed
// seconds, where Repeat only passes progress on.
RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (!action) {
        ENGINE_MISUSE("repeat forever: null action");
        return nullptr;
    }
    auto* r = new RepeatForever();
    // The duration is that of a single round, not of the endless run.
    r->initWithDuration(action->getDuration());
    r->inner_ = action;
    action->retain();
    return autoreleased(r);
}

RepeatForever::~RepeatForever() {
    if (inner_) inner_->release();
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    if (inner_->getTarget()) inner_->stop();
    ActionInterval::stop();
}

// With a 0.5 s cycle, 0.4 s already elapsed and dt = 1.3, the inner clock reads 1.7. The loop
// finishes that round, then replays the surplus of 1.2, which finishes two more, and leaves the
// fourth at about 0.2. The rhythm therefore does not drift with the frame rate.
void RepeatForever::step(float dt) {
    if (!target_) return;
    inner_->step(dt);
    if (stopped(this)) return;
    // A big step can cover several cycles; each one still runs to its end so
    // its call-backs fire. A zero-length inner action runs once per frame.
    const double cycle = inner_->getDuration();
    // The guard bounds the work when a very short cycle meets a very long frame.
    for (int guard = 0; inner_->isDone() && guard < 10000; ++guard) {
        // Read before the restart, which sets the elapsed time back to 0.
        double over = inner_->getElapsed() - cycle;
        inner_->stop();
        inner_->startWithTarget(target_);
        if (cycle <= 0) break;  // runs at the next frame's step
        // Uses up the first step, which ignores its dt; without it the surplus passed below would
        // be lost.
        inner_->step(0);  // the restart's t = 0
        if (stopped(this)) return;
        if (over > 0) {
            inner_->step(float(over));
            if (stopped(this)) return;
        }
    }
}

Action* RepeatForever::clone() const {
    return RepeatForever::create(static_cast<ActionInterval*>(inner_->clone()));
}

double RepeatForever::quietFor() const {
    // The quiet time stops at the end of the current round, because the next one starts the inner
    // action again and may change something at once.
    const double rest = double(inner_->getDuration()) - double(inner_->getElapsed());
    return std::min(inner_->quietFor(), std::max(0.0, rest));
}

// ------------------------------------------------------------------ easing

namespace easing {

namespace {
constexpr float kPi = 3.14159265358979f;
// Sets how far the back curves swing past their ends; a larger value swings further.
constexpr float kBackOvershoot = 1.70158f;
}  // namespace

float bounceTime(float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    // Four parabolas of falling height, touching 1 at each bounce.
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    // Each later piece is centred on its own low point. Here the curve dips to 0.75 midway, and at
    // either edge, 0.5 / 2.75 from the centre, the square term adds 0.25 and brings it back to 1.
    // It works because 7.5625 is 2.75 squared.
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

// Pulls back before moving: at t = 0.5 the result is about -0.088. Actions under this ease must
// accept progress below 0.
float backIn(float t) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
    const float o = kBackOvershoot;
    return t * t * ((o + 1) * t - o);
}

// The mirror image of backIn, equal to 1 - backIn(1 - t), so it overshoots instead: about 1.088 at
// t = 0.5.
float backOut(float t) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
    const float o = kBackOvershoot;
    t -= 1;
    return t * t * ((o + 1) * t + o) + 1;
}

float backInOut(float t) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
    // Each half covers only half the distance, so the swing is widened to stay visible: at t =
    // 0.25 the result is about -0.1.
    const float o = kBackOvershoot * 1.525f;
    t *= 2;
    if (t < 1) return t * t * ((o + 1) * t - o) / 2;
    t -= 2;
    return t * t * ((o + 1) * t + o) / 2 + 1;
}

float elasticIn(float t, float period) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
    if (period <= 0) period = Ease::kDefaultElasticPeriod;
    // A quarter period of phase puts the sine at -1 when the shifted t is 0, so the curve arrives
    // at exactly 1. The swings grow towards the end as the power of two rises to 1.
    float s = period / 4;
    t -= 1;
    return -std::pow(2.0f, 10 * t) * std::sin((t - s) * 2 * kPi / period);
}

float elasticOut(float t, float period) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
    if (period <= 0) period = Ease::kDefaultElasticPeriod;
    // The same phase shift makes the formula give 0 at t = 0, so it joins the early return above
    // without a step.
    float s = period / 4;
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * 2 * kPi / period) + 1;
}

float elasticInOut(float t, float period) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
    if (period <= 0) period = Ease::kDefaultElasticPeriod;
    float s = period / 4;
    // Maps the time to -1..1; the growing half and the fading half both give 0.5 at the middle, so
    // they meet there.
    t = t * 2 - 1;
    if (t < 0) return -0.5f * std::pow(2.0f, 10 * t) * std::sin((t - s) * 2 * kPi / period);
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * 2 * kPi / period) * 0.5f + 1;
}

// bounceTime run backwards and upside down, so the small bounces come first.
float bounceIn(float t) { return 1 - bounceTime(1 - t); }
float bounceOut(float t) { return bounceTime(t); }
float bounceInOut(float t) {
    if (t < 0.5f) return (1 - bounceTime(1 - t * 2)) * 0.5f;
    return bounceTime(t * 2 - 1) * 0.5f + 0.5f;
}

}  // namespace easing

ActionEase::~ActionEase() {
    if (inner_) inner_->release();
}

// On null the action is left without an inner one, and the methods below would dereference it; a
// caller must check the result or, as Ease::create does, rule out null first.
bool ActionEase::initWithAction(ActionInterval* action) {
    if (!action) return false;
    initWithDuration(action->getDuration());
    inner_ = action;
    action->retain();
    return true;
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void ActionEase::stop() {
    if (inner_->getTarget()) inner_->stop();
    ActionInterval::stop();
}

// The eased value may lie outside 0..1 and is passed on unclamped, which is what lets a MoveTo or
// ScaleTo overshoot.
void ActionEase::update(float t) {
    if (target_) inner_->update(ease(t));
}

Ease* Ease::create(EaseKind kind, ActionInterval* action, float rateOrPeriod) {
    if (!action) {
        ENGINE_MISUSE("ease: null action");
        return nullptr;
    }
    auto* e = new Ease();
    e->initWithAction(action);
    e->kind_ = kind;
    float p = rateOrPeriod;
    switch (kind) {
    case EaseKind::In:
    case EaseKind::Out:
    case EaseKind::InOut:
        // Written so that NaN fails too. A rate of 0 would also make ease() divide by zero for the
        // Out kind.
        if (!(p > 0)) {
            ENGINE_MISUSE("ease: bad rate %f, using 1", double(p));
            p = 1;
        }
        break;
    case EaseKind::ElasticIn:
    case EaseKind::ElasticOut:
    case EaseKind::ElasticInOut:
        // No report here: leaving the period at 0 is an accepted way to ask for the default.
        if (!(p > 0)) p = kDefaultElasticPeriod;
        break;
    default:
        break;
    }
    e->param_ = p;
    return autoreleased(e);
}

// The rate is an exponent. With rate 2, t = 0.5 gives 0.25 for In and about 0.71 for Out; InOut
// gives 0.125 at t = 0.25 and 0.875 at t = 0.75, each half using its own curve.
float Ease::ease(float t) const {
    switch (kind_) {
    case EaseKind::In: return std::pow(t, param_);
    case EaseKind::Out: return std::pow(t, 1 / param_);
    case EaseKind::InOut:
        t *= 2;
        if (t < 1) return 0.5f * std::pow(t, param_);
        return 1 - 0.5f * std::pow(2 - t, param_);
    case EaseKind::BackIn: return easing::backIn(t);
    case EaseKind::BackOut: return easing::backOut(t);
    case EaseKind::BackInOut: return easing::backInOut(t);
    case EaseKind::ElasticIn: return easing::elasticIn(t, param_);
    case EaseKind::ElasticOut: return easing::elasticOut(t, param_);
    case EaseKind::ElasticInOut: return easing::elasticInOut(t, param_);
    case EaseKind::Bounce: return easing::bounceTime(t);
    case EaseKind::BounceIn: return easing::bounceIn(t);
    case EaseKind::BounceOut: return easing::bounceOut(t);
    case EaseKind::BounceInOut: return easing::bounceInOut(t);
    }
    return t;
}

Action* Ease::clone() const {
    return Ease::create(kind_, static_cast<ActionInterval*>(inner_->clone()), param_);
}

// ------------------------------------------------------------------ frame animation

Animation* Animation::create(float delayPerFrame) {
    auto* a = new Animation();
    // The test also catches NaN. A delay of 0 leads to an Animate of no length, which goes
    // straight to the last frame.
    if (!(delayPerFrame >= 0)) {
        ENGINE_MISUSE("animation: bad frame delay %f, using 0", double(delayPerFrame));
        delayPerFrame = 0;
    }
    a->delay_ = delayPerFrame;
    return autoreleased(a);
}

Animation::~Animation() {
    for (SpriteFrame* f : frames_) f->release();
}

void Animation::addFrameWithFile(const std::string& fileName) {
    Texture* texture = TextureCache::shared().addImage(fileName);
    // A picture that cannot be loaded is left out rather than kept as a gap, so the animation gets
    // one frame shorter and the later frames move up.
    if (!texture) {
        Log::write(kBadInputSeverity, kEngineTag, "animation: no picture for frame %s", fileName.c_str());
        return;
    }
    addFrame(SpriteFrame::create(texture, Rect(0, 0, float(texture->width()), float(texture->height()))));
}

void Animation::addFrame(SpriteFrame* frame) {
    if (!frame) {
        ENGINE_MISUSE("animation: null frame skipped");
        return;
    }
    // Each stored frame holds one reference, given back in the destructor; adding the same frame
    // twice takes two.
    frame->retain();
    frames_.push_back(frame);
}

Animate* Animate::create(Animation* animation) {
    if (!animation) {
        ENGINE_MISUSE("animate: null animation");
        return nullptr;
    }
    auto* a = new Animate();
    // Five frames at 0.1 s last 0.5 s. The length is fixed here, while update() reads the frame
    // list afresh, so frames added to the animation later share the same total time.
    a->initWithDuration(animation->delayPerFrame() * float(animation->frames().size()));
    a->animation_ = animation;
    animation->retain();
    return autoreleased(a);
}

Animate::~Animate() {
    if (animation_) animation_->release();
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No index equals -1, so the first update sets a frame even if the sprite already shows it
    // from an earlier run.
    shown_ = -1;
    if (!dynamic_cast<Sprite*>(target)) ENGINE_MISUSE("animate: target is not a sprite; nothing shown");
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    const auto& frames = animation_->frames();
    if (!sprite || frames.empty()) return;
    // With five frames, t = 0.4 gives index 2. At t = 1 the product is 5, one past the end, so it
    // is capped to the last frame, 4; an ease that dips below 0 is held at the first.
    int n = int(frames.size());
    // A frame boundary that rounding leaves a hair short still counts as reached.
    int index = std::min(n - 1, int(t * float(n) + 1e-4f));
    if (index < 0) index = 0;
    // Changes the sprite only when the index moves on, not on every update.
    if (index != shown_) {
        sprite->setDisplayFrame(frames[size_t(index)]);
        shown_ = index;
    }
}

// The clone shares the same Animation and retains it; the frames are not copied.
Action* Animate::clone() const { return Animate::create(animation_); }

}  // namespace engine
