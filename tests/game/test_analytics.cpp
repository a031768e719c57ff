// The analytics wrapper without its Java class: each operation asks for its
// static method with the arguments in signature order, logs its failure line
// and changes nothing else.
#include <gtest/gtest.h>

#include <functional>

#include "GoogleAnalytics.h"
#include "tests/support/GameHarness.h"
#include "engine/base/Log.h"

using test::GameHarness;

namespace {

// Turns each recorded argument into text, in call order, so that strings, ints and bools can be
// compared with one plain list: sendEvent with "ui", "tap", "play" and 5 gives four texts, the
// last of them "5", and a bool gives "true" or "false".
std::vector<std::string> argTexts(const engine::jni::CallRecord& r) {
    std::vector<std::string> out;
    for (const auto& a : r.args) out.push_back(test::argText(a));
    return out;
}

// The wrapper's own lines (tag "GoogleAnalyticsJni"), in order.
std::vector<std::string> analyticsLines(GameHarness& game) {
    std::vector<std::string> out;
    for (const engine::LogEntry& e : game.log()) {
        if (e.tag == "GoogleAnalyticsJni") {
            // The priority is checked while the lines are gathered, so each test that reads its
            // lines through this helper also requires Debug. A mismatch is reported with the text
            // of the line and the gathering goes on.
            EXPECT_EQ(e.priority, engine::LogPriority::Debug) << e.text;
            out.push_back(e.text);
        }
    }
    return out;
}

}  // namespace

// Each row holds one call together with the complete record and the complete log it must leave
// behind. All rows share one game, so the loop has to empty both lists before each call.
TEST(Analytics, EachOperationCallsItsStaticMethodOrLogsItsFailure) {
    struct Case {
        std::function<void()> call;
        const char* method;
        const char* signature;
        std::vector<std::string> args;
        std::vector<std::string> lines;
    } cases[] = {
        {[] { GoogleAnalytics::setTrackerWithTrackingId("UA-42-1"); }, "setTrackerWithTrackingId",
         "(Ljava/lang/String;)V", {"UA-42-1"}, {"Failed to find static method of setTrackerWithTrackingId"}},
        {[] { GoogleAnalytics::sendScreen("Brambleton_Level7Scene"); }, "sendScreen", "(Ljava/lang/String;)V",
         {"Brambleton_Level7Scene"}, {"called", "Failed to find static method of sendScreen"}},
        {[] { GoogleAnalytics::sendEvent("ui", "tap", "play", 5); }, "sendEvent",
         "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V", {"ui", "tap", "play", "5"},
         {"Failed to find static method of sendEvent"}},
        // The long is passed as a 32-bit int (2^32 + 1 gives 1; on 32-bit ARM a
        // long is an int already and 1 is passed as it is).
        {[] { GoogleAnalytics::sendEvent("c", "a", "l", static_cast<long>(sizeof(long) > 4 ? 4294967297LL : 1LL)); },
         "sendEvent",
         "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V", {"c", "a", "l", "1"},
         {"Failed to find static method of sendEvent"}},
        {[] { GoogleAnalytics::setCustomDimension(3, "tablet"); }, "setCustomDimension", "(ILjava/lang/String;)V",
         {"3", "tablet"}, {"Failed to find static method of setCustomDimension"}},
        {[] { GoogleAnalytics::setTrackUncaughtExceptions(true); }, "setTrackUncaughtExceptions", "(Z)V", {"true"},
         {"Failed to find static method of setTrackUncaughtExceptions"}},
        {[] { GoogleAnalytics::setTrackUncaughtExceptions(false); }, "setTrackUncaughtExceptions", "(Z)V", {"false"},
         {"Failed to find static method of setTrackUncaughtExceptions"}},
        {[] { GoogleAnalytics::setDispatchInterval(120); }, "setDispatchInterval", "(I)V", {"120"},
         {"Failed to find static method of setDispatchInterval"}},
    };
    GameHarness game;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        // Without these two clears the calls and lines of the launch and of earlier rows would
        // count towards this row.
        game.clearJava();
        game.clearLog();
        c.call();
        const auto& records = game.javaCalls();
        // This has to stop the test on a mismatch, because records[0] is read right below and does
        // not exist when nothing was recorded.
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].className, "org/brambleton/hidden/Analytics");
        EXPECT_EQ(records[0].method, c.method);
        EXPECT_EQ(records[0].signature, c.signature);
        EXPECT_EQ(argTexts(records[0]), c.args);
        EXPECT_TRUE(records[0].isStatic);
        // The whole list is compared, so an extra line or a changed order fails too. For
        // sendScreen, "called" must come before the failure line; the other operations log the
        // failure line alone.
        EXPECT_EQ(analyticsLines(game), c.lines);
    }
}

// Guards against dropping a repeated screen name: two equal calls must give two requests and two
// "called" lines. The log is not cleared first, so the count of 2 also requires that the launch
// logs no such line.
TEST(Analytics, SameScreenTwiceIsSentTwice) {
    GameHarness game;
    game.clearJava();
    GoogleAnalytics::sendScreen("Brambleton_MainScreenScene");
    GoogleAnalytics::sendScreen("Brambleton_MainScreenScene");
    EXPECT_EQ(game.countJava("sendScreen"), 2);
    EXPECT_EQ(game.countLog("called"), 2);
}

TEST(Analytics, SplashScreenSendsNoScreenName) {
    GameHarness game;
    // Nothing is cleared before these frames, so the count of 0 covers the launch as well as the
    // ten frames after it.
    game.frames(10);
    EXPECT_EQ(game.countJava("sendScreen"), 0);
}
