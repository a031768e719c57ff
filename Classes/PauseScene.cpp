/*
 * Lays three full-screen pictures and two buttons into one layer and connects the buttons to their
 * callbacks. init adds the pictures first and the buttons after them, both disabled; the looping
 * actions on the buttons then call levelenable and resumeenable, which switch them on. onEnter
 * moves the two button menus ahead of the pictures in the touch order. ResumeCall only hides the
 * layer, which stays attached to its parent, while ReplayCall hands over to the level selection.
 */
#include "PauseScene.h"

#include "DesignSpace.h"
#include "Globals.h"
#include "GoogleAnalytics.h"
#include "LevelScene.h"
#include "LevelSelectionScene.h"
#include "LumoActions.h"
#include "LumoNavigation.h"
#include "LumoSound.h"
#include "LumoTimer.h"
#include "demoClass.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/Selectors.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"

namespace {

// Each picture is a button item without a callback, in a menu of its own that comes back through
// the last parameter. X and Y are scaled separately, so a picture follows the window's
// proportions, while the two buttons take one mean scale and keep theirs.
LumoButtonImage* fullScreenItem(engine::Node* parent, const char* file, float dx, float dy, LumoButton** menu) {
    LumoButtonImage* item = LumoButtonImage::imageAdd(file, file, parent, nullptr);
    const engine::Point at = design_space::at(dx, dy);
    *menu = LumoButton::btnAdd(item, parent, at.x, at.y);
    item->applyScaleX(design_space::fullScaleX());
    item->applyScaleY(design_space::fullScaleY());
    return item;
}

}  // namespace

PauseScene* PauseScene::create() { return engine::createAutoreleased<PauseScene>(); }

bool PauseScene::init() {
    if (!engine::Layer::init()) return false;
    setTouchEnabled(true);
    demoClass::LumoPromotion_ShowHomeScreenPopup(false);
    setBackKeyEnabled(true);

    const float s = design_space::meanScale();
    const engine::Point menuAt = design_space::at(622, 270);
    const engine::Point resumeAt = design_space::at(422, 270);
    backgroundItem_ = fullScreenItem(this, "PauseScreen_bg.png", 512, 384, &backgroundMenu_);
    frameItem_ = fullScreenItem(this, "Pauseframe.png", 512, 384, &frameMenu_);
    titleItem_ = fullScreenItem(this, "game-paused.png", 512, 454, &titleMenu_);

    menuItem_ = LumoButtonImage::imageAdd("menu.png", "menu.png", this, engine::menuSelector(&PauseScene::ReplayCall));
    // The first callback in the sequence below lifts this, once the 0.5 s turn is over.
    menuItem_->applyEnabled(false);
    menuItemMenu_ = LumoButton::btnAdd(menuItem_, this, menuAt.x, menuAt.y);
    menuItem_->applyScale(s);
    // One round lasts 0.5 + 1.5 + 1.0 + 1.0 + 1.0 = 5 s, with levelenable called 0.5 s and 2 s
    // into it.
    menuItem_->applyAction(LumoRepeatForever::applyRepeatForever(LumoSequence::applySequence(
        LumoRotateTo::applyRotate(0.5f, 360), LumoCallFunc::create(this, engine::callSelector(&PauseScene::levelenable)),
        LumoDelayTime::applyDelayTime(1.5f), LumoCallFunc::create(this, engine::callSelector(&PauseScene::levelenable)),
        LumoScaleTo::applyScale(1.0f, s * 1.1f), LumoScaleTo::applyScale(1.0f, s * 1.1f),
        LumoDelayTime::applyDelayTime(1.0f), nullptr)));

    resumeItem_ =
        LumoButtonImage::imageAdd("resume.png", "resume.png", this, engine::menuSelector(&PauseScene::ResumeCall));
    resumeItem_->applyEnabled(false);
    resumeMenu_ = LumoButton::btnAdd(resumeItem_, this, resumeAt.x, resumeAt.y);
    resumeItem_->applyScale(s);
    // This round also lasts 5 s, so the two buttons keep the same rhythm; here the enabling
    // callback comes once, after the turn.
    resumeItem_->applyAction(LumoRepeatForever::applyRepeatForever(LumoSequence::applySequence(
        LumoRotateTo::applyRotate(0.5f, 360), LumoCallFunc::create(this, engine::callSelector(&PauseScene::resumeenable)),
        LumoDelayTime::applyDelayTime(1.5f), LumoScaleTo::applyScale(1.0f, s * 1.1f),
        LumoScaleTo::applyScale(1.0f, s * 1.1f), LumoDelayTime::applyDelayTime(1.0f), nullptr)));

    setTouchEnabled(true);
    GoogleAnalytics::sendScreen("Brambleton_PauseScene");
    return true;
}

void PauseScene::onEnter() {
    engine::Layer::onEnter();
    // Menus of equal priority are asked in the order they registered, so the
    // full-screen background (added first) would take the touches meant for
    // the two buttons. The buttons ask first; a disabled one declines and the
    // background still takes the touch.
    for (LumoButton* menu : {menuItemMenu_, resumeMenu_}) {
        // Layer::onEnter has to run first, since the menus must already have their entries for
        // these to be replaced. The old entry goes before the new one is added, so a menu is not
        // asked twice; the lower priority number is asked earlier.
        engine::TouchDispatcher::shared().removeHandler(static_cast<engine::SingleTouchHandler*>(menu));
        engine::TouchDispatcher::shared().addSingleHandler(static_cast<engine::SingleTouchHandler*>(menu),
                                                           engine::TouchDispatcher::kMenuPriority - 1, true);
    }
}

void PauseScene::ResumeCall(engine::Ref*) {
    // Only a level layer has a countdown to restart. Level1Scene ...
    // Level15Scene share LevelScene's display_time, so startlevel only
    // decides whether there is one.
    auto* lv = dynamic_cast<LevelScene*>(getParent());
    // The cast gives nullptr when the parent is no LevelScene or there is no parent. In that case,
    // or with startlevel outside 1 to kLevelCount, no countdown is scheduled, but the sound and
    // the hiding below still happen.
    if (lv && startlevel >= 1 && startlevel <= levels::kLevelCount)
        LumoTimer::LumoSchedule(lv, engine::scheduleSelector(&LevelScene::display_time), 1.0f);
    LumoSound::playEffect("Button.ogg");
    setVisible(false);
}

// Replays nothing, whatever the name says: it builds a new level selection and, unlike ResumeCall,
// leaves the countdown alone.
void PauseScene::ReplayCall(engine::Ref*) {
    LumoSound::playEffect("Button.ogg");
    LumoNavigation::presentView(LevelSelectionScene::scene(), FadeColor, 1.0f);
}

// Called again in every round of the button's action; the repeats change nothing, because the item
// is not disabled again after init.
void PauseScene::resumeenable() { resumeItem_->applyEnabled(true); }

void PauseScene::levelenable() { menuItem_->applyEnabled(true); }
