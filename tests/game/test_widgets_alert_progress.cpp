// AlertView and the multi-state progress bar.
#include "AlertView.h"
#include "KitFixture.h"
#include "LumoProgressTimerMulti.h"
#include "engine/base/Geometry.h"
#include "engine/render/Texture.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Node.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"

using namespace engine;
using kittest::Clicks;
using kittest::KitWorld;

namespace {

// Fixture for the alert tests. The pictures must exist before an alert is built, and their sizes
// are the source of the coordinates the tests compare: a 300 x 200 panel in the middle of a 480 x
// 320 window has its lower left corner at (90, 60).
class KitWidgetAlert : public KitWorld {
protected:
    void SetUp() override {
        KitWorld::SetUp();
        pngNamed("alertbg.png", 480, 320);
        pngNamed("alert_body.png", 300, 200);
        pngNamed("alert_button1.png", 100, 40);
    }
    // Builds the alert, puts it in the scene and runs a single frame, so its opening actions have
    // begun but not ended. A test that wants to press a button has to wait for them first.
    // `clicks` is handed over by address and must outlive the alert.
    AlertView* show(Clicks& clicks) {
        AlertView* alert = AlertView::create("Title", "A message", "Yes", "No", &clicks, clicks.click(),
                                             clicks.otherClick());
        scene->addChild(alert);
        frame();
        return alert;
    }
    // Window point of button n (0 or 1) once the panel has settled at scale 1:
    // panel 300 x 200 centred at (240, 160); buttons 100 x 40, 7 apart, their
    // row centred at (150, 36) in the panel.
    static Point buttonCentre(int n) { return Point(240 - 150 + 150 + (n == 0 ? -53.5f : 53.5f), 160 - 100 + 36); }
};

TEST_F(KitWidgetAlert, BuildsItsPicturesLabelsAndButtons) {
    Clicks clicks;
    AlertView* alert = show(clicks);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->getPosition(), Point(240, 160));
    EXPECT_TRUE(alert->isTouchEnabled());
    Sprite* backdrop = alert->backdrop();
    Sprite* panel = alert->panel();
    EXPECT_EQ(backdrop->getZOrder(), AlertView::kBackdropZ);
    EXPECT_EQ(panel->getZOrder(), AlertView::kPanelZ);
    EXPECT_EQ(backdrop->getColor(), (Color3B{255, 0, 0}));
    EXPECT_LT(backdrop->getOpacity(), 225);  // fading in

    Menu* buttons = alert->buttons();
    EXPECT_EQ(buttons->getParent(), panel);
    EXPECT_EQ(buttons->getPosition(), Point(150, 36));
    ASSERT_EQ(buttons->getChildrenCount(), 2u);
    // Half a button plus half the gap, to either side of the row's centre: 100 / 2 + 7 / 2 = 53.5.
    EXPECT_FLOAT_EQ(buttons->getChildren()[0]->getPositionX(), -53.5f);
    EXPECT_FLOAT_EQ(buttons->getChildren()[1]->getPositionX(), 53.5f);

    // Title, message and the two button texts.
    struct Expected {
        Node* parent;
        const char* text;
        Point position;
        float size;
    };
    const Expected expected[] = {
        {panel, "Title", {150, 160}, 25},
        {panel, "A message", {150, 100}, 20},
        {buttons->getChildren()[0], "Yes", {50, 26}, 20},
        {buttons->getChildren()[1], "No", {50, 26}, 20},
    };
    for (const Expected& e : expected) {
        Label* found = nullptr;
        for (Node* child : e.parent->getChildren())
            if (auto* label = dynamic_cast<Label*>(child); label && label->getString() == e.text) found = label;
        ASSERT_NE(found, nullptr) << e.text;
        EXPECT_EQ(found->getPosition(), e.position) << e.text;
        EXPECT_FLOAT_EQ(found->fontSize(), e.size) << e.text;
        if (e.parent != panel) { EXPECT_EQ(found->getColor(), (Color3B{0, 0, 0})) << e.text; }
    }
}

TEST_F(KitWidgetAlert, PopsInAndSettlesAfterThreeTenthsOfASecond) {
    Clicks clicks;
    AlertView* alert = show(clicks);
    float peak = 0;
    // With the frame in show() this makes 20 frames, a third of a second at 60 frames a second and
    // so just past the 0.3 s of the pop-in. The largest scale has to be collected on the way,
    // because by the end the panel is back at 1.
    for (int i = 0; i < 19; ++i) {
        frame();
        peak = std::max(peak, alert->panel()->getScale());
    }
    EXPECT_NEAR(peak, 1.1f, 0.02f);
    EXPECT_EQ(alert->backdrop()->getOpacity(), 225);
    EXPECT_FLOAT_EQ(alert->panel()->getScale(), 1.0f);
    EXPECT_EQ(alert->panel()->numberOfRunningActions(), 0u);
}

TEST_F(KitWidgetAlert, EachButtonCallsItsOwnCallbackOnceAndTheAlertGoes) {
    for (int n : {0, 1}) {
        Clicks clicks;
        AlertView* alert = show(clicks);
        // The alert leaves the scene after a press; this reference keeps the object alive so that
        // its parent and running state can still be read.
        alert->retain();
        // buttonCentre() holds for a panel at scale 1, so the pop-in has to finish before the tap.
        // Button 0 is then at (186.5, 96) and button 1 at (293.5, 96).
        wait(0.4);
        Point p = buttonCentre(n);
        tap(p.x, p.y);
        frames(3);
        EXPECT_EQ(clicks.count, n == 0 ? 1 : 0) << "button " << n + 1;
        EXPECT_EQ(clicks.other, n == 1 ? 1 : 0) << "button " << n + 1;
        EXPECT_EQ(clicks.last, &clicks) << "the listener is the argument";
        EXPECT_EQ(alert->getParent(), nullptr);
        EXPECT_FALSE(alert->isRunning());
        tap(p.x, p.y);
        frames(2);
        EXPECT_EQ(clicks.count + clicks.other, 1) << "a removed alert takes no more presses";
        alert->release();
    }
}

// Fixture for the bar tests. The strings kept from pngNamed() serve both as file names for
// addState() and as the texture keys picture() gives back, so a test can compare them directly.
class KitWidgetProgress : public KitWorld {
protected:
    void SetUp() override {
        KitWorld::SetUp();
        a = pngNamed("bar_a.png", 100, 20);
        b = pngNamed("bar_b.png", 100, 20);
        c = pngNamed("bar_c.png", 100, 20);
    }
    static std::string picture(LumoProgressTimerMulti* bar) {
        return bar->getSprite() && bar->getSprite()->getTexture() ? bar->getSprite()->getTexture()->key : "";
    }
    std::string a, b, c;
};

TEST_F(KitWidgetProgress, BandsSwitchThePictureInBothDirections) {
    LumoProgressTimerMulti* bar = LumoProgressTimerMulti::create();
    bar->addState(0, 50, a.c_str());
    EXPECT_EQ(bar->currentState(), 0);
    EXPECT_FLOAT_EQ(bar->currentLow(), 0);
    EXPECT_FLOAT_EQ(bar->currentHigh(), 50);
    bar->addState(50, 100, b.c_str());
    EXPECT_EQ(picture(bar), a);

    struct Step {
        float percent;
        int state;
        const std::string* picture;
    };
    // The bands 0..50 and 50..100 share the value 50. The bar stays in its current band as long as
    // the percentage lies within it, ends included: 75 then 50 stays in state 1, while 30 then 50
    // stays in state 0. The order of the steps is therefore part of the test.
    const Step steps[] = {{75, 1, &b}, {50, 1, &b}, {30, 0, &a}, {50, 0, &a}, {100, 1, &b}, {0, 0, &a}};
    for (const Step& s : steps) {
        bar->setPercentage(s.percent);
        EXPECT_EQ(bar->currentState(), s.state) << s.percent;
        EXPECT_EQ(picture(bar), *s.picture) << s.percent;
        EXPECT_FLOAT_EQ(bar->getPercentage(), s.percent);
    }
}

TEST_F(KitWidgetProgress, OutsideEveryBandKeepsThePictureAndLastMatchWins) {
    LumoProgressTimerMulti* bar = LumoProgressTimerMulti::create();
    bar->addState(10, 20, a.c_str());
    bar->addState(30, 40, b.c_str());
    // 50 lies in neither 10..20 nor 30..40. State and picture stay as they are, but the percentage
    // itself is still taken over.
    bar->setPercentage(50);
    EXPECT_EQ(bar->currentState(), 0);
    EXPECT_EQ(picture(bar), a);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 50);

    LumoProgressTimerMulti* overlapping = LumoProgressTimerMulti::create();
    overlapping->addState(0, 10, a.c_str());
    overlapping->addState(20, 80, b.c_str());
    overlapping->addState(40, 60, c.c_str());
    // 50 lies in 20..80 and in 40..60. The current state 0 does not contain it, so the bar has to
    // choose, and the matching state added last wins.
    overlapping->setPercentage(50);
    EXPECT_EQ(overlapping->currentState(), 2);
    EXPECT_EQ(picture(overlapping), c);
    EXPECT_FLOAT_EQ(overlapping->currentLow(), 40);
    overlapping->setPercentage(25);  // outside 40..60: state 1 is the only match
    EXPECT_EQ(overlapping->currentState(), 1);
}

TEST_F(KitWidgetProgress, StatesKeepTheirOpacityAndAReference) {
    LumoProgressTimerMulti* bar = LumoProgressTimerMulti::create();
    // The frame below empties the pool, so the test holds the bar across it and releases it at the
    // end.
    bar->retain();
    bar->addState(0, 50, a.c_str(), 128);
    bar->addState(50, 100, b.c_str());
    frame();  // pooled sprites die here unless something holds them
    ASSERT_EQ(bar->states().size(), 2u);
    const ProgressStates& first = bar->states().at(0);
    const ProgressStates& second = bar->states().at(1);
    EXPECT_EQ(first.picture->getOpacity(), 128);
    EXPECT_EQ(second.picture->getOpacity(), 255);
    EXPECT_EQ(first.picture->retainCount(), 1u);
    EXPECT_FLOAT_EQ(second.low, 50);
    EXPECT_FLOAT_EQ(second.high, 100);
    // The timer starts on a picture of its own, not the state's.
    EXPECT_NE(bar->getSprite(), first.picture);
    bar->setPercentage(80);
    EXPECT_EQ(bar->getSprite(), second.picture);
    bar->release();
}

TEST_F(KitWidgetProgress, AddProgressBarBuildsAVerticalBarForTheCaller) {
    LumoProgressTimerMulti* bar = LumoProgressBar::addProgressBar(a.c_str(), 0, 100, 40, Point(100, 200));
    frame();
    ASSERT_EQ(bar->retainCount(), 1u);  // the caller's
    EXPECT_EQ(bar->getPosition(), Point(100, 200));
    EXPECT_EQ(bar->getType(), ProgressTimer::Type::Bar);
    // The bar grows along its own x axis, as the change rate (1, 0) says, and the turn by 90
    // degrees stands that axis upright.
    EXPECT_FLOAT_EQ(bar->getRotation(), 90);
    EXPECT_EQ(bar->getBarChangeRate(), Point(1, 0));
    EXPECT_EQ(bar->getMidpoint(), Point(1, 1));
    EXPECT_FLOAT_EQ(bar->getPercentage(), 40);
    // One scale for both axes, the mean of two ratios: 480 / 1024 = 0.469 and 320 / 768 = 0.417
    // give about 0.443. The picture keeps its proportions that way.
    EXPECT_FLOAT_EQ(bar->getScaleX(), (480.0f / 1024 + 320.0f / 768) / 2);
    EXPECT_FLOAT_EQ(bar->getScaleY(), (480.0f / 1024 + 320.0f / 768) / 2);
    EXPECT_EQ(picture(bar), a);
    ASSERT_EQ(bar->states().size(), 1u);
    EXPECT_EQ(bar->states().at(0).picture->getOpacity(), 255);
    bar->release();
}

}  // namespace
