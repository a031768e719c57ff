// A menu that fires at release unless the finger travelled 10 points or more
// along x (in the direction of its last move). It registers at priority 0
// without swallowing, so handlers after it still get the touch.
#pragma once

#include "LumoButton.h"
#include "LumoMenuFactories.h"
#include "engine/base/Geometry.h"

class LumoBeganMenu2 : public LumoMenuFactories<LumoBeganMenu2, LumoButton> {
public:
    static constexpr float kTravelLimit = 10;

    static LumoBeganMenu2* createWithArray(engine::Array* items);
    // Menu of first and the items after it (up to a null), at (x, y), added to parent.
    template <class... More>
    static LumoBeganMenu2* btnAdd(engine::Node* parent, float x, float y, engine::MenuItem* first, More... more) {
        return placedUnder(create(first, more...), parent, x, y, "LumoBeganMenu2::btnAdd");
    }

    void registerWithTouchDispatcher() override;
    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchMoved(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;
    void onTouchCancelled(engine::Touch* touch) override;
    const char* className() const override { return "LumoBeganMenu2"; }

    float pressX() const { return pressX_; }
    float lastMoveX() const { return lastMoveX_; }
    float releaseX() const { return releaseX_; }

protected:
    LumoBeganMenu2() = default;

private:
    engine::Point latestTouch_;
    engine::Point releaseLocation_;
    float pressX_ = 0;
    float releaseX_ = 0;
    float lastMoveX_ = 0;
};
