// A progress timer whose picture follows the percentage: each state couples a
// picture with a band of percentages, and a percentage outside the current
// band switches to the picture of the band that holds it.
#pragma once

#include <map>

#include "engine/base/Geometry.h"
#include "engine/scene/ProgressTimer.h"

struct ProgressStates {
    engine::Sprite* picture = nullptr;  // one reference held by the state
    float low = 0;
    float high = 0;
};

class LumoProgressTimerMulti : public engine::ProgressTimer {
public:
    // A bar without states (autoreleased).
    static LumoProgressTimerMulti* create();
    // Drops the references its states hold.
    ~LumoProgressTimerMulti() override;

    // States are numbered 0, 1, ... in order of addition. opacity 0..255.
    void addState(float low, float high, const char* file, int opacity);
    void addState(float low, float high, const char* file);  // opacity 255
    // Switches picture when percent leaves the current band (the last state
    // in number order whose band holds it wins), then sets the percentage.
    void setPercentage(float percent);

    const std::map<int, ProgressStates>& states() const { return states_; }
    int currentState() const { return currentState_; }
    float currentLow() const { return currentLow_; }
    float currentHigh() const { return currentHigh_; }
    const char* className() const override { return "LumoProgressTimerMulti"; }

protected:
    LumoProgressTimerMulti() = default;

private:
    std::map<int, ProgressStates> states_;
    int currentState_ = -1;
    float currentLow_ = -1;
    float currentHigh_ = -1;
};

class LumoProgressBar {
public:
    // A vertical bar of one state (low..high, the file's picture) at position,
    // showing percent, scaled by the mean scale. The caller holds one reference.
    static LumoProgressTimerMulti* addProgressBar(const char* file, float low, float high, float percent,
                                                  engine::Point position);
};
