// The kit's paged scroll view: a full-window layer that shows menu items as one
// long row (or column) and lets the player drag it along its axis. A release
// coasts the row three times the last finger step further when that step was
// more than 10 points, and snaps it back to a page when it was dragged past
// either end. The items sit in a LumoScrollingMenu, which does not fire a
// button when the press turned into a swipe of 15 points or more.
//
// Coordinates are window points (GL, origin bottom left). Item sizes are taken
// as content size times W/1024 (width) and H/768 (height), W x H the window.
#pragma once

#include "LumoMenuFactories.h"

#include <cstdarg>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"

// Any other value gives a view that shows nothing and reacts to nothing.
enum SlideDirection1 : int {
    SlideVertical = 0,    // one column, vertical dragging
    SlideHorizontal = 1,  // one row, horizontal dragging
};

// A menu that fires its item at release only if the press stayed a tap along
// x: with press x a, last move x m and release x e, it fires when m > a and
// e - a < 15, when m < a and (e = a or a - e < 15), or when m = a.
class LumoScrollingMenu : public LumoMenuFactories<LumoScrollingMenu, engine::Menu> {
public:
    static constexpr float kSwipeLimit = 15;

    static LumoScrollingMenu* createWithArray(engine::Array* items);
    const char* className() const override { return "LumoScrollingMenu"; }

    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchMoved(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;
    void onTouchCancelled(engine::Touch* touch) override;

    engine::Point latestTouch() const { return latestTouch_; }
    engine::Point releaseLocation() const { return releaseLocation_; }
    float pressX() const { return pressX_; }
    float releaseX() const { return releaseX_; }
    float lastMoveX() const { return lastMoveX_; }

protected:
    LumoScrollingMenu() = default;

private:
    engine::Point latestTouch_;
    engine::Point releaseLocation_;
    float pressX_ = 0;
    float releaseX_ = 0;
    float lastMoveX_ = 0;  // kept from press to press, as the firing rule reads it
};

class LumoScroll : public engine::Layer {
public:
    static constexpr int kTouchPriority = -150;  // before the menu's -128
    static constexpr int kMinLockTable = 200;
    static constexpr float kPageSeconds = 0.1f;
    static constexpr float kResetSeconds = 0.001f;
    static constexpr float kCoastSeconds = 0.2f;
    static constexpr float kCoastFactor = 3;
    static constexpr float kCoastThreshold = 10;

    // items: menu items in display order (each gets a hidden lock picture);
    // spacing: gap between items in points; start: its y is the row's centre
    // line (horizontal), its x the column's (vertical). Autoreleased; nullptr
    // when the layer cannot be set up.
    static LumoScroll* create(engine::Array* items, int spacing, engine::Point start, SlideDirection1 direction);
    bool init(engine::Array* items, int spacing, engine::Point start, SlideDirection1 direction);
    using engine::Layer::init;  // the plain one stays reachable (clang: -Woverloaded-virtual)
    ~LumoScroll() override;
    const char* className() const override { return "LumoScroll"; }

    void moveToNextPage();      // to the end page in 0.1 s (bounce easing)
    void moveToPreviousPage();  // to the start page in 0.1 s
    void resetPosition();       // to the start page in 0.001 s
    // Show the locks of items first..last (1-based, inclusive). Numbers outside
    // 1..count fail an assertion; only the locks inside the range change.
    void addLock(int first, int last);
    void removeLock(int n);  // 1-based; out of range: one log line, nothing else
    void removeLocks();
    // true: drags and releases are ignored (buttons still fire).
    void offScrolling(bool flag);
    // true: the buttons take no touches and drags are ignored; releases still
    // snap a row resting beyond an end.
    void touchOff(bool flag);
    // Hides or shows the row; the view keeps handling touches.
    void applyHidden(bool flag);
    int fetchCount() const { return int(itemCount_); }

    void registerWithTouchDispatcher() override;
    void unregisterFromTouchDispatcher() override;
    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchMoved(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;
    void onTouchCancelled(engine::Touch* touch) override;

    // For tests and tools.
    LumoScrollingMenu* menu() const { return menu_; }
    engine::MenuItemImage* lockPicture(int n) const;  // 1-based; nullptr outside the table
    SlideDirection1 direction() const { return direction_; }
    engine::Point startPage() const;
    engine::Point endPage() const;
    float itemWidth() const { return itemWidth_; }
    float itemHeight() const { return itemHeight_; }
    float halfRowWidth() const { return halfRowWidth_; }
    float halfColumnHeight() const { return halfColumnHeight_; }
    float bandLow() const { return bandLow_; }
    float bandHigh() const { return bandHigh_; }
    bool isInBand() const { return inBand_; }
    bool isTouchOff() const { return touchOff_; }
    bool isScrollingOff() const { return scrollingOff_; }
    engine::Point lastStep() const { return lastStep_; }
    engine::Point lastTouchPoint() const { return lastTouch_; }

protected:
    LumoScroll() = default;

private:
    bool isHorizontal() const { return direction_ == SlideHorizontal; }
    bool isVertical() const { return direction_ == SlideVertical; }
    // Whether p lies strictly inside the band around the centre line whose
    // half-width is reachFactor item heights (item widths for a column); the
    // bounds are stored for tests.
    bool inBand(engine::Point p, float reachFactor);
    void moveMenuTo(engine::Point target, float seconds);

    // The lock table grows with the array instead of refusing more than 200 items.
    std::vector<engine::MenuItemImage*> locks_;  // children of their items
    engine::Point lastTouch_;
    engine::Point start_;
    SlideDirection1 direction_ = SlideHorizontal;
    LumoScrollingMenu* menu_ = nullptr;  // retained: it exists even when not attached
    float itemWidth_ = 0;
    float itemHeight_ = 0;
    float spacing_ = 0;
    float itemCount_ = 0;
    float halfRowWidth_ = 0;
    float halfColumnHeight_ = 0;
    float bandLow_ = 0;
    float bandHigh_ = 0;
    bool touchOff_ = false;
    bool inBand_ = false;
    bool scrollingOff_ = false;
    engine::Point lastStep_;
};
