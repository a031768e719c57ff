/*
 * Shows the kit's touch menus, pagers, alert and banded gauge on one screen and reports in a
 * status line which of them fired. setUp builds everything once; after that showPager swaps the
 * paging row and tick moves the gauge on a timer. The button callbacks share alertOpen_: onAlert
 * sets it, either answer of the alert clears it, and while it is set the other buttons change
 * nothing.
 */
#include "WidgetGalleryScene.h"

#include <cstdio>

#include "AlertView.h"
#include "HorizontalCarousel.h"
#include "LumoBeganMenu2.h"
#include "LumoButtonImage.h"
#include "LumoLayer.h"
#include "LumoMenuPanel.h"
#include "LumoMoveMenu.h"
#include "LumoProgressTimerMulti.h"
#include "ScreenRegistry.h"
#include "ScrollLayer.h"
#include "engine/base/Array.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/Selectors.h"
#include "engine/director/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneRoot.h"
#include "engine/scene/Sprite.h"

using namespace engine;

REGISTER_SCREEN(WidgetGalleryScene);

namespace {

constexpr const char* kFont = "GROBOLD";
const Color3B kGold{239, 198, 8};
const Color3B kPale{230, 230, 240};
// Both kinds of pager carry this tag, so showPager can find and remove the old one without knowing
// its class.
constexpr int kPagerTag = 77;
constexpr int kPageCount = 6;
// The progress bar's bands (percent): red up to kBandLow, amber up to kBandMid, green to 100.
constexpr float kBandLow = 33, kBandMid = 66;

}  // namespace

Scene* WidgetGalleryScene::scene() {
    Scene* scene = Scene::create();
    if (WidgetGalleryScene* layer = create()) scene->addChild(layer);
    return scene;
}

// When setUp fails, release drops the only reference held here, and the destructor then gives back
// the gauge if it was already made.
WidgetGalleryScene* WidgetGalleryScene::create() {
    auto* layer = new WidgetGalleryScene();
    if (!layer->setUp()) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// The scene holds a reference of its own to the gauge, besides the one the node tree takes through
// addChild. bar_ is still null when setUp stopped before making it.
WidgetGalleryScene::~WidgetGalleryScene() {
    if (bar_) bar_->release();
}

// The selector is called on this scene. The result is nullptr when the item could not be made,
// hence the check before scaling.
MenuItem* WidgetGalleryScene::demoButton(const char* file, SelectorMenu selector, float scale) {
    LumoButtonImage* item = LumoButtonImage::imageAdd(file, file, this, selector);
    if (item) item->applyScale(scale);
    return item;
}

void WidgetGalleryScene::caption(const char* text, float x, float y) {
    Label* label = Label::create(text, kFont, 9);
    label->setColor(kPale);
    label->setPosition(x, y);
    addChild(label, 5);
}

// The order matters in places: the background layers come before what is drawn over them, and the
// status label must exist before setStatus can show the first hint.
bool WidgetGalleryScene::setUp() {
    if (!Layer::init()) return false;
    const Size win = Director::shared().getWinSize();

    LumoLayer::layerAdd(this, 24, 32, 52, 255);
    // A darker band behind the paging row.
    LumoLayer* band = LumoLayer::layerAdd(this, 14, 20, 36, 255, win.width, 140);
    // Centres the 140-point band vertically: in a window 320 high it runs from 90 to 230.
    // showPager uses the same limits for its drag area, so the two must change together.
    band->applyPosition(0, win.height / 2 - 70);

    Label* title = Label::create("Lumo kit widgets", kFont, 18);
    title->setColor(kGold);
    title->setPosition(win.width / 2, win.height - 16);
    addChild(title, 5);

    // Top row: one button per custom-touch menu, then the alert and the pager switch.
    const float small = 0.32f;
    LumoBeganMenu2::btnAdd(this, kBeganX, kRowY, demoButton("menu.png", menuSelector(&WidgetGalleryScene::onBegan), small),
                           nullptr);
    caption("LumoBeganMenu2", kBeganX, kRowY - 30);
    caption("fires at release", kBeganX, kRowY - 40);
    LumoMoveMenu::btnAdd(demoButton("next.png", menuSelector(&WidgetGalleryScene::onMove), small), this, kMoveX, kRowY,
                         nullptr);
    caption("LumoMoveMenu", kMoveX, kRowY - 30);
    caption("fires at press", kMoveX, kRowY - 40);
    LumoMenuPanel::btnAdd(this, kPanelX, kRowY, demoButton("replay.png", menuSelector(&WidgetGalleryScene::onPanel), small),
                          nullptr);
    caption("LumoMenuPanel", kPanelX, kRowY - 30);
    caption("passes touches on", kPanelX, kRowY - 40);
    LumoMenuPanel::btnAdd(this, kAlertX, kRowY, demoButton("resume.png", menuSelector(&WidgetGalleryScene::onAlert), small),
                          nullptr);
    caption("AlertView", kAlertX, kRowY - 30);
    LumoMenuPanel::btnAdd(this, kSwapX, kRowY, demoButton("back.png", menuSelector(&WidgetGalleryScene::onSwap), 0.4f),
                          nullptr);
    caption("ScrollLayer /", kSwapX, kRowY - 30);
    caption("HorizontalCarousel", kSwapX, kRowY - 40);

    // The screen starts with ScrollLayer; onSwap changes to the other pager.
    showPager(false);

    // Bottom: a vertical gauge filling from below, red up to a third, amber
    // to two thirds, green beyond; the empty track lies under it.
    const Point barAt(24, 46);
    const float barScale = 0.22f;
    Sprite* track = Sprite::create("gauge_track.png");
    track->setPosition(barAt);
    track->setRotation(90);
    track->setScale(barScale);
    // Order 4 keeps the track under the gauge, which is added at 5 in the same place with the same
    // scale.
    addChild(track, 4);
    // The first band, 0 to 33, comes with the gauge itself and the other two are added as states.
    // Neighbouring bands share their limit, so no percentage falls between them.
    bar_ = LumoProgressBar::addProgressBar("gauge_low.png", 0, kBandLow, 0, barAt);
    bar_->addState(kBandLow, kBandMid, "gauge_mid.png");
    bar_->addState(kBandMid, 100, "gauge_high.png");
    bar_->setScale(barScale);
    addChild(bar_, 5);
    caption("LumoProgressTimerMulti", 100, 62);
    percentLabel_ = Label::create("0%", kFont, 11);
    percentLabel_->setColor(kGold);
    percentLabel_->setPosition(100, 46);
    addChild(percentLabel_, 5);

    statusLabel_ = Label::create("", kFont, 13);
    statusLabel_->setColor(kGold);
    statusLabel_->setPosition(win.width / 2 + 20, 22);
    addChild(statusLabel_, 5);
    setStatus("Drag the row, tap the buttons");

    schedule(scheduleSelector(&WidgetGalleryScene::tick), 0.05f);
    return true;
}

// Replaces the paging row with a newly built one. The old pager is removed and both pointers are
// cleared first, so at most one of them is set afterwards and neither points to the removed pager.
void WidgetGalleryScene::showPager(bool carousel) {
    if (Node* old = getChildByTag(kPagerTag)) old->removeFromParent(true);
    scroll_ = nullptr;
    carousel_ = nullptr;
    const Size win = Director::shared().getWinSize();
    Array* items = Array::create();
    for (int i = 1; i <= kPageCount; ++i) {
        char file[32];
        // Six pages come from two sets of three pictures: i = 3 gives "Bunch1_3.png" and i = 5
        // gives "Bunch2_2.png".
        std::snprintf(file, sizeof file, "Bunch%d_%d.png", i <= 3 ? 1 : 2, i <= 3 ? i : i - 3);
        MenuItem* item = demoButton(file, menuSelector(&WidgetGalleryScene::onPage), 0.26f);
        // The tag is the page number, from 1 to 6, that onPage reads back.
        item->setTag(i);
        items->add(item);
    }
    // Drags count when they start in the middle band.
    Rect area(0, win.height / 2 - 70, win.width, 140);
    LumoPagedLayer* pager = nullptr;
    if (carousel) {
        carousel_ = HorizontalCarousel::create(items, area);
        pager = carousel_;
    } else {
        scroll_ = ScrollLayer::create(items, area);
        pager = scroll_;
    }
    // If the pager could not be made, the row stays empty and the rest of the screen goes on
    // working.
    if (pager) addChild(pager, 1, kPagerTag);
}

// The text is stored even while there is no label yet, so a call during set-up does no harm.
void WidgetGalleryScene::setStatus(const std::string& text) {
    status_ = text;
    if (statusLabel_) statusLabel_->setString(text);
}

void WidgetGalleryScene::onBegan(Ref*) {
    if (!alertOpen_) setStatus("LumoBeganMenu2 fired (released without sliding)");
}
void WidgetGalleryScene::onMove(Ref*) {
    if (!alertOpen_) setStatus("LumoMoveMenu fired at the press");
}
void WidgetGalleryScene::onPanel(Ref*) {
    if (!alertOpen_) setStatus("LumoMenuPanel fired; the touch went on");
}

// A second alert is refused while one is open. The flag is set only after create has succeeded;
// set earlier, a failed create would leave it on with no answer to clear it, and the other buttons
// would stay mute.
void WidgetGalleryScene::onAlert(Ref*) {
    if (alertOpen_) return;
    AlertView* alert = AlertView::create("Lumo kit", "An alert view with two buttons.", "OK", "Cancel", this,
                                         menuSelector(&WidgetGalleryScene::onAlertYes),
                                         menuSelector(&WidgetGalleryScene::onAlertNo));
    if (!alert) return;
    alertOpen_ = true;
    // Order 100 puts the alert above the labels and the gauge, which are at 5.
    addChild(alert, 100);
    setStatus("AlertView open");
}

// Clearing the flag is what lets the other buttons report again; onAlertNo has to do the same.
void WidgetGalleryScene::onAlertYes(Ref*) {
    alertOpen_ = false;
    setStatus("AlertView: OK");
}
void WidgetGalleryScene::onAlertNo(Ref*) {
    alertOpen_ = false;
    setStatus("AlertView: Cancel");
}

// Ignored while the alert is open, so the row is not rebuilt beneath it.
void WidgetGalleryScene::onSwap(Ref*) {
    if (alertOpen_) return;
    bool carousel = !showsCarousel();
    showPager(carousel);
    setStatus(carousel ? "HorizontalCarousel (portrait numbers)" : "ScrollLayer (landscape numbers)");
}

// A sender that is null or no Node is reported as page 0, a number no page has.
void WidgetGalleryScene::onPage(Ref* sender) {
    if (alertOpen_) return;
    auto* item = dynamic_cast<Node*>(sender);
    char text[64];
    std::snprintf(text, sizeof text, "Page button %d fired", item ? item->getTag() : 0);
    setStatus(text);
}

// Runs every 0.05 s and adds one percent. The gauge does show 100; the next step reaches 101 and
// goes back to 0, so a full cycle has 101 steps and takes about 5 s.
void WidgetGalleryScene::tick(float) {
    percent_ += 1.0f;
    if (percent_ > 100.0f) percent_ = 0;
    if (bar_) bar_->setPercentage(percent_);
    if (percentLabel_) {
        char text[16];
        std::snprintf(text, sizeof text, "%d%%", int(percent_));
        percentLabel_->setString(text);
    }
}
