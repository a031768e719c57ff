// The Java bridge without a Java VM: every operation asks for the right
// method and is skipped; the AndroidJNI callbacks do what they must, on the
// engine thread, whatever thread delivers them.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <thread>

#include "GameEntry.h"
#include "Globals.h"
#include "demoClass.h"
#include "tests/support/GameHarness.h"
#include "engine/base/Settings.h"

using test::GameHarness;

namespace {

// One request to Java as the recorder should hold it. Whether the method is static and whether it
// was found are not part of it, since those answers are the same for each row and are checked in
// the loop.
struct Expected {
    std::string className, method, signature;
    std::vector<std::string> args;
};

// Gives the arguments as text in call order, so that an operation without arguments compares equal
// to an empty list.
std::vector<std::string> argTexts(const engine::jni::CallRecord& r) {
    std::vector<std::string> out;
    for (const auto& a : r.args) out.push_back(test::argText(a));
    return out;
}

const char* kActivity = "org/brambleton/hidden/AppActivity";
// JNI signature of a method that takes nothing and returns an AppActivity object. The operations
// that share it differ only in the method name, so the name is what tells showMore from hideMore.
const char* kActivityResult = "()Lorg/brambleton/hidden/AppActivity;";

}  // namespace

// Each row lists all the requests its call may make. An empty list is a real expectation:
// isAdcolonyAdAvailable must answer without asking Java at all. The bool operations have one row
// for each value, because the value picks the method name and is not passed as an argument.
TEST(Bridge, EachOperationAsksForItsJavaMethodAndIsSkippedWithoutJava) {
    struct Case {
        const char* name;
        std::function<void()> call;
        std::vector<Expected> expected;
    } cases[] = {
        {"ShowMoreButton", [] { demoClass::LumoPromotion_ShowMoreButton(); }, {{kActivity, "showMore", kActivityResult, {}}}},
        {"HideMoreButton", [] { demoClass::LumoPromotion_HideMoreButton(); }, {{kActivity, "hideMore", kActivityResult, {}}}},
        {"HomeScreenPopup(true)", [] { demoClass::LumoPromotion_ShowHomeScreenPopup(true); },
         {{kActivity, "mainScreenTrue", kActivityResult, {}}}},
        {"HomeScreenPopup(false)", [] { demoClass::LumoPromotion_ShowHomeScreenPopup(false); },
         {{kActivity, "mainScreenFalse", kActivityResult, {}}}},
        {"ShowFullScreenAd", [] { demoClass::ShowFullScreenAd(); },
         {{"org/lumo/engine/EngineActivity", "showInterstitialAd", "()V", {}}}},
        {"Open_Share_Sheet", [] { demoClass::Open_Share_Sheet(); },
         {{"org/brambleton/hidden/AndroidJNI", "SaveImageAndroidJNI", "(Ljava/lang/String;)V", {"Image_Save.png"}}}},
        // Without Java the first pass ("getAd") fails, so there is no second.
        {"Show_Banner", [] { demoClass::Show_Banner(); }, {{kActivity, "getAd", kActivityResult, {}}}},
        {"Hide_Banner", [] { demoClass::Hide_Banner(); }, {{kActivity, "getAd", kActivityResult, {}}}},
        {"setMultiTouchOn(true)", [] { demoClass::setMultiTouchOn(true); },
         {{"org/lumo/engine/EngineSurfaceView", "multitouchon", "()V", {}}}},
        {"setMultiTouchOn(false)", [] { demoClass::setMultiTouchOn(false); },
         {{"org/lumo/engine/EngineSurfaceView", "multitouchoff", "()V", {}}}},
        {"My_LanguageCodeIs(-12)", [] { demoClass::My_LanguageCodeIs(-12); },
         {{kActivity, "call_multilang", "(Ljava/lang/String;)V", {"-12"}}}},
        {"My_LanguageCodeIs(3)", [] { demoClass::My_LanguageCodeIs(3); },
         {{kActivity, "call_multilang", "(Ljava/lang/String;)V", {"3"}}}},
        {"ShowAdColonyAd", [] { demoClass::ShowAdColonyAd(); },
         {{"org/brambleton/hidden/AdActivity", "showAdColonyVideoAd", "()V", {}}}},
        {"isAdcolonyAdAvailable", [] { (void)demoClass::isAdcolonyAdAvailable(); }, {}},
    };
    GameHarness game;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game.clearJava();
        c.call();
        const auto& records = game.javaCalls();
        // The sizes must agree before the loop, because both lists are read with the same index.
        ASSERT_EQ(records.size(), c.expected.size());
        for (size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].className, c.expected[i].className);
            EXPECT_EQ(records[i].method, c.expected[i].method);
            EXPECT_EQ(records[i].signature, c.expected[i].signature);
            EXPECT_EQ(argTexts(records[i]), c.expected[i].args);
            EXPECT_TRUE(records[i].isStatic);
            // A request is recorded even when no Java method answers it, and found being false
            // shows that the call was then skipped.
            EXPECT_FALSE(records[i].found);
        }
        EXPECT_TRUE(game.sceneIs("SplashActivity")) << "a skipped call changes nothing";
    }
}

// Before the launch the request must not even be recorded; after it, each call makes one. The
// records are not cleared in between, so the final 2 also shows that the launch asks for no ad and
// that a second call is not suppressed.
TEST(Bridge, FullScreenAdNeedsTheApplicationObject) {
    GameHarness::Config config;
    config.launch = false;
    GameHarness game(config);
    demoClass::ShowFullScreenAd();
    EXPECT_EQ(game.countJava("showInterstitialAd"), 0);
    game.launch();
    demoClass::ShowFullScreenAd();
    demoClass::ShowFullScreenAd();
    EXPECT_EQ(game.countJava("showInterstitialAd"), 2);
}

// Follows the stored flag through both callbacks: absent reads as false, the available callback
// stores true, and the video-shown callback stores false again. Each callback also adds one
// message box, and the boxes pile up, so the second one is found at index 1.
TEST(Bridge, AdColonyCallbacksShowMessageAndStoreAvailability) {
    GameHarness game;
    EXPECT_FALSE(demoClass::isAdcolonyAdAvailable());

    game.javaIsAdColonyAdAvailable();
    EXPECT_TRUE(demoClass::isAdcolonyAdAvailable());
    ASSERT_EQ(game.messageBoxes().size(), 1u);
    EXPECT_EQ(game.messageBoxes()[0].message, "AdColony ad Available");
    EXPECT_EQ(game.messageBoxes()[0].title, "AdColony ad Available");
    {
        // Flushed: a fresh read of the file sees it.
        engine::Settings probe;
        probe.open(game.writableDir());
        EXPECT_TRUE(probe.getBool("isAdColonyAdAvailable"));
    }

    game.javaAdColonyVideoShown();
    EXPECT_FALSE(demoClass::isAdcolonyAdAvailable());
    ASSERT_EQ(game.messageBoxes().size(), 2u);
    EXPECT_EQ(game.messageBoxes()[1].message, "AdColony Video Compelte");
    EXPECT_EQ(game.messageBoxes()[1].title, "AdColony Video Compelte");
    // A new Settings object is opened for this second look, so the value comes from the file as it
    // stands after the video callback and not from what the first probe had read.
    engine::Settings probe;
    probe.open(game.writableDir());
    // The key has to be present with the value false; removing it would not do. The default of
    // true in the next check makes the same point, since a missing key would then read as true.
    EXPECT_EQ(probe.values().count("isAdColonyAdAvailable"), 1u);
    EXPECT_FALSE(probe.getBool("isAdColonyAdAvailable", true));
}

TEST(Bridge, SaveShareCallbackOnlyLogs) {
    GameHarness game;
    // Taken before the callback, so that a setting added by it would show up as a larger count.
    const auto settingsBefore = game.settings().values().size();
    game.clearJava();
    game.javaSaveShareCallback();
    EXPECT_EQ(game.countLog("Sharing Done"), 1);
    EXPECT_EQ(game.settings().values().size(), settingsBefore);
    EXPECT_TRUE(game.javaCalls().empty());
    EXPECT_TRUE(game.messageBoxes().empty());
}

// The rules the rows pin down: leading white space is skipped, one sign is allowed, and digits are
// read up to the first other character, so "12abc" gives 12 and "3.9" gives 3. With no digit at
// that place the result is 0, as for "+-5" or a null text. Values outside the int range stop at
// its ends: "2147483648" gives INT_MAX.
TEST(Bridge, ScaleTextIsReadLikeADecimalInteger) {
    struct Case {
        const char* text;
        int expected;
    } cases[] = {
        {"85", 85},
        {"  \t\n90", 90},
        {"+12", 12},
        {"-7", -7},
        {"12abc", 12},
        {"3.9", 3},
        {"abc", 0},
        {"", 0},
        {nullptr, 0},
        {"-", 0},
        {"+-5", 0},
        {"- 5", 0},
        {"007", 7},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"99999999999999999999999999", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-2147483649", INT_MIN},
        {"-99999999999999999999999999", INT_MIN},
        {"\xff\xfe" "12", 0},
        {"42\xc3", 42},
        {"\xe2\x80\x83" "5", 0},  // an em space is not white space here
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        EXPECT_EQ(GameEntry::parseScaleText(c.text), c.expected);
    }
}

// Checks the path from the text through the parser to ScalePixels and the log line. Unreadable or
// null text is stored as 0 and does not keep the old value.
TEST(Bridge, ScaleMyViewStoresPercentAndLogs) {
    struct Case {
        const char* text;
        float pixels;
        const char* line;
    } cases[] = {
        {"85", 85.0f, "85 View Scale"},
        {"abc", 0.0f, "0 View Scale"},
        {nullptr, 0.0f, "0 View Scale"},
        {"99999999999", float(INT_MAX), "2147483647 View Scale"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        // Each row gets a new game, so the count of one log line belongs to this row alone.
        GameHarness game;
        game.javaScaleMyView(c.text);
        // For the last row the float nearest to INT_MAX is 2147483648, so the expected value is
        // built with the same conversion. The log line still shows 2147483647, the whole number
        // before that conversion.
        EXPECT_EQ(ScalePixels, c.pixels);
        EXPECT_EQ(game.countLog(c.line), 1);
        game.frames(40);  // the squeeze runs without trouble
        EXPECT_TRUE(game.sceneIs("SplashActivity"));
    }
}

// The callbacks may arrive on a Java thread, while settings, message boxes and ScalePixels belong
// to the engine thread. So a callback only hands its work over, and the next frame carries it out.
TEST(Bridge, CallbacksFromAnotherThreadRunOnTheEngineThread) {
    GameHarness game;
    std::thread javaThread([] {
        GameEntry::scaleMyView(std::string("85"));
        GameEntry::isAdColonyAdAvailable();
        GameEntry::saveShareCallback();
    });
    // Joining first means that all three callbacks have returned before the checks below. State
    // that is still unchanged then shows work that is waiting, not a thread that has yet to run.
    javaThread.join();
    // Nothing touched the game's state from the other thread.
    EXPECT_EQ(ScalePixels, 100.0f);
    EXPECT_FALSE(demoClass::isAdcolonyAdAvailable());
    EXPECT_TRUE(game.messageBoxes().empty());
    EXPECT_EQ(game.countLog("Sharing Done"), 0);

    // One frame has to run all the waiting work, not one item per frame.
    game.frame();
    EXPECT_EQ(ScalePixels, 85.0f);
    EXPECT_TRUE(demoClass::isAdcolonyAdAvailable());
    // Only the availability callback shows a box; the scale and share callbacks add none.
    EXPECT_EQ(game.messageBoxes().size(), 1u);
    EXPECT_EQ(game.countLog("Sharing Done"), 1);
    EXPECT_EQ(game.countLog("85 View Scale"), 1);
}

// The callback arrives after the game has gone to the background, and the game is never brought
// back here, so the box must appear from the frame call alone.
TEST(Bridge, CallbacksQueuedInBackgroundRunBeforeTheNextFrame) {
    GameHarness game;
    game.background();
    std::thread javaThread([] { GameEntry::adColonyVideoShown(); });
    javaThread.join();
    game.frame();  // the animation is stopped, hand-overs still run
    EXPECT_EQ(game.messageBoxes().size(), 1u);
}
