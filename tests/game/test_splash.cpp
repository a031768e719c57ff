// The splash screen: layout, the play button, touches elsewhere, the back key.
#include <gtest/gtest.h>

#include "SplashActivity.h"
#include "tests/support/GameHarness.h"
#include "engine/base/Format.h"
#include "engine/base/GLView.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneRoot.h"
#include "engine/scene/Sprite.h"

using test::GameHarness;

namespace {

// Window point just outside the play button's box, by `margin` points, on the
// given side (dx, dy in -1/0/1).
engine::Point besideButton(engine::Node* play, int dx, int dy, float margin = 4.0f) {
    // The factors dx and dy choose a side from the box centre: (1, 0) gives the right edge plus
    // `margin` at mid-height, (1, 1) a point past a corner on both axes. Passing 0 for both
    // returns the centre itself, which is inside the button, so callers must set at least one of
    // them.
    const engine::Rect box = play->boundingBox();
    const float cx = box.origin.x + box.size.width / 2, cy = box.origin.y + box.size.height / 2;
    return engine::Point(cx + dx * (box.size.width / 2 + margin), cy + dy * (box.size.height / 2 + margin));
}

}  // namespace

TEST(Splash, LayoutUsesDesignSpaceScales) {
    GameHarness game;
    auto* splash = game.layerAs<SplashActivity>();
    ASSERT_NE(splash, nullptr);
    engine::Sprite* picture = splash->splashPicture();
    engine::Node* play = splash->playButton();
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(play, nullptr);

    EXPECT_EQ(picture->getPosition(), engine::Point(240, 160));
    // The horizontal scale is 480 / 1024 = 0.46875 and the vertical one 320 / 768, about 0.41667.
    // The two differ, so the picture is not scaled uniformly.
    EXPECT_FLOAT_EQ(picture->getScaleX(), 0.46875f);
    EXPECT_FLOAT_EQ(picture->getScaleY(), 320.0f / 768.0f);
    // The position follows the same scales as the picture: 538 * 0.46875 = 252.1875 across, and
    // 203 * 320 / 768 = 84.58333 up. The second is a repeating fraction, so it is compared with a
    // tolerance.
    EXPECT_FLOAT_EQ(play->getPositionX(), 252.1875f);
    EXPECT_NEAR(play->getPositionY(), 84.58333f, 1e-4);
    EXPECT_FLOAT_EQ(play->getScaleX(), 0.46875f);
    EXPECT_FLOAT_EQ(play->getScaleY(), 320.0f / 768.0f);
    // The button is drawn over the picture.
    const auto& children = splash->getChildren();
    // This must be an ASSERT, because the next lines index both children and would read past the
    // end of a shorter list.
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0], picture);
    EXPECT_EQ(children[1], play);
    EXPECT_GT(play->getContentSize().width, 1.0f) << "play_portrait.png must be a real picture";
    EXPECT_GT(picture->getContentSize().width, 1.0f) << "splash picture must be a real picture";

    EXPECT_EQ(game.countJava("hideMore"), 1);
    EXPECT_EQ(game.countAudio("playBackgroundMusic"), 0) << "music starts only on leaving";
}

TEST(Splash, PlayButtonLeadsToMainScreenWithMusic) {
    GameHarness game;
    engine::Node* play = game.layerAs<SplashActivity>()->playButton();
    // Drops the Java calls made during launch, so that the openMoreApps count below covers the tap
    // alone.
    game.clearJava();
    game.tap(play->getPositionX(), play->getPositionY());

    EXPECT_TRUE(game.sceneIs("MainScreenScene"));
    // Pushing the main screen would have left the splash underneath it and given a depth of 2.
    EXPECT_EQ(engine::Director::shared().stackDepth(), 1u) << "replaced, not pushed";
    EXPECT_EQ(game.countLog("method called"), 1);
    EXPECT_EQ(game.countJava("openMoreApps"), 0);
    // Collects the names of the two music calls in the order they were made and skips other audio
    // calls. The comparison after the loop therefore fails on a wrong order, a missing call or a
    // repeated one.
    std::vector<std::string> music;
    for (const engine::AudioCall& c : game.audioCalls()) {
        if (c.call == "playBackgroundMusic") {
            // Stops the test before the arguments are indexed if the call was recorded with a
            // different number of them.
            ASSERT_EQ(c.args.size(), 2u);
            EXPECT_EQ(c.args[0].text, "HiddenMainScreen.mp3");
            EXPECT_TRUE(c.args[1].flag) << "the music loops";
            music.push_back(c.call);
        } else if (c.call == "setBackgroundMusicVolume") {
            ASSERT_EQ(c.args.size(), 1u);
            EXPECT_EQ(c.args[0].number, 10.0);
            music.push_back(c.call);
        }
    }
    EXPECT_EQ(music, (std::vector<std::string>{"playBackgroundMusic", "setBackgroundMusicVolume"}));
}

TEST(Splash, OnlyWhereTheTouchEndsCounts) {
    // The fourth combination, inside to inside, is the plain tap of the previous test. In these
    // cases the end point alone decides: ending inside changes the scene, ending outside opens
    // more apps once and stays.
    struct Case {
        const char* name;
        bool startInside, endInside;
        const char* sceneAfter;
        int moreApps;
    } cases[] = {
        {"outside to inside", false, true, "MainScreenScene", 0},
        {"inside to outside", true, false, "SplashActivity", 1},
        {"outside to outside", false, false, "SplashActivity", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own game, since the first one leaves the splash screen and its
        // button behind.
        GameHarness game;
        engine::Node* play = game.layerAs<SplashActivity>()->playButton();
        const engine::Point inside = play->getPosition();
        const engine::Point outside = besideButton(play, 1, 1);
        const engine::Point from = c.startInside ? inside : outside, to = c.endInside ? inside : outside;
        game.drag(from.x, from.y, to.x, to.y, 4);
        EXPECT_EQ(game.sceneName(), c.sceneAfter);
        EXPECT_EQ(game.countJava("openMoreApps"), c.moreApps);
    }
}

TEST(Splash, EveryTouchEndingOutsideOpensMoreGamesOnce) {
    GameHarness game;
    auto* splash = game.layerAs<SplashActivity>();
    engine::Node* play = splash->playButton();
    // One point beyond each side of the button, then points 2 units in from two opposite screen
    // corners of the 480 x 320 space, and one high up in the middle.
    const engine::Point points[] = {
        besideButton(play, -1, 0), besideButton(play, 1, 0), besideButton(play, 0, 1), besideButton(play, 0, -1),
        engine::Point(2, 2), engine::Point(478, 318), engine::Point(240, 300),
    };
    // The Java calls are not cleared between taps, so the expected count grows with them: after
    // the third tap it must be exactly 3. A tap that opens nothing, or opens twice, fails at its
    // own point.
    int taps = 0;
    for (const engine::Point& p : points) {
        SCOPED_TRACE(engine::format("tap %.1f %.1f", p.x, p.y));
        game.tap(p.x, p.y);
        ++taps;
        EXPECT_EQ(game.countJava("openMoreApps"), taps);
        EXPECT_TRUE(game.sceneIs("SplashActivity"));
        // The touch point is in the layer's space, logged without decimals.
        EXPECT_NEAR(splash->lastTouchPoint().x, p.x, 0.5f);
        EXPECT_NEAR(splash->lastTouchPoint().y, p.y, 0.5f);
        // The expected line is built from the stored touch point, not from `p`, because the two
        // may differ by up to half a unit and could round to different whole numbers.
        EXPECT_EQ(game.countLog(engine::format("touch x:%.0f y:%.0f", splash->lastTouchPoint().x,
                                               splash->lastTouchPoint().y)),
                  1);
        // Without this, a line from an earlier tap could be counted for a later one.
        game.clearLog();
    }
    for (const auto& r : game.javaCalls()) {
        // The calls made during launch are still in the list, so they have to be skipped here.
        if (r.method != "openMoreApps") continue;
        EXPECT_EQ(r.className, "org/lumo/engine/EngineActivity");
        EXPECT_EQ(r.signature, "()V");
    }
    EXPECT_EQ(game.countAudio("playBackgroundMusic"), 0);
}

TEST(Splash, BackKeyNeverLeaves) {
    GameHarness game;
    game.clearLog();
    // The loop below checks the class and signature of every recorded call, so calls left over
    // from launch would make it fail.
    game.clearJava();
    for (int i = 0; i < 3; ++i) game.back();
    EXPECT_TRUE(game.sceneIs("SplashActivity"));
    EXPECT_EQ(engine::Director::shared().stackDepth(), 1u);
    EXPECT_EQ(game.countJava("getInstance"), 3);
    for (const auto& r : game.javaCalls()) {
        EXPECT_EQ(r.className, "org/brambleton/hidden/AppActivity");
        EXPECT_EQ(r.signature, "()Lorg/brambleton/hidden/AppActivity;");
    }
    // Each press logs both lines, in this order.
    std::vector<std::string> lines;
    for (const engine::LogEntry& e : game.log()) {
        if (e.text == "Open Web View......" || e.text == "Back Key Click") lines.push_back(e.text);
    }
    // Three presses at two lines each make 6. The fixed size also keeps `lines[i + 1]` in range in
    // the loop that walks the pairs.
    ASSERT_EQ(lines.size(), 6u);
    for (size_t i = 0; i < lines.size(); i += 2) {
        EXPECT_EQ(lines[i], "Open Web View......");
        EXPECT_EQ(lines[i + 1], "Back Key Click");
    }
}

TEST(Splash, SceneHoldsOnlyTheLayer) {
    GameHarness::Config config;
    // With no launch there is no running splash, and the scene can be built by hand. The director
    // then has to be given its view here, before scene() is called, as launch would otherwise have
    // set it.
    config.launch = false;
    GameHarness game(config);
    engine::Director::shared().setOpenGLView(&engine::GLView::shared());
    engine::Scene* scene = SplashActivity::scene();
    ASSERT_NE(scene, nullptr);
    // Guards the index on the next line, besides proving that the scene has no second child.
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<SplashActivity*>(scene->getChildren()[0]), nullptr);
}
