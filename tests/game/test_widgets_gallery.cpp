// The widget gallery: opens by name with the real assets, and each demo works.
#include <set>

#include "KitFixture.h"
#include "LumoProgressTimerMulti.h"
#include "ScreenRegistry.h"
#include "WidgetGalleryScene.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Geometry.h"
#include "engine/director/Director.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneRoot.h"
#include "engine/scene/Sprite.h"

using namespace engine;
using kittest::KitWorld;

namespace {

// Fixture that opens the gallery by name through the screen registry and keeps a pointer to the
// layer it finds there. The assets folder is set before the factory runs, so that the scene finds
// its pictures. A failed assertion in SetUp() keeps the test body from running, so the tests may
// use `gallery` without a null check.
class KitWidgetGallery : public KitWorld {
protected:
    void SetUp() override {
        KitWorld::SetUp();
        FileUtils::setAssetsDir(TEST_ASSETS_DIR);
        screens::SceneFactory factory = screens::find("WidgetGalleryScene");
        ASSERT_NE(factory, nullptr);
        Director::shared().replaceScene(factory());
        // The running scene is read only after a frame has given the director the chance to switch
        // to the new one.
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
    // The tap on the move button just before the slide set this text. Finding it unchanged shows
    // that the slide reported nothing.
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
    // The panel has to reach scale 1 before the coordinates below hold. With buttons 120 wide and
    // 7 apart the offset is 120 / 2 + 7 / 2 = 63.5, which puts OK at x = 240 - 63.5 = 176.5 and y
    // = 60 + 38 = 98.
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

TEST_F(KitWidgetGallery, TheBarChangesPictureAtEachBandEdge) {
    // Red up to 33 %, amber up to 66 %, green to 100 %, then round again from 0.
    LumoProgressTimerMulti* bar = gallery->progressBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->states().size(), 3u);
    auto picture = [&] { return bar->getSprite()->getTexture()->key; };
    EXPECT_EQ(picture(), "gauge_low.png");
    struct Change {
        float percent;
        int state;
        std::string picture;
    };
    // The loop ends at the sixth change of picture, three for each of two rounds. About 100 steps
    // a round at 0.05 s come to some 10 s, and the limit of 60 * 11 frames leaves about a second
    // to spare at 60 frames a second.
    std::vector<Change> changes;
    std::string shown = picture();
    float last = bar->getPercentage();
    int steps = 0;
    // Two rounds of the gallery's own tick (1 % every 0.05 s).
    for (int f = 0; f < 60 * 11 && changes.size() < 6; ++f) {
        frame();
        // Counts the frames on which the percentage moved. Two full rounds give about 200, so more
        // than 150 rules out a bar that jumps from band to band.
        if (bar->getPercentage() != last) ++steps;
        last = bar->getPercentage();
        if (picture() != shown) {
            shown = picture();
            changes.push_back({bar->getPercentage(), bar->currentState(), shown});
        }
    }
    EXPECT_GT(steps, 150) << "the bar keeps filling";
    // The picture changes at 34 and 67, not at 33 and 66, because the bar keeps its current band
    // up to and including the upper edge. The return to 0 leaves the top band and brings back the
    // first picture.
    const std::vector<Change> want = {{34, 1, "gauge_mid.png"}, {67, 2, "gauge_high.png"}, {0, 0, "gauge_low.png"},
                                      {34, 1, "gauge_mid.png"}, {67, 2, "gauge_high.png"}, {0, 0, "gauge_low.png"}};
    ASSERT_EQ(changes.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(changes[i].percent, want[i].percent);
        EXPECT_EQ(changes[i].state, want[i].state);
        EXPECT_EQ(changes[i].picture, want[i].picture);
    }
}

TEST_F(KitWidgetGallery, TheBarsPicturesAreGaugesOfOneSizeOverATrack) {
    // Pictures made for a bar: long and thin, one size for every state, and
    // the empty track under the bar just as large, so the bar fills it.
    LumoProgressTimerMulti* bar = gallery->progressBar();
    ASSERT_NE(bar, nullptr);
    std::set<std::string> files;
    Size size;
    for (const auto& [number, state] : bar->states()) {
        ASSERT_NE(state.picture, nullptr);
        files.insert(state.picture->getTexture()->key);
        const Size s = state.picture->getContentSize();
        EXPECT_GE(s.width, 4 * s.height) << state.picture->getTexture()->key;
        // State 0 sets the size the others are held to, so it has to come first in states().
        if (number == 0) size = s;
        EXPECT_EQ(s.width, size.width);
        EXPECT_EQ(s.height, size.height);
    }
    EXPECT_EQ(files.size(), 3u) << "a picture of its own for each band";
    // The track is found by its texture key among the gallery's direct children; nested deeper, it
    // would count as missing.
    Sprite* track = nullptr;
    for (Node* child : gallery->getChildren())
        if (auto* sprite = dynamic_cast<Sprite*>(child); sprite && sprite->getTexture() &&
                                                          sprite->getTexture()->key == "gauge_track.png")
            track = sprite;
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->getContentSize().width, size.width);
    EXPECT_EQ(track->getPosition(), bar->getPosition());
    EXPECT_FLOAT_EQ(track->getRotation(), bar->getRotation());
    EXPECT_FLOAT_EQ(track->getScale(), bar->getScale());
    EXPECT_LT(track->getZOrder(), bar->getZOrder()) << "under the bar";
}

}  // namespace
