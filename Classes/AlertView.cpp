/*
 * Builds a two-button pop-up and carries one answer back to its listener. initAlert hangs a
 * backdrop and a panel on the layer, and puts the labels and the button menu inside the panel, so
 * the panel's scale animation moves them all together. A press reaches button1Callback or
 * button2Callback, and both go through answer, which queues the listener's callback and then the
 * removal. The listener is held as a plain pointer, so it must outlive the pop-up.
 */
#include "AlertView.h"

#include "LumoKitUtil.h"
#include "engine/actions/Actions.h"
#include "engine/base/Array.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/Selectors.h"
#include "engine/director/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {
// Title and message in dark brown: the engine's white default is unreadable on
// the light panel.
const Color3B kTextColour{70, 45, 20};
}  // namespace

AlertView* AlertView::create(const char* title, const char* message, const char* button1Text, const char* button2Text,
                             Ref* listener, SelectorMenu button1, SelectorMenu button2) {
    auto* alert = new AlertView();
    // A failed set-up still holds the reference from new, so release destroys the half-built
    // pop-up together with the children it already has.
    if (!alert->initAlert(title, message, button1Text, button2Text, listener, button1, button2)) {
        alert->release();
        return nullptr;
    }
    alert->autorelease();
    return alert;
}

bool AlertView::initAlert(const char* title, const char* message, const char* button1Text, const char* button2Text,
                          Ref* listener, SelectorMenu button1, SelectorMenu button2) {
    if (!Layer::init()) return false;
    listener_ = listener;
    callback1_ = button1;
    callback2_ = button2;
    setTouchEnabled(true);
    Size win = Director::shared().getWinSize();
    // The backdrop and the panel get no position of their own, so placing the layer at the middle
    // of the window is what centres them.
    setPosition(win.width / 2, win.height / 2);

    backdrop_ = Sprite::create("alertbg.png");
    backdrop_->setColor(Color3B{255, 0, 0});
    backdrop_->setOpacity(0);
    addChild(backdrop_, kBackdropZ);

    panel_ = Sprite::create("alert_body.png");
    addChild(panel_, kPanelZ);
    const Size panel = panel_->getContentSize();

    // Both items target the pop-up, not the listener, so that answer can add the removal after the
    // listener's callback.
    MenuItemImage* first = MenuItemImage::create("alert_button1.png", "alert_button1.png", this,
                                                 menuSelector(&AlertView::button1Callback));
    MenuItemImage* second = MenuItemImage::create("alert_button1.png", "alert_button1.png", this,
                                                  menuSelector(&AlertView::button2Callback));
    if (!first || !second) return false;
    Array* items = Array::create();
    items->add(first);
    items->add(second);
    buttons_ = Menu::createWithArray(items);
    buttons_->alignItemsHorizontallyWithPadding(7);
    // The first button's height serves for both, as they share one picture. The position is in
    // panel coordinates: a button 60 high puts the menu at y = 30 + 16 = 46.
    const Size button = first->getContentSize();
    buttons_->setPosition(panel.width / 2, button.height / 2 + 16);
    panel_->addChild(buttons_);

    Label* titleLabel = Label::create(lumo_detail::text(title, "AlertView title"), kFont, 25);
    titleLabel->setColor(kTextColour);
    titleLabel->setPosition(panel.width / 2, panel.height - 40);
    panel_->addChild(titleLabel);

    // The text width is the panel's less 20, so a panel 300 wide gives lines of up to 280, with 10
    // free on either side.
    Label* messageLabel = Label::create(lumo_detail::text(message, "AlertView message"), kFont, 20,
                                        Size(panel.width - 20, 0), Label::Center);
    messageLabel->setColor(kTextColour);
    messageLabel->setPosition(panel.width / 2, panel.height - 100);
    panel_->addChild(messageLabel);

    const char* texts[2] = {button1Text, button2Text};
    MenuItemImage* items2[2] = {first, second};
    // Each caption is a child of its button, placed in that button's coordinates, so it follows
    // the button; the index pairs texts[i] with items2[i].
    for (int i = 0; i < 2; ++i) {
        Label* text = Label::create(lumo_detail::text(texts[i], "AlertView button"), kFont, 20);
        text->setColor(Color3B{0, 0, 0});
        Size size = items2[i]->getContentSize();
        text->setPosition(size.width / 2, size.height / 2 + 6);
        items2[i]->addChild(text);
    }

    backdrop_->runAction(FadeTo::create(0.1f, 225));
    // The three steps take 0.15 + 0.1 + 0.05 = 0.3 s. The last must end at 1.0, or the panel and
    // everything in it stays resized.
    panel_->runAction(Sequence::create({ScaleTo::create(0.15f, 1.1f), ScaleTo::create(0.1f, 0.9f),
                                        ScaleTo::create(0.05f, 1.0f)}));
    return true;
}

// Without a listener or a callback, blank takes the first place in the sequence, so the pop-up
// still closes.
void AlertView::answer(SelectorMenu callback) {
    // Both steps run as actions on the pop-up, so the listener is called from
    // the frame loop, not from inside the menu's touch handling.
    FiniteTimeAction* call = (listener_ && callback) ? static_cast<FiniteTimeAction*>(CallFuncO::create(listener_, callback, listener_))
                                                     : static_cast<FiniteTimeAction*>(CallFunc::create(this, callSelector(&AlertView::blank)));
    // The removal has to come second: its clean-up stops the actions on this node, this sequence
    // included, so a listener call placed after it would not run.
    runAction(Sequence::createWithTwoActions(call, CallFunc::create(this, callSelector(&AlertView::cleanUpCallback))));
}

void AlertView::button1Callback(Ref*) { answer(callback1_); }
void AlertView::button2Callback(Ref*) { answer(callback2_); }

void AlertView::cleanUpCallback() { removeFromParent(true); }

void AlertView::blank() {}
