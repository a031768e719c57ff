/*
 * Swaps the progress timer's sprite according to which state's band holds the percentage. addState
 * fills the numbered table and shows the first picture at once; setPercentage searches the table
 * when the value leaves the current band, then passes it on to the engine's timer.
 */
#include "LumoProgressTimerMulti.h"

#include "DesignSpace.h"
#include "LumoKitUtil.h"
#include "engine/base/Geometry.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"

using namespace engine;

LumoProgressTimerMulti* LumoProgressTimerMulti::create() {
    auto* bar = new LumoProgressTimerMulti();
    bar->setAnchorPoint(Point(0.5f, 0.5f));
    bar->autorelease();
    return bar;
}

LumoProgressTimerMulti::~LumoProgressTimerMulti() {
    // Balances the retain made in addState for each picture.
    for (auto& [number, state] : states_)
        if (state.picture) state.picture->release();
}

void LumoProgressTimerMulti::addState(float low, float high, const char* file, int opacity) {
    std::string name = lumo_detail::text(file, "LumoProgressTimerMulti::addState");
    Sprite* picture = Sprite::create(name);
    // Clamping comes before the byte conversion, which keeps the low eight bits: 300 becomes 255
    // rather than 44.
    picture->setOpacity(lumo_detail::lowByte(opacity < 0 ? 0 : (opacity > 255 ? 255 : opacity)));
    picture->retain();
    // -1 means that no state exists yet, so the first one added also becomes the current band.
    if (currentState_ == -1) {
        currentState_ = 0;
        currentLow_ = low;
        currentHigh_ = high;
        setSprite(Sprite::create(name));
    }
    // States are never removed, so the table's size is the next free number.
    int number = int(states_.size());
    states_[number] = ProgressStates{picture, low, high};
}

void LumoProgressTimerMulti::addState(float low, float high, const char* file) { addState(low, high, file, 255); }

void LumoProgressTimerMulti::setPercentage(float percent) {
    // Band ends belong to the band: with 0..50 and 50..100, a value of 50 keeps whichever of the
    // two is current. When no band holds the value, the picture stays as it was.
    if (percent < currentLow_ || percent > currentHigh_) {
        for (auto& [number, state] : states_) {
            if (state.low <= percent && percent <= state.high) {
                currentState_ = number;
                currentLow_ = state.low;
                currentHigh_ = state.high;
                setSprite(state.picture);
            }
        }
    }
    ProgressTimer::setPercentage(percent);
}

LumoProgressTimerMulti* LumoProgressBar::addProgressBar(const char* file, float low, float high, float percent,
                                                        Point position) {
    LumoProgressTimerMulti* bar = LumoProgressTimerMulti::create();
    bar->retain();  // the caller's reference
    bar->setPosition(position);
    bar->addState(low, high, file, 255);
    bar->setType(ProgressTimer::Type::Bar);
    // The bar changes along its own x axis (rate 1, 0), and the quarter turn makes that vertical.
    bar->setRotation(90);
    bar->setBarChangeRate(Point(1, 0));
    bar->setMidpoint(Point(1, 1));
    bar->setPercentage(percent);
    bar->setScale(design_space::meanScale());
    return bar;
}
