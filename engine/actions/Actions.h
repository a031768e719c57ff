// Actions: timed changes of a node's properties, run by the action manager on
// every frame. Durations are seconds; positions points; angles degrees.
//
// Every factory returns an autoreleased action. runAction retains it; an action
// may run on one node at a time.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/Selectors.h"
#include "engine/scene/Action.h"

namespace engine {

class Node;
class Sprite;
class SpriteFrame;

class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    void setDuration(float d) { duration_ = d; }
    virtual FiniteTimeAction* reverse() const { return nullptr; }
    // Seconds from `seconds` into its own run during which it changes nothing
    // on screen (0: it may change something at once). Composites add up their
    // parts' answers; only a pure wait says more than 0.
    virtual double quietAfter(double seconds) const { (void)seconds; return 0; }

protected:
    float duration_ = 0;
};

class ActionInterval : public FiniteTimeAction {
public:
    static ActionInterval* create(float duration);  // does nothing for that long
    bool initWithDuration(float duration);
    void startWithTarget(Node* target) override;
    bool isDone() const override;
    void step(float dt) override;
    float getElapsed() const { return float(elapsed_); }
    Action* clone() const override;
    // Its first step (progress 0) has not come yet: now; then quietAfter.
    double quietFor() const override;

protected:
    // Progress for the current elapsed time: 0..1, and 1 at once for zero duration.
    float progress() const;
    // Kept in double so a fixed frame step adds up to the duration without drift.
    double elapsed_ = 0;
    bool firstTick_ = true;
};

class ActionInstant : public FiniteTimeAction {
public:
    bool isDone() const override { return done_; }
    void startWithTarget(Node* target) override { FiniteTimeAction::startWithTarget(target); done_ = false; }
    void step(float) override { update(1); done_ = true; }

protected:
    bool done_ = false;
};

// --- motion
class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float duration, const Point& position);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action* clone() const override;
protected:
    Point start_, end_, delta_;
};
class MoveBy : public MoveTo {
public:
    static MoveBy* create(float duration, const Point& delta);
    void startWithTarget(Node* target) override;
    Action* clone() const override;
};
class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float s);
    static ScaleTo* create(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action* clone() const override;
protected:
    float startX_ = 1, startY_ = 1, endX_ = 1, endY_ = 1, deltaX_ = 0, deltaY_ = 0;
};
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float s);
    static ScaleBy* create(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;
    Action* clone() const override;
protected:
    float factorX_ = 1, factorY_ = 1;
};
class RotateTo : public ActionInterval {  // shortest way to an absolute angle
public:
    static RotateTo* create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action* clone() const override;
protected:
    float start_ = 0, dest_ = 0, diff_ = 0;
};
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action* clone() const override;
protected:
    float start_ = 0, angle_ = 0;
};
class JumpBy : public ActionInterval {
public:
    static JumpBy* create(float duration, const Point& delta, float height, unsigned jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action* clone() const override;
protected:
    // Where the node lands at t = 1, exactly.
    virtual Point landing() const { return start_ + delta_; }
    Point start_, delta_;
    float height_ = 0;
    unsigned jumps_ = 1;
};
class JumpTo : public JumpBy {
public:
    static JumpTo* create(float duration, const Point& position, float height, unsigned jumps);
    void startWithTarget(Node* target) override;
    Action* clone() const override;
protected:
    Point landing() const override { return end_; }
    Point end_;
};

// --- opacity and visibility
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action* clone() const override;
protected:
    uint8_t from_ = 255, to_ = 255;
};
class FadeIn : public FadeTo {  // to 255
public:
    static FadeIn* create(float duration);
    Action* clone() const override;
};
class FadeOut : public FadeTo {  // to 0
public:
    static FadeOut* create(float duration);
    Action* clone() const override;
};
class Show : public ActionInstant {
public:
    static Show* create();
    void update(float) override;
    Action* clone() const override;
};
class Hide : public ActionInstant {
public:
    static Hide* create();
    void update(float) override;
    Action* clone() const override;
};
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    Action* clone() const override;
    double quietAfter(double seconds) const override;
};

// --- call-backs (target not retained)
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(Ref* target, SelectorCall selector);
    void update(float) override;
    Action* clone() const override;
protected:
    Ref* callTarget_ = nullptr;
    SelectorCall selector_ = nullptr;
};
class CallFuncN : public ActionInstant {  // with the node running the action
public:
    static CallFuncN* create(Ref* target, SelectorCallN selector);
    void update(float) override;
    Action* clone() const override;
protected:
    Ref* callTarget_ = nullptr;
    SelectorCallN selector_ = nullptr;
};
class CallFuncND : public ActionInstant {  // with the node and a data pointer
public:
    static CallFuncND* create(Ref* target, SelectorCallND selector, void* data);
    void update(float) override;
    Action* clone() const override;
protected:
    Ref* callTarget_ = nullptr;
    SelectorCallND selector_ = nullptr;
    void* data_ = nullptr;
};
class CallFuncO : public ActionInstant {  // with a given object (retained)
public:
    static CallFuncO* create(Ref* target, SelectorCallO selector, Ref* object);
    ~CallFuncO() override;
    void update(float) override;
    Action* clone() const override;
protected:
    Ref* callTarget_ = nullptr;
    SelectorCallO selector_ = nullptr;
    Ref* object_ = nullptr;
};

// --- composition
class Sequence : public ActionInterval {
public:
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);  // nullptr when empty
    static Sequence* createWithTwoActions(FiniteTimeAction* a, FiniteTimeAction* b);
    ~Sequence() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Action* clone() const override;
    double quietAfter(double seconds) const override;
private:
    FiniteTimeAction* first_ = nullptr;
    FiniteTimeAction* second_ = nullptr;
    float split_ = 0;
    int last_ = -1;
};
class Spawn : public ActionInterval {
public:
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);  // nullptr when empty
    static Spawn* createWithTwoActions(FiniteTimeAction* a, FiniteTimeAction* b);
    ~Spawn() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Action* clone() const override;
    double quietAfter(double seconds) const override;
private:
    FiniteTimeAction* one_ = nullptr;
    FiniteTimeAction* two_ = nullptr;
    bool fired_ = false;  // zero-length spawn: its one update is done
};
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    ~Repeat() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    bool isDone() const override;
    Action* clone() const override;
    double quietAfter(double seconds) const override;
private:
    FiniteTimeAction* inner_ = nullptr;
    unsigned times_ = 1, total_ = 0;  // total_: cycles finished
};
class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(ActionInterval* action);
    ~RepeatForever() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    Action* clone() const override;
    double quietFor() const override;  // the inner action's, up to its cycle's end
private:
    ActionInterval* inner_ = nullptr;
};

// --- easing: wraps an interval action and reshapes its time
class ActionEase : public ActionInterval {
public:
    ~ActionEase() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ActionInterval* inner() const { return inner_; }
    // The curve, t in 0..1.
    virtual float ease(float t) const = 0;
protected:
    bool initWithAction(ActionInterval* action);
    ActionInterval* inner_ = nullptr;
};

// Rate easing: in t^rate, out t^(1/rate), in-out both halves.
enum class EaseKind {
    In, Out, InOut,
    BackIn, BackOut, BackInOut,
    ElasticIn, ElasticOut, ElasticInOut,
    Bounce,  // the base bounce easing: the plain bounce curve, as bounce-out
    BounceIn, BounceOut, BounceInOut,
};
class Ease : public ActionEase {
public:
    static constexpr float kDefaultElasticPeriod = 0.3f;
    // rate: for In/Out/InOut; period: for the elastic kinds.
    static Ease* create(EaseKind kind, ActionInterval* action, float rateOrPeriod = 0);
    float ease(float t) const override;
    EaseKind kind() const { return kind_; }
    Action* clone() const override;
private:
    EaseKind kind_ = EaseKind::In;
    float param_ = 0;
};
// The curves themselves, for tests and other users.
namespace easing {
float bounceTime(float t);
float backIn(float t);
float backOut(float t);
float backInOut(float t);
float elasticIn(float t, float period);
float elasticOut(float t, float period);
float elasticInOut(float t, float period);
float bounceIn(float t);
float bounceOut(float t);
float bounceInOut(float t);
}  // namespace easing

// --- frame animation: shows each texture for delay seconds, in order.
class Animation : public Ref {
public:
    static Animation* create(float delayPerFrame);
    ~Animation() override;
    void addFrameWithFile(const std::string& fileName);
    void addFrame(class SpriteFrame* frame);  // retains
    const std::vector<class SpriteFrame*>& frames() const { return frames_; }
    float delayPerFrame() const { return delay_; }
private:
    std::vector<class SpriteFrame*> frames_;
    float delay_ = 0;
};
class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);  // target must be a Sprite
    ~Animate() override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action* clone() const override;
private:
    Animation* animation_ = nullptr;
    int shown_ = -1;
};

}  // namespace engine
