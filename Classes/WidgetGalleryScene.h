// A screen that shows the kit's widgets working, for app developers: the three
// custom-touch menus, the scroll layer and the carousel, the alert view and a
// multi-state progress bar. No screen of the game leads here; hosts open it by
// name ("open WidgetGalleryScene", or hidden-objects --gallery).
#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Selectors.h"
#include "engine/scene/Layer.h"

namespace engine {
class Label;
class MenuItem;
class Scene;
}  // namespace engine

class HorizontalCarousel;
class LumoProgressTimerMulti;
class ScrollLayer;

class WidgetGalleryScene : public engine::Layer {
public:
    static engine::Scene* scene();
    static WidgetGalleryScene* create();
    ~WidgetGalleryScene() override;
    const char* className() const override { return "WidgetGalleryScene"; }

    // What the last widget did, as shown at the bottom of the screen.
    const std::string& status() const { return status_; }
    bool showsCarousel() const { return carousel_ != nullptr; }
    LumoProgressTimerMulti* progressBar() const { return bar_; }

    // Where the demo buttons sit (window points), for scripts and tests.
    static constexpr float kRowY = 262;
    static constexpr float kBeganX = 60, kMoveX = 150, kPanelX = 240, kAlertX = 330, kSwapX = 420;

protected:
    WidgetGalleryScene() = default;
    bool setUp();

private:
    void onBegan(engine::Ref* sender);
    void onMove(engine::Ref* sender);
    void onPanel(engine::Ref* sender);
    void onAlert(engine::Ref* sender);
    void onSwap(engine::Ref* sender);
    void onPage(engine::Ref* sender);
    void onAlertYes(engine::Ref* listener);
    void onAlertNo(engine::Ref* listener);
    void tick(float dt);

    void setStatus(const std::string& text);
    void showPager(bool carousel);
    engine::MenuItem* demoButton(const char* file, engine::SelectorMenu selector, float scale);
    void caption(const char* text, float x, float y);

    std::string status_;
    engine::Label* statusLabel_ = nullptr;
    engine::Label* percentLabel_ = nullptr;
    ScrollLayer* scroll_ = nullptr;
    HorizontalCarousel* carousel_ = nullptr;
    LumoProgressTimerMulti* bar_ = nullptr;  // our reference (addProgressBar hands one out)
    float percent_ = 0;
    bool alertOpen_ = false;
};
