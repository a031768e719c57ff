// The widget gallery: opens by name with the real assets, and each demo works.
#include "KitFixture.h"
#include "LumoProgressTimerMulti.h"
#include "ScreenRegistry.h"
#include "WidgetGalleryScene.h"

using namespace engine;
using kittest::KitWorld;

namespace {

class KitWidgetGallery : public KitWorld {
protected:
    void SetUp() override {
        KitWorld::SetUp();
        FileUtils::setAssetsDir(TEST_ASSETS_DIR);
        screens::SceneFactory factory = screens::find("WidgetGalleryScene");
        ASSERT_NE(factory, nullptr);
        Director::shared().replaceScene(factory());
        frame();
        Scene* running = Director::shared().getRunningScene();
        ASSERT_NE(running, nullptr);
        ASSERT_EQ(running->getChildrenCount(), 1u);
        gallery = dynamic_cast<WidgetGalleryScene*>(running->getChildren()[0]);
        ASSERT_NE(gallery, nullptr);
    }
    WidgetGalleryScene* gallery = nullptr;
    static constexpr float y = WidgetGalleryScene::kRowY;
};

TEST_F(KitWidgetGallery, OpensWithEveryPictureAndFontPresent) {
    std::vector<std::string> lines = logLines();
    int missing = findLine(lines, "missing file");
    EXPECT_EQ(missing, -1) << (missing >= 0 ? lines[missing] : "");
    EXPECT_FALSE(gallery->status().empty());
}

TEST_F(KitWidgetGallery, EachDemoReportsWhatItsWidgetDid) {
    tap(WidgetGalleryScene::kMoveX, y);
    EXPECT_EQ(gallery->status(), "LumoMoveMenu fired at the press");
    tap(WidgetGalleryScene::kBeganX, y);
    EXPECT_EQ(gallery->status(), "LumoBeganMenu2 fired (released without sliding)");
    tap(WidgetGalleryScene::kPanelX, y);
    EXPECT_EQ(gallery->status(), "LumoMenuPanel fired; the touch went on");

    // A slide of 12 points on the Began button does not fire it.
    tap(WidgetGalleryScene::kMoveX, y);
    down(WidgetGalleryScene::kBeganX, y);
    move(WidgetGalleryScene::kBeganX + 12, y);
    up(WidgetGalleryScene::kBeganX + 12, y);
    EXPECT_EQ(gallery->status(), "LumoMoveMenu fired at the press");

    EXPECT_FALSE(gallery->showsCarousel());
    tap(WidgetGalleryScene::kSwapX, y);
    frame();
    EXPECT_TRUE(gallery->showsCarousel());
    tap(240, 160);  // the first page's button, at the window's centre
    EXPECT_EQ(gallery->status(), "Page button 1 fired");
}

TEST_F(KitWidgetGallery, TheAlertAnswersAndGoes) {
    tap(WidgetGalleryScene::kAlertX, y);
    frame();
    EXPECT_EQ(gallery->status(), "AlertView open");
    wait(0.4);
    tap(WidgetGalleryScene::kMoveX, y);  // under the backdrop: ignored while the alert is open
    EXPECT_EQ(gallery->status(), "AlertView open");
    // The real button picture is 120 x 44: the OK button's centre is at
    // (240 - 150 + 150 - 63.5, 160 - 100 + 38).
    tap(176.5f, 98);
    frames(3);
    EXPECT_EQ(gallery->status(), "AlertView: OK");
    EXPECT_EQ(findLine(logLines(), "missing file"), -1);
}

TEST_F(KitWidgetGallery, TheBarChangesPictureAtHalfWay) {
    LumoProgressTimerMulti* bar = gallery->progressBar();
    ASSERT_NE(bar, nullptr);
    wait(1.0);
    EXPECT_LT(bar->getPercentage(), 50);
    EXPECT_EQ(bar->currentState(), 0);
    wait(2.0);
    EXPECT_GT(bar->getPercentage(), 50);
    EXPECT_EQ(bar->currentState(), 1);
    EXPECT_EQ(bar->getSprite()->getTexture()->key, "replay.png");
}

}  // namespace
