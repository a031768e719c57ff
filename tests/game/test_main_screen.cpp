// The main screen: set-up, the title flight and tune, the play button and the
// way to the level selection, the settings panel (timings, sound switch,
// share) and the back key.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

#include "FlowSupport.h"
#include "Globals.h"
#include "LumoButton.h"
#include "LumoButtonImage.h"
#include "LumoImage.h"
#include "MainScreenScene.h"
#include "SplashActivity.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/render/RendererInterface.h"
#include "engine/render/Texture.h"
#include "engine/render/image/Image.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/SceneRoot.h"
#include "engine/scene/Sprite.h"

using flowtest::effects;
using flowtest::javaMethods;
using test::GameHarness;

namespace {

// The window is 480 x 320 points and the design space 1024 x 768, so x shrinks by 0.46875 and y by
// about 0.41667. The two factors differ, so a picture scaled by both changes its proportions.
constexpr float kFullX = 480 / 1024.0f, kFullY = 320 / 768.0f;
// About 0.4427, used on both axes for pictures that keep their proportions. The play pictures get
// 0.65 x 0.4427, about 0.288.
constexpr float kMean = (kFullX + kFullY) / 2;

// Window points of design points.
engine::Point design(float x, float y) { return engine::Point(x * kFullX, y * kFullY); }

// The title lands with its centre at design (512, 500), so this point is 20 design points, about
// 8.3 window points, above the centre.
const engine::Point kTitle = design(512, 520);  // on the title once it has landed
const engine::Point kPlay = design(512, 200);
// In window points this is about (42.2, 279.2). All three panel buttons lie here while the panel
// is closed.
const engine::Point kSettings = design(90, 670);
// Where the slid-out buttons rest: 30-point wide items (80-pixel pictures at
// 0.8 x W/1024), 15 points apart.
const engine::Point kSound(kSettings.x + 45, kSettings.y);
// Two steps of 45 points from the settings button, each step being a 30-point button plus the
// 15-point gap: 42.2 + 90 gives x = 132.2.
const engine::Point kShare(kSettings.x + 90, kSettings.y);

// A failed open is recorded with EXPECT, because ASSERT can't be used in a function that returns a
// value. Callers therefore check the returned pointer themselves before using it.
MainScreenScene* openMain(GameHarness& game) {
    EXPECT_TRUE(game.open("MainScreenScene"));
    return game.layerAs<MainScreenScene>();
}

// Main screen with the title landed and the panel open and answering.
MainScreenScene* openPanel(GameHarness& game) {
    // The pointer isn't used in here, so a null one passes through the taps and waits unharmed and
    // is caught by the caller's ASSERT_NE.
    MainScreenScene* main = openMain(game);
    // The title's flight takes one second. The 1.05 s after the tap covers the further second in
    // which the sound and share buttons stay disabled.
    game.wait(1.0);
    game.tap(kSettings.x, kSettings.y);
    game.wait(1.05);
    return main;
}

// A node's centre in window points.
engine::Point centreOf(engine::Node* node) {
    // The middle of the content box is taken in the node's own space and then converted, so the
    // result doesn't depend on the anchor and includes the scales of the node and its parents.
    const engine::Size size = node->getContentSize();
    return node->convertToWorldSpace(engine::Point(size.width / 2, size.height / 2));
}

// The texture's key is compared with plain file names, and the pixel helpers below join it to the
// assets folder. A missing sprite or texture gives "", so the comparison fails instead of
// crashing.
std::string pictureOf(engine::Sprite* sprite) { return sprite && sprite->getTexture() ? sprite->getTexture()->key : ""; }

// Whole strings are compared, so "Startup Button.ogg" isn't counted as "Button.ogg". The play
// button tests rely on that.
int countOf(const std::vector<std::string>& list, const std::string& item) {
    return int(std::count(list.begin(), list.end(), item));
}

}  // namespace

TEST(MainScreen, SetUpLayoutAndJavaCallsInOrder) {
    GameHarness game;
    // Both records are emptied before the screen opens, so the lists checked below hold what the
    // set-up itself caused and nothing from the launch.
    game.clearJava();
    game.clearAudio();
    MainScreenScene* main = openMain(game);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(game.countLog("on mainscreen"), 1);
    EXPECT_EQ(javaMethods(game), (std::vector<std::string>{"mainScreenTrue", "showMore", "sendScreen"}));
    EXPECT_EQ(flowtest::screensSent(game), std::vector<std::string>{"Brambleton_MainScreenScene"});
    EXPECT_EQ(effects(game), std::vector<std::string>{"Brambleton.ogg"});

    struct Picture {
        LumoImage* image;
        const char* file;
        engine::Point at;
        float scaleX, scaleY;
    };
    // Listed from the back of the scene to the front, since the loop below compares the index here
    // with the index among the layer's children. The title is expected at its starting point,
    // design (840, 500), not where it lands.
    const Picture pictures[] = {
        {main->background(), "Mainscreen_bg.png", design(512, 384), kFullX, kFullY},
        {main->titleFrame(), "title-frame.png", design(512, 384), kFullX, kFullY},
        {main->title(), "title_english.png", design(840, 500), kFullX, kFullY},
        {main->playLower(), "play.png", kPlay, 0.65f * kMean, 0.65f * kMean},
        {dynamic_cast<LumoImage*>(main->playButton()), "play2.png", kPlay, 0.65f * kMean, 0.65f * kMean},
    };
    const auto& children = main->getChildren();
    // Five pictures and the settings menu. The size is asserted first because the loop and the
    // check of children[5] index the list directly.
    ASSERT_EQ(children.size(), 6u);
    for (size_t i = 0; i < 5; ++i) {
        const Picture& p = pictures[i];
        ASSERT_NE(p.image, nullptr) << p.file;
        EXPECT_EQ(children[i], p.image) << "drawing order, " << p.file;
        // With equal z orders the order of the children decides which picture is drawn on top, so
        // the index check above is a check of the drawing order.
        EXPECT_EQ(p.image->getZOrder(), 0);
        EXPECT_EQ(pictureOf(p.image), p.file);
        EXPECT_NEAR(p.image->getPositionX(), p.at.x, 1e-3) << p.file;
        EXPECT_NEAR(p.image->getPositionY(), p.at.y, 1e-3) << p.file;
        EXPECT_FLOAT_EQ(p.image->getScaleX(), p.scaleX) << p.file;
        EXPECT_FLOAT_EQ(p.image->getScaleY(), p.scaleY) << p.file;
    }
    EXPECT_EQ(children[5], main->settingsMenu()) << "the panel above every picture";

    LumoButton* menu = main->settingsMenu();
    // The menu is shifted up by 270 design points, 112.5 window points. Its items have positions
    // relative to it, which is why they are checked below through centreOf in window points.
    EXPECT_EQ(menu->getPosition(), engine::Point(0, 270 * kFullY));
    const auto& items = menu->getChildren();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0], main->soundItem());
    EXPECT_EQ(items[1], main->shareItem());
    EXPECT_EQ(items[2], main->settingsItem()) << "settings drawn last, over the other two";
    struct Item {
        LumoButtonImage* item;
        const char* file;
        int tag;
        bool enabled;
    };
    const Item expected[] = {
        {main->settingsItem(), "sertting1.png", 1000, true},
        {main->soundItem(), "sound on1.png", 1002, false},
        {main->shareItem(), "share1.png", 1003, false},
    };
    // With the panel closed the three items share one centre, the sound and share buttons hidden
    // behind the settings button. These two are visible but disabled, so a tap on the stack goes
    // to the settings button.
    for (const Item& e : expected) {
        EXPECT_EQ(e.item->getTag(), e.tag);
        EXPECT_EQ(pictureOf(e.item->getNormalImage()), e.file);
        EXPECT_EQ(pictureOf(e.item->getSelectedImage()), e.file);
        EXPECT_EQ(e.item->isEnabled(), e.enabled) << e.file;
        EXPECT_TRUE(e.item->isVisible());
        // Unlike the play pictures, the items are scaled per axis: 0.8 x 0.46875 = 0.375 in x,
        // which makes an 80-pixel picture 30 points wide, and about 0.41667 in y.
        EXPECT_FLOAT_EQ(e.item->getScaleX(), 0.8f * kFullX);
        EXPECT_FLOAT_EQ(e.item->getScaleY(), kFullY);
        const engine::Point at = centreOf(e.item);
        EXPECT_NEAR(at.x, kSettings.x, 1e-3) << e.file;
        EXPECT_NEAR(at.y, kSettings.y, 1e-3) << e.file;
    }
    EXPECT_FALSE(main->isPanelOpen());
    EXPECT_FALSE(main->isTitleSoundOn());
    EXPECT_FALSE(main->isStartSoundPlayed());
}

TEST(MainScreen, TheSplashLeadsToTheRealMainScreen) {
    GameHarness game;
    // A freshly launched harness stands on the splash screen, so no scene has to be opened first.
    auto* splash = game.layerAs<SplashActivity>();
    ASSERT_NE(splash, nullptr);
    // Emptied just before the tap, so the one playBackgroundMusic counted below comes from leaving
    // the splash.
    game.clearAudio();
    game.tap(splash->playButton()->getPositionX(), splash->playButton()->getPositionY());
    MainScreenScene* main = game.layerAs<MainScreenScene>();
    ASSERT_NE(main, nullptr) << game.sceneName();
    EXPECT_EQ(game.countLog("on mainscreen"), 1);
    EXPECT_EQ(effects(game), std::vector<std::string>{"Brambleton.ogg"});
    EXPECT_EQ(game.countAudio("playBackgroundMusic"), 1) << "the splash started the menu music";
    game.wait(1.0);
    game.tap(kPlay.x, kPlay.y);
    ASSERT_TRUE(flowtest::runUntilTransition(game, 1.0));
    flowtest::expectFadeTo(game, "LevelSelectionScene", 1.0f);
}

TEST(MainScreen, SoundPictureFollowsTheMusicSwitchAtSetUp) {
    // A new harness for each value, and the switch is set before the screen opens, because the
    // picture under test is the one chosen during set-up.
    for (int on : {1, 0}) {
        GameHarness game;
        music = on;
        MainScreenScene* main = openMain(game);
        ASSERT_NE(main, nullptr);
        const char* file = on ? "sound on1.png" : "sound off1.png";
        EXPECT_EQ(pictureOf(main->soundItem()->getNormalImage()), file);
        EXPECT_EQ(pictureOf(main->soundItem()->getSelectedImage()), file);
    }
}

TEST(MainScreen, TitleFliesInFromTheRightSpinningOneTurn) {
    GameHarness game;
    MainScreenScene* main = openMain(game);
    ASSERT_NE(main, nullptr);
    LumoImage* title = main->title();
    const float startX = title->getPositionX();
    // The start is design x 840, or 393.75 window points, against 384.4 for the limit used here.
    EXPECT_GT(startX, design(820, 0).x);
    game.wait(0.5);
    EXPECT_LT(title->getPositionX(), startX);
    EXPECT_GT(title->getPositionX(), design(512, 0).x);
    // Half way through one full turn the angle is near 180 degrees. The wide band from 90 to 270
    // leaves room for the exact frame while still ruling out a title that doesn't turn or turns
    // the other way.
    EXPECT_GT(title->getRotation(), 90);
    EXPECT_LT(title->getRotation(), 270);
    // Together 1.05 s, a little past the end of the one-second flight.
    game.wait(0.55);
    EXPECT_NEAR(title->getPositionX(), design(512, 0).x, 1e-3);
    EXPECT_NEAR(title->getPositionY(), design(0, 500).y, 1e-3);
    // The angle may be left at 360 instead of 0; the remainder accepts both as upright.
    EXPECT_NEAR(std::fmod(title->getRotation(), 360.0f), 0, 1e-3) << "upright: " << title->getRotation();
    EXPECT_EQ(title->numberOfRunningActions(), 0u);
}

TEST(MainScreen, TitleTunePlaysAtMostOncePerTwoSeconds) {
    GameHarness game;
    MainScreenScene* main = openMain(game);
    ASSERT_NE(main, nullptr);
    // The flight has to end first, since kTitle is a point on the landed title. The tune played by
    // the set-up is cleared away and doesn't silence the first tap.
    game.wait(1.0);
    game.clearAudio();
    // (seconds after the first tap, tune expected)
    const std::pair<double, bool> taps[] = {{0, true}, {1.0, false}, {1.9, false}, {2.1, true}, {3.0, false}};
    double now = 0;
    // The two seconds run from the last tune, not from the last tap: the tap at 2.1 s plays
    // although a silent one came 0.2 s before it. The tap at 3.0 s is silent, as only 0.9 s have
    // passed since the tune at 2.1 s.
    for (const auto& [at, plays] : taps) {
        game.wait(at - now);
        now = at;
        game.clearAudio();
        game.tap(kTitle.x, kTitle.y);
        // A tap itself runs two frames, one down and one up. Adding them keeps the next wait
        // measured from the first tap, so the times in the table don't drift.
        now += 2 * GameHarness::kFrame;
        EXPECT_EQ(countOf(effects(game), "Brambleton.ogg"), plays ? 1 : 0) << "tap at " << at << " s";
    }
    EXPECT_TRUE(main->isTitleSoundOn());
    EXPECT_TRUE(game.sceneIs("MainScreenScene"));
}

// Squeezed for a banner, the title and play button answer where they are
// drawn (their boxes are in the layer's space, not the window's).
TEST(MainScreen, SqueezedSceneHitsThePicturesAsDrawn) {
    GameHarness game;
    MainScreenScene* main = openMain(game);
    ASSERT_NE(main, nullptr);
    game.javaScaleMyView("80");
    game.wait(1.0);
    // Confirms that the scene really is squeezed; without it the taps below would pass even if the
    // touch weren't converted.
    ASSERT_LT(game.scene()->getScaleY(), 0.95f);
    // Where the play button is now drawn, in window points. This lies above the button's box in
    // layer space, so the tap is a hit only if the touch is converted into that space before the
    // box is tested.
    const engine::Point play = main->convertToWorldSpace(kPlay);
    ASSERT_GT(play.y, main->playButton()->boundingBox().maxY()) << "drawn clear of its unsqueezed box";
    game.clearAudio();
    game.tap(play.x, play.y);
    EXPECT_EQ(effects(game), std::vector<std::string>{"Startup Button.ogg"});
    const engine::Point title = main->convertToWorldSpace(kTitle);
    game.tap(title.x, title.y);
    EXPECT_EQ(countOf(effects(game), "Brambleton.ogg"), 1);
}

TEST(MainScreen, PlayShakesThenOpensTheLevelSelectionHalfASecondLater) {
    GameHarness game;
    MainScreenScene* main = openMain(game);
    ASSERT_NE(main, nullptr);
    game.wait(1.0);
    game.clearAudio();
    game.clearJava();
    // Touch down and up are sent apart here to show that the startup sound already plays on the
    // press, before the finger is lifted.
    game.touchDown(0, kPlay.x, kPlay.y);
    EXPECT_EQ(effects(game), std::vector<std::string>{"Startup Button.ogg"});
    game.touchUp(0, kPlay.x, kPlay.y);
    game.frames(2);
    EXPECT_NE(main->playButton()->getPosition(), kPlay) << "shaking";
    EXPECT_EQ(main->playLower()->getPosition(), kPlay) << "only the upper picture shakes";

    // The five frames taken off allow for the touch and the two frames already run, so this wait
    // stops just short of the half second. The next two frames cross it, and "Button.ogg" marks
    // the moment of the start.
    game.wait(0.5 - 5 * GameHarness::kFrame);
    EXPECT_TRUE(game.sceneIs("MainScreenScene"));
    EXPECT_EQ(countOf(effects(game), "Button.ogg"), 0);
    game.frames(2);
    EXPECT_EQ(effects(game), (std::vector<std::string>{"Startup Button.ogg", "Button.ogg"}));
    game.frame();  // the fade takes over
    flowtest::expectFadeTo(game, "LevelSelectionScene", 1.0f);
}

// A second tap within the half second shakes again without the startup sound
// and must not set the selection up (or fade to it) a second time.
TEST(MainScreen, ASecondQuickPlayTapShowsTheLevelSelectionOnce) {
    // One gap soon after the first tap and one just before its start falls due. In both cases the
    // start belonging to the second tap would come while the one-second fade of the first is still
    // running.
    for (double gap : {0.1, 0.45}) {
        GameHarness game;
        MainScreenScene* main = openMain(game);
        ASSERT_NE(main, nullptr);
        game.wait(1.0);
        game.clearAudio();
        game.clearJava();
        game.tap(kPlay.x, kPlay.y);
        game.wait(gap);
        game.tap(kPlay.x, kPlay.y);
        EXPECT_GT(main->playButton()->numberOfRunningActions(), 1u) << "shaking again";
        // Long enough for both delayed starts and the fade, so a second selection would have shown
        // itself in the counts below.
        game.wait(3.0);
        EXPECT_TRUE(game.sceneIs("LevelSelectionScene")) << game.sceneName();
        const std::vector<std::string> played = effects(game);
        EXPECT_EQ(countOf(played, "Startup Button.ogg"), 1) << gap;
        EXPECT_EQ(countOf(played, "Button.ogg"), 1) << gap;
        EXPECT_EQ(flowtest::screensSent(game), std::vector<std::string>{"Brambleton_LevelSelectionScene"}) << gap;
        EXPECT_EQ(game.countJava("showInterstitialAd"), 2) << gap;
        // The selection has replaced the main screen; nothing is left stacked beneath it.
        EXPECT_EQ(engine::Director::shared().stackDepth(), 1u);
    }
}

// The late start itself, while the first fade runs (however the engine
// schedules the outgoing screen): absorbed, no second sound or selection.
TEST(MainScreen, AStartDuringTheFadeIsAbsorbed) {
    GameHarness game;
    MainScreenScene* main = openMain(game);
    ASSERT_NE(main, nullptr);
    // The fade ends with the main screen being dropped. Holding a reference keeps the layer valid
    // for the calls made on it meanwhile, and it is given back at the end of the test.
    main->retain();
    game.clearAudio();
    game.clearJava();
    // Called directly, without a tap, so neither the startup sound nor the half-second delay is
    // involved and "Button.ogg" is the single effect expected.
    main->startImage();
    game.frames(3);
    ASSERT_TRUE(game.sceneIs("Transition"));
    // The flag is already set while the transition runs, which is the state the second call has to
    // meet.
    EXPECT_TRUE(main->isLeaving());
    main->startImage();
    game.wait(2.5);
    EXPECT_TRUE(game.sceneIs("LevelSelectionScene")) << game.sceneName();
    EXPECT_EQ(effects(game), (std::vector<std::string>{"Button.ogg"}));
    EXPECT_EQ(flowtest::screensSent(game), std::vector<std::string>{"Brambleton_LevelSelectionScene"});
    EXPECT_EQ(game.countJava("showInterstitialAd"), 2);
    main->release();
}

TEST(MainScreen, PanelButtonsAnswerOnlyOnceTheyHaveArrived) {
    GameHarness game;
    MainScreenScene* main = openMain(game);
    ASSERT_NE(main, nullptr);
    game.wait(1.0);
    game.clearAudio();
    game.tap(kSettings.x, kSettings.y);
    EXPECT_TRUE(main->isPanelOpen());
    EXPECT_EQ(effects(game), std::vector<std::string>{"other button.mp3"});
    EXPECT_FALSE(main->soundItem()->isEnabled());
    EXPECT_FALSE(main->shareItem()->isEnabled());

    // Half way: a tap near the sound button does nothing.
    game.wait(0.5);
    game.clearAudio();
    game.tap(kSound.x, kSound.y);
    EXPECT_EQ(music, 1);
    EXPECT_TRUE(effects(game).empty());
    // With the two frames of each of the two taps, this comes to two frames less than a second
    // since the panel was opened. The 0.1 s that follow carry it past the moment the buttons are
    // enabled.
    game.wait(0.5 - 6 * GameHarness::kFrame);
    EXPECT_FALSE(main->soundItem()->isEnabled()) << "still travelling";
    game.wait(0.1);
    EXPECT_TRUE(main->soundItem()->isEnabled());
    EXPECT_TRUE(main->shareItem()->isEnabled());
    // At rest in a row right of the settings button, 15 points apart.
    for (auto [item, at] : {std::pair{main->soundItem(), kSound}, std::pair{main->shareItem(), kShare}}) {
        const engine::Point centre = centreOf(item);
        EXPECT_NEAR(centre.x, at.x, 1e-3);
        EXPECT_NEAR(centre.y, at.y, 1e-3);
    }
    // The same point that did nothing half way now switches the music off, so the earlier silence
    // came from the timing and not from a wrong position.
    game.tap(kSound.x, kSound.y);
    EXPECT_EQ(music, 0);
}

// The part of a sprite's picture under a window rectangle that is not
// see-through (alpha above 16), in pixels; -1 when the picture cannot be read.
int opaquePixelsUnder(engine::Sprite* sprite, const engine::Rect& window) {
    engine::Image im;
    // The -1 matters to the caller, which expects 0: a picture that can't be read fails the test
    // instead of passing as a clear one.
    if (!engine::readImageFile(std::string(TEST_ASSETS_DIR) + "/" + pictureOf(sprite), im)) return -1;
    int count = 0;
    for (int row = 0; row < im.height; ++row)
        for (int col = 0; col < im.width; ++col) {
            // Pixel centre in the sprite's content space (y up), then in the window.
            const engine::Point at =
                sprite->convertToWorldSpace(engine::Point(float(col) + 0.5f, float(im.height - row) - 0.5f));
            // Image rows run from the top and the sprite's y from the bottom, so in an
            // 80-pixel-high picture row 0 has its centre at y = 79.5. The + 3 picks the alpha byte
            // of the four bytes of a pixel.
            if (window.containsPoint(at) && im.rgba[(size_t(row) * size_t(im.width) + size_t(col)) * 4 + 3] > 16)
                ++count;
        }
    return count;
}

// The window box of what a sprite's picture shows (alpha above 16).
engine::Rect shownBox(engine::Sprite* picture) {
    engine::Image im;
    EXPECT_TRUE(engine::readImageFile(std::string(TEST_ASSETS_DIR) + "/" + pictureOf(picture), im));
    // The limits start inside out, so the first visible pixel sets all four. A picture with no
    // visible pixel leaves a hugely negative width, which the caller's check for more than 20
    // points catches.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (int row = 0; row < im.height; ++row)
        for (int col = 0; col < im.width; ++col) {
            if (im.rgba[(size_t(row) * size_t(im.width) + size_t(col)) * 4 + 3] <= 16) continue;
            // Two opposite corners of the pixel are enough because the buttons aren't rotated;
            // using corners and not the centre makes the box include the full width of its
            // outermost pixels.
            for (const engine::Point corner : {engine::Point(float(col), float(im.height - row)),
                                               engine::Point(float(col + 1), float(im.height - row - 1))}) {
                const engine::Point at = picture->convertToWorldSpace(corner);
                x0 = std::min(x0, at.x), x1 = std::max(x1, at.x), y0 = std::min(y0, at.y), y1 = std::max(y1, at.y);
            }
        }
    return engine::Rect(x0, y0, x1 - x0, y1 - y0);
}

TEST(MainScreen, OpenedPanelStandsClearOfTheTitleFrame) {
    // Slid out, the sound and share buttons sit in the title frame's columns;
    // what they show must keep 2 points of air above the frame's top edge,
    // with the sound button in either picture.
    GameHarness game;
    MainScreenScene* main = openPanel(game);
    ASSERT_NE(main, nullptr);
    game.wait(0.2);
    ASSERT_TRUE(main->soundItem()->isEnabled()) << "at rest";
    // Each pass ends with a tap on the sound button, so the first pass sees the "on" picture, the
    // second the "off" one, and the second tap restores the starting state.
    for (int music_on : {1, 0}) {
        SCOPED_TRACE(music_on ? "sound on" : "sound off");
        ASSERT_EQ(music, music_on);
        struct Case {
            const char* what;
            LumoButtonImage* item;
        } cases[] = {{"settings", main->settingsItem()}, {"sound", main->soundItem()}, {"share", main->shareItem()}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            engine::Sprite* picture = c.item->getNormalImage();
            ASSERT_NE(picture, nullptr);
            engine::Rect box = shownBox(picture);
            ASSERT_GT(box.size.width, 20) << "the button shows";
            // The box grows by the 2 points of air on every side: the origin moves by 2 and the
            // size gains 4. Any visible pixel of the frame whose centre falls inside then counts
            // as a collision.
            box.origin = box.origin - engine::Point(2, 2);
            box.size = engine::Size(box.size.width + 4, box.size.height + 4);
            EXPECT_EQ(opaquePixelsUnder(main->titleFrame(), box), 0)
                << "the title frame reaches into the button at (" << box.origin.x << ", " << box.origin.y << ")";
        }
        game.tap(kSound.x, kSound.y);
        game.frames(2);
    }
    EXPECT_EQ(pictureOf(main->soundItem()->getNormalImage()), "sound on1.png") << "back on after two taps";
}

TEST(MainScreen, ClosingSlidesTheButtonsBackAndCancelsThePendingEnable) {
    GameHarness game;
    MainScreenScene* main = openMain(game);
    ASSERT_NE(main, nullptr);
    game.wait(1.0);
    game.tap(kSettings.x, kSettings.y);
    game.wait(0.5);
    game.clearAudio();
    game.tap(kSettings.x, kSettings.y);  // closed before the buttons arrived
    EXPECT_FALSE(main->isPanelOpen());
    // The click of the opening is stopped before the new one plays.
    const auto& calls = game.audioCalls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0].call, "stopEffect");
    EXPECT_EQ(calls[1].call, "playEffect");
    // Checked about half a second after closing, when the button must still be on its way: the
    // slide back takes time and isn't a jump.
    game.wait(0.5);
    const engine::Point half = centreOf(main->soundItem());
    EXPECT_GT(half.x, kSettings.x + 1);
    // By now about 1.6 s have passed since the opening, well beyond its one-second enable. Had
    // that survived the closing, the buttons would be enabled here although they lie behind the
    // settings button.
    game.wait(0.6);
    for (LumoButtonImage* item : {main->soundItem(), main->shareItem()}) {
        EXPECT_FALSE(item->isEnabled()) << "the 1 s re-enable of the opening was cancelled";
        const engine::Point at = centreOf(item);
        EXPECT_NEAR(at.x, kSettings.x, 1e-3);
        EXPECT_NEAR(at.y, kSettings.y, 1e-3);
    }
    // Open again: the full second counts anew.
    game.tap(kSettings.x, kSettings.y);
    // The two waits frame the second from both sides, 0.9 s and 1.05 s after the new tap. An
    // enable left over from the first opening would show at the first check.
    game.wait(0.9);
    EXPECT_FALSE(main->soundItem()->isEnabled());
    game.wait(0.15);
    EXPECT_TRUE(main->soundItem()->isEnabled());
}

TEST(MainScreen, SoundButtonSwitchesMusicVolumesAndBothPictures) {
    GameHarness game;
    MainScreenScene* main = openPanel(game);
    ASSERT_NE(main, nullptr);
    struct Step {
        int musicAfter;
        double volume;
        const char* picture;
    };
    // An odd number of taps, starting from "on", leaves the switch off. That differs from the
    // starting state, so the reopened screen at the end proves that the setting was carried over.
    const Step steps[] = {{0, 0, "sound off1.png"}, {1, 10, "sound on1.png"}, {0, 0, "sound off1.png"}};
    // The id of the click played by the step before. Each new tap must stop exactly that one. It
    // is 0 in the first step, where the click to stop came from opening the panel and its id
    // wasn't noted.
    unsigned lastClick = 0;
    for (const Step& s : steps) {
        game.clearAudio();
        game.tap(kSound.x, kSound.y);
        EXPECT_EQ(music, s.musicAfter);
        std::vector<std::string> order;
        for (const engine::AudioCall& c : game.audioCalls()) {
            order.push_back(c.call);
            if (c.call == "setBackgroundMusicVolume" || c.call == "setEffectsVolume") {
                ASSERT_EQ(c.args.size(), 1u);
                EXPECT_EQ(c.args[0].number, s.volume) << c.call;
            }
            if (c.call == "stopEffect" && lastClick != 0) { EXPECT_EQ(c.args[0].number, double(lastClick)); }
            if (c.call == "playEffect") lastClick = c.id;
        }
        // The click is started before the volumes change, and the full order is compared, so an
        // extra audio call fails the test as well.
        EXPECT_EQ(order, (std::vector<std::string>{"stopEffect", "playEffect", "setBackgroundMusicVolume",
                                                   "setEffectsVolume"}));
        EXPECT_EQ(effects(game), std::vector<std::string>{"other button.mp3"});
        EXPECT_EQ(pictureOf(main->soundItem()->getNormalImage()), s.picture);
        EXPECT_EQ(pictureOf(main->soundItem()->getSelectedImage()), s.picture);
    }
    // A new main screen shows the switch as it was left.
    ASSERT_NE(openMain(game), nullptr);
    EXPECT_EQ(pictureOf(game.layerAs<MainScreenScene>()->soundItem()->getNormalImage()), "sound off1.png");
}

TEST(MainScreen, ShareWritesThePictureThenCallsJavaAndLocksTheScreenForTwoSeconds) {
    GameHarness game;
    MainScreenScene* main = openPanel(game);
    ASSERT_NE(main, nullptr);
    const std::string path = game.writableDir() + "/Image_Save.png";
    // A picture left by an earlier run would satisfy the checks below; with it removed, the file
    // must come from this tap.
    std::remove(path.c_str());
    game.clearJava();
    game.clearAudio();
    game.clearLog();
    game.tap(kShare.x, kShare.y);

    // A real PNG of the surface size with an alpha channel (colour type 6).
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file.good()) << path;
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The signature takes 8 bytes and the IHDR chunk 25, so 33 bytes hold every field read below
    // and anything longer also has data after the header.
    ASSERT_GT(bytes.size(), 33u);
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    EXPECT_TRUE(std::equal(signature, signature + 8, bytes.begin()));
    EXPECT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 16), "IHDR");
    // PNG stores its numbers with the highest byte first. The width bytes 00 00 05 00 give 5 x 256
    // = 1280. Width starts at byte 16 and height at byte 20, right after the chunk's name.
    auto be32 = [&](size_t at) {
        return (unsigned(bytes[at]) << 24) | (unsigned(bytes[at + 1]) << 16) | (unsigned(bytes[at + 2]) << 8) |
               bytes[at + 3];
    };
    EXPECT_EQ(be32(16), 1280u);
    EXPECT_EQ(be32(20), 800u);
    EXPECT_EQ(bytes[24], 8) << "8 bits per channel";
    EXPECT_EQ(bytes[25], 6) << "RGBA";

    // The file first, then the Java share of it.
    int captured = -1, shared = -1, i = 0;
    // Keeps the last capture message but the first mention of the Java call. If the first share
    // comes after the last capture, the file was complete before Java was asked for it.
    for (const engine::LogEntry& e : game.log()) {
        if (e.text == "Image Captured Successfully") captured = i;
        if (e.text.find("SaveImageAndroidJNI") != std::string::npos && shared < 0) shared = i;
        ++i;
    }
    EXPECT_GE(captured, 0);
    EXPECT_GT(shared, captured);
    const std::vector<std::string> java = javaMethods(game);
    // The more-games button is hidden before the share; "showMore" isn't in the list yet because
    // it follows later.
    ASSERT_EQ(java.size(), 2u);
    EXPECT_EQ(java[0], "hideMore");
    EXPECT_EQ(java[1], "SaveImageAndroidJNI");
    EXPECT_EQ(test::argText(game.javaCalls()[1].args.at(0)), "Image_Save.png");
    EXPECT_EQ(effects(game), std::vector<std::string>{"other button.mp3"});

    // Everything is back on screen at once.
    EXPECT_FLOAT_EQ(main->playButton()->getScaleX(), 0.65f * kMean);
    EXPECT_FLOAT_EQ(main->playLower()->getScaleY(), 0.65f * kMean);
    for (LumoButtonImage* item : {main->settingsItem(), main->soundItem(), main->shareItem()})
        EXPECT_TRUE(item->isVisible());

    // For two seconds the title, the play picture and the panel ignore taps;
    // the more-games button is back after half a second.
    game.wait(0.4);
    EXPECT_EQ(game.countJava("showMore"), 0);
    game.wait(0.15);
    EXPECT_EQ(game.countJava("showMore"), 1);
    // The waits add up to 1.75 s. Three taps of two frames each add about a tenth, so the last of
    // them still falls inside the two-second lock.
    game.wait(1.2);
    game.clearAudio();
    game.tap(kTitle.x, kTitle.y);
    game.tap(kPlay.x, kPlay.y);
    game.tap(kSound.x, kSound.y);
    EXPECT_TRUE(effects(game).empty());
    EXPECT_EQ(music, 1);
    EXPECT_EQ(main->playButton()->numberOfRunningActions(), 0u);
    // Carries the time past two seconds. The sound button and the title then answer at the points
    // that were ignored a moment ago, so the lock has ended for both.
    game.wait(0.3);
    game.tap(kSound.x, kSound.y);
    EXPECT_EQ(music, 0);
    game.tap(kTitle.x, kTitle.y);
    EXPECT_EQ(countOf(effects(game), "Brambleton.ogg"), 1);
}

// With a real software renderer: the saved picture is the screen without the
// play and settings buttons, while every frame shown keeps them.
TEST(MainScreen, SharedPictureLeavesOutTheButtonsTheScreenKeeps) {
    // Declared before the harness, so it is destroyed after it and the renderer pointer handed to
    // the engine stays valid for as long as the game exists.
    std::unique_ptr<engine::SdlRenderer> sdl = engine::SdlRenderer::createOffscreen(480, 320);
    ASSERT_NE(sdl, nullptr);
    GameHarness::Config config;
    // The launch is held back until the SDL renderer is set, so the game starts up with it.
    config.launch = false;
    // A surface the size of the window makes one pixel equal one window point, which lets the
    // comparison below use window coordinates as pixel indices.
    config.surfaceWidth = 480;
    config.surfaceHeight = 320;
    GameHarness game(config);
    engine::setRenderer(sdl.get());
    game.launch();
    engine::Director::shared().setDrawingEnabled(true);
    MainScreenScene* main = openPanel(game);
    ASSERT_NE(main, nullptr);
    engine::Scene* scene = game.scene();

    const engine::Image withButtons = engine::captureNode(scene);
    game.tap(kShare.x, kShare.y);
    const engine::Image shown = sdl->readSurface();  // the frame drawn after the share
    engine::Image saved;
    ASSERT_TRUE(engine::readImageFile(game.writableDir() + "/Image_Save.png", saved));
    ASSERT_EQ(saved.width, 480);
    ASSERT_EQ(saved.height, 320);

    // The reference picture is made by hiding the same nodes by hand. They are shown again
    // afterwards so the scene is left as it was.
    main->playButton()->setVisible(false);
    main->playLower()->setVisible(false);
    main->settingsMenu()->setVisible(false);
    const engine::Image withoutButtons = engine::captureNode(scene);
    main->playButton()->setVisible(true);
    main->playLower()->setVisible(true);
    main->settingsMenu()->setVisible(true);

    // Mean channel difference over a window rectangle (x0, y0 .. x1, y1 in
    // window points, origin bottom left).
    auto diff = [](const engine::Image& a, const engine::Image& b, int x0, int y0, int x1, int y1) {
        double sum = 0;
        int n = 0;
        // Rows count from the top, so the y range is turned over: the play box from y 68 to 98
        // becomes rows 222 to 251.
        for (int y = 320 - y1; y < 320 - y0; ++y)
            for (int x = x0; x < x1; ++x)
                for (int c = 0; c < 3; ++c, ++n) {
                    // Only the three colour bytes are compared; alpha has its own check at the
                    // end. The row length of 480 is fixed, which is why the saved size is asserted
                    // first.
                    const size_t at = (size_t(y) * 480 + size_t(x)) * 4 + size_t(c);
                    sum += std::abs(int(a.rgba[at]) - int(b.rgba[at]));
                }
        return sum / n;
    };
    const int playBox[4] = {int(kPlay.x) - 40, int(kPlay.y) - 15, int(kPlay.x) + 40, int(kPlay.y) + 15};
    const int panelBox[4] = {int(kSettings.x) - 15, int(kSettings.y) - 15, int(kShare.x) + 15, int(kSettings.y) + 15};
    for (const int* box : {playBox, panelBox}) {
        // Guards the two checks after it: if the buttons hardly changed these rectangles, a
        // picture with them and one without would both pass.
        EXPECT_GT(diff(withButtons, withoutButtons, box[0], box[1], box[2], box[3]), 10) << "buttons make a difference";
        EXPECT_LT(diff(saved, withoutButtons, box[0], box[1], box[2], box[3]), 1) << "saved without the buttons";
        EXPECT_LT(diff(shown, withButtons, box[0], box[1], box[2], box[3]), 1) << "the screen keeps them";
    }
    EXPECT_LT(diff(saved, withoutButtons, 0, 0, 480, 320), 0.5) << "the rest of the screen as shown";
    // Not see-through anywhere (software blending may round 255 down a little).
    size_t opaque = 0;
    // Starts at 3 and steps by 4, so it visits the alpha bytes alone; the count must equal the
    // number of pixels.
    for (size_t i = 3; i < saved.rgba.size(); i += 4) opaque += saved.rgba[i] >= 250;
    EXPECT_EQ(opaque, saved.rgba.size() / 4) << "the background covers the window";
}

TEST(MainScreen, DumpShowsThePanelAndTheTouchLock) {
    GameHarness game;
    ASSERT_NE(openMain(game), nullptr);
    // Searches for the text as it stands, so fields tested in one string must also be neighbours
    // in the dump, in that order.
    auto has = [](const std::string& field) { return flowtest::dumpFields().find(field) != std::string::npos; };
    EXPECT_TRUE(has("\"panel_open\":false,\"panel_enabled\":false,\"main_touch\":true"))
        << flowtest::dumpFields();
    game.wait(1.0);
    game.tap(kSettings.x, kSettings.y);
    // The two fields differ for the first second: the panel counts as open from the tap, but as
    // enabled only when its buttons have arrived.
    EXPECT_TRUE(has("\"panel_open\":true,\"panel_enabled\":false"));
    game.wait(1.05);
    EXPECT_TRUE(has("\"panel_enabled\":true"));
    game.tap(kShare.x, kShare.y);
    // Sharing turns off the panel and the main touches together; this is the two-second lock as
    // seen from outside.
    EXPECT_TRUE(has("\"panel_enabled\":false,\"main_touch\":false"));
    game.open("LevelSelectionScene");
    EXPECT_FALSE(has("panel_open"));
}

TEST(MainScreen, BackKeyAsksForTheActivityAndStays) {
    GameHarness game;
    ASSERT_NE(openMain(game), nullptr);
    game.clearJava();
    game.clearLog();
    game.back();
    EXPECT_TRUE(game.sceneIs("MainScreenScene"));
    EXPECT_EQ(game.countLog("Open Web View......"), 1);
    // Exactly one Java call is recorded, the request for the activity instance. Its signature
    // takes no arguments and returns an object of the activity's own class.
    ASSERT_EQ(game.javaCalls().size(), 1u);
    const engine::jni::CallRecord& call = game.javaCalls()[0];
    EXPECT_EQ(call.className, "org/brambleton/hidden/AppActivity");
    EXPECT_EQ(call.method, "getInstance");
    EXPECT_EQ(call.signature, "()Lorg/brambleton/hidden/AppActivity;");
}
