// The game's side of the hosts: dump fields and the game's script commands.
#include <gtest/gtest.h>

#include "GameEntry.h"
#include "GameHost.h"
#include "Globals.h"
#include "SplashActivity.h"
#include "engine/base/Geometry.h"
#include "engine/base/NotificationCenter.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/host/Host.h"
#include "tests/support/GameHarness.h"

using test::GameHarness;

namespace {

// addDumpFields writes only keys and values, so the enclosing object has to be opened before it
// and closed after it to give a complete JSON text.
std::string dumpOf(GameHost& host) {
    engine::host::Json json;
    json.beginObject();
    host.addDumpFields(json);
    json.endObject();
    return json.str();
}

// Runs one command; returns the error text ("" when none).
std::string run(GameHost& host, const std::string& name, std::vector<std::string> args = {}) {
    std::string error;
    // The return value says whether the name belongs to the game, not whether the command worked.
    // Bad arguments therefore still return true, and the failure is told by the error text alone.
    EXPECT_TRUE(host.handleCommand(name, args, error)) << name << " must be a game command";
    return error;
}

}  // namespace

// The globals get values that differ from one another, so a field filled from the wrong variable
// is noticed. They are set after the host is built, which requires the dump to read them when it
// is called.
TEST(GameHost, DumpHoldsGameStateAndContributions) {
    GameHarness game;
    GameHost host;
    score_global = -15;
    hint_global = 4;
    level = 3;
    startlevel = 9;
    music = 0;
    ScalePixels = 85.0f;
    const std::string dump = dumpOf(host);
    // The fields are searched as text with their opening quote, which keeps "level":3 from being
    // found inside the startlevel field.
    for (const char* field : {"\"score_global\":-15", "\"hint_global\":4", "\"level\":3", "\"startlevel\":9",
                              "\"music\":0", "\"ScalePixels\":85"}) {
        EXPECT_NE(dump.find(field), std::string::npos) << field << " missing in " << dump;
    }
    // Static, so the counter remains valid for as long as the registered function may be called,
    // even after this test has ended.
    static int calls = 0;
    addDumpContributor([](engine::host::Json& json) {
        ++calls;
        json.key("probe_field").value(calls);
    });
    const std::string withContributor = dumpOf(host);
    // The value 1 shows that registering does not run the function and that one dump runs it once.
    EXPECT_NE(withContributor.find("\"probe_field\":1"), std::string::npos) << withContributor;
}

// The commands run one after another on the same game, so each check builds on the state left by
// the one before.
TEST(GameHost, CommandsReachTheGameLikeTheJavaSide) {
    GameHarness game;
    GameHost host;
    EXPECT_EQ(run(host, "java", {"ScaleMyView", "90"}), "");
    EXPECT_EQ(ScalePixels, 90.0f);
    EXPECT_EQ(game.countLog("90 View Scale"), 1);
    EXPECT_EQ(run(host, "java", {"ScaleMyView"}), "") << "no text is a null string";
    EXPECT_EQ(ScalePixels, 0.0f);
    // The leading blanks are skipped by the number reader and the extra word does not change the
    // result, so 77 is stored.
    EXPECT_EQ(run(host, "java", {"ScaleMyView", "  77", "percent"}), "");
    EXPECT_EQ(ScalePixels, 77.0f);
    EXPECT_EQ(run(host, "java", {"isAdColonyAdAvailable"}), "");
    EXPECT_TRUE(game.settings().getBool("isAdColonyAdAvailable"));
    EXPECT_EQ(run(host, "java", {"AdColonyVideoShown"}), "");
    // The default of true means that false can only come from a stored value.
    EXPECT_FALSE(game.settings().getBool("isAdColonyAdAvailable", true));
    EXPECT_EQ(run(host, "java", {"saveShareCallback"}), "");
    EXPECT_EQ(game.countLog("Sharing Done"), 1);
    // One box comes from each of the two AdColony commands; the scale and share commands show
    // none.
    EXPECT_EQ(game.messageBoxes().size(), 2u);

    std::string error;
    EXPECT_FALSE(host.handleCommand("no-such-command", {}, error)) << "left to the host";
}

// Covers missing, surplus, unknown, zero, negative, non-numeric and too large arguments. All rows
// run on one game, so a row that did change something could also upset the rows after it.
TEST(GameHost, BadArgumentsGiveOneErrorAndChangeNothing) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
    } cases[] = {
        {"java", {}},
        {"java", {"Unknown"}},
        {"init", {}},
        {"init", {"800"}},
        {"init", {"0", "600"}},
        {"init", {"-5", "600"}},
        {"init", {"8x0", "600"}},
        {"init", {"99999999999", "600"}},
        {"open", {}},
        {"open", {"NoSuchScreen"}},
        {"open", {"SplashActivity", "extra"}},
    };
    GameHarness game;
    GameHost host;
    const int apps = GameEntry::applicationsCreated();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::string(" with ") + std::to_string(c.args.size()) + " arguments");
        EXPECT_NE(run(host, c.name, c.args), "");
        // A scene change may wait for the next frame, so one frame is run before the scene is
        // checked.
        game.frame();
        EXPECT_TRUE(game.sceneIs("SplashActivity"));
    }
    // None of the rejected init commands may have built another application object.
    EXPECT_EQ(GameEntry::applicationsCreated(), apps);
}

TEST(GameHost, OpenReplacesRunningSceneWithRegisteredScreen) {
    GameHarness game;
    GameHost host;
    EXPECT_EQ(run(host, "open", {"MainScreenScene"}), "");
    // The opened screen is checked after a frame, when the replacement has taken effect. The depth
    // of 1 below then shows that the old scene is gone and not kept underneath.
    game.frame();
    EXPECT_TRUE(game.sceneIs("MainScreenScene"));
    EXPECT_EQ(engine::Director::shared().stackDepth(), 1u);
    EXPECT_EQ(run(host, "open", {"SplashActivity"}), "");
    game.frame();
    EXPECT_NE(game.layerAs<SplashActivity>(), nullptr);
}

// The first half loses the surface while a finger is on the play button, and lifting that finger
// must then do nothing. The second half sends init to a game that is already running, which must
// post the foreground event once and keep the same application.
TEST(GameHost, SurfaceLossCancelsTouchesAndInitIsARecreation) {
    GameHarness game;
    GameHost host;
    auto* splash = game.layerAs<SplashActivity>();
    const engine::Point inside = splash->playButton()->getPosition();
    game.touchDown(0, inside.x, inside.y);
    EXPECT_EQ(run(host, "surface-lost"), "");
    game.touchUp(0, inside.x, inside.y);  // the touch is gone: no end reaches the screen
    EXPECT_TRUE(game.sceneIs("SplashActivity"));
    EXPECT_EQ(game.countLog("method called"), 0);

    const int apps = GameEntry::applicationsCreated();
    int posted = 0;
    const int id = engine::NotificationCenter::shared().addListener("event_come_to_foreground",
                                                                    [&](engine::Ref*) { ++posted; });
    EXPECT_EQ(run(host, "init", {"800", "480"}), "");
    // The listener holds a reference to the local variable posted, so it is removed before the
    // test ends; a later post would otherwise write to a variable that no longer exists.
    engine::NotificationCenter::shared().removeListener(id);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(GameEntry::applicationsCreated(), apps) << "a re-creation, not a second launch";
}

// The finger goes down on the play button, and the trip to the background happens before it is
// lifted. Lifting the same touch afterwards must not count as a press, or the game would leave the
// splash screen on its return.
TEST(GameHost, BackgroundCancelsLiveTouches) {
    GameHarness game;
    const engine::Point inside = game.layerAs<SplashActivity>()->playButton()->getPosition();
    game.touchDown(0, inside.x, inside.y);
    game.background();
    game.foreground();
    game.touchUp(0, inside.x, inside.y);
    EXPECT_TRUE(game.sceneIs("SplashActivity"));
}
