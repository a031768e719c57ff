// What ScrollLayer and HorizontalCarousel share: a layer that pages through a
// row of menu items one item at a time (items half a page width apart), and
// the menu base whose buttons fire only for presses that stayed taps and were
// lifted inside a middle strip of the window. The twins supply the numbers
// (page width, cameras, strip) and their own assertion and log lines.
#pragma once

#include <cstdarg>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"

class LumoStripMenu : public engine::Menu {
public:
    static constexpr float kTravelLimit = 15;

    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchMoved(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;
    void onTouchCancelled(engine::Touch* touch) override;

    float pressX() const { return pressX_; }
    float lastMoveX() const { return lastMoveX_; }
    float releaseX() const { return releaseX_; }

protected:
    LumoStripMenu() = default;
    bool initStripMenu(engine::Array* items);
    // The strip, strictly between its ends, for the window size stored at release.
    virtual bool inStrip(float releaseX) const = 0;
    // The invalid-state assertion of a phase ("onTouchMoved", ...), raised in
    // the twin's own source file.
    virtual void assertTracking(const char* phase) const = 0;

    engine::Point latestTouch_;
    engine::Point releaseLocation_;
    float pressX_ = 0;
    float releaseX_ = 0;
    float lastMoveX_ = 0;
    engine::Size winSize_;
};

class LumoPagedLayer : public engine::Layer {
public:
    static constexpr int kTouchPriority = -150;
    static constexpr float kPageMoveSeconds = 0.3f;

    void moveToPage(int page);  // 1-based
    void moveToNextPage();
    void moveToPreviousPage();

    void registerWithTouchDispatcher() override;
    void unregisterFromTouchDispatcher() override;
    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchMoved(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;
    void update(float dt) override;

    int currentPage() const { return currentPage_; }
    int pageWidth() const { return pageWidth_; }
    int itemCount() const { return itemCount_; }
    int touchState() const { return touchState_; }
    engine::Menu* menu() const { return menu_; }
    const std::vector<engine::MenuItem*>& items() const { return items_; }

protected:
    LumoPagedLayer() = default;
    bool initWithItems(engine::Array* items, const engine::Rect& area);
    virtual int pageWidthFor(engine::Size window) const = 0;
    virtual engine::Menu* makeMenu(engine::Array* items) const = 0;
    // Sets item i's camera from the running offset a and returns the next a.
    virtual float placeCamera(engine::MenuItem* item, float a) const = 0;
    virtual void logRelease(engine::Point touch) const = 0;

    // Fields in the order of the widget's description.
    int windowHeight_ = 0;
    int pageWidth_ = 0;
    int touchState_ = 0;
    engine::Size windowSize_;
    int pageHeight_ = 0;
    int pageWidthCopy_ = 0;
    engine::Rect touchArea_;
    int currentPage_ = 1;
    int itemCount_ = 0;
    int pressX_ = 0;
    // Grows with the array: no fixed table of 100.
    std::vector<engine::MenuItem*> items_;  // children of the menu
    engine::Menu* menu_ = nullptr;          // a child of this layer

private:
    void moveTo(float x);
    engine::Point touchInParent(engine::Touch* touch) const;
};
