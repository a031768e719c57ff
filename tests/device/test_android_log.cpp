// The logger as an Android build compiles it (engine/base/Log.cpp with
// __ANDROID__, against the NDK's log interface in tests/device/android): every
// line reaches logcat with its tag and priority, its text passed as data, and
// nothing goes to standard error, which Android drops.
#include <gtest/gtest.h>

#include <android/log.h>

#include <cstdarg>
#include <string>
#include <vector>

#include "engine/base/Log.h"

namespace {

struct LogcatLine {
    int priority;
    std::string tag;
    std::string text;
};
std::vector<LogcatLine> logcat;

}  // namespace

extern "C" int __android_log_print(int prio, const char* tag, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    char text[1024];
    vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    logcat.push_back({prio, tag ? tag : "(null)", text});
    return 1;
}

namespace {

using engine::Log;
using engine::LogPriority;

class AndroidLog : public ::testing::Test {
protected:
    void SetUp() override {
        logcat.clear();
        Log::setStderrEnabled(true);
    }
    void TearDown() override { Log::setStderrEnabled(false); }
};

TEST_F(AndroidLog, EveryPriorityReachesLogcatAsItsAndroidPriority) {
    const struct {
        LogPriority ours;
        int android;
    } cases[] = {
        {LogPriority::Verbose, ANDROID_LOG_VERBOSE}, {LogPriority::Debug, ANDROID_LOG_DEBUG},
        {LogPriority::Info, ANDROID_LOG_INFO},       {LogPriority::Warn, ANDROID_LOG_WARN},
        {LogPriority::Error, ANDROID_LOG_ERROR},
    };
    for (const auto& c : cases) {
        logcat.clear();
        ::testing::internal::CaptureStderr();
        Log::write(c.ours, "Level", "score %d of %s", 120, "fifteen");
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "Android drops standard error";
        ASSERT_EQ(logcat.size(), 1u) << Log::priorityLetter(c.ours);
        EXPECT_EQ(logcat[0].priority, c.android) << Log::priorityLetter(c.ours);
        EXPECT_EQ(logcat[0].tag, "Level");
        EXPECT_EQ(logcat[0].text, "score 120 of fifteen");
    }
}

TEST_F(AndroidLog, TextFromOutsideIsPassedAsDataAndANullTagIsEmpty) {
    // A Java string holding conversions must not be read as a format a second time.
    Log::write(LogPriority::Warn, nullptr, "%s", "100%s %n %x");
    ASSERT_EQ(logcat.size(), 1u);
    EXPECT_EQ(logcat[0].tag, "");
    EXPECT_EQ(logcat[0].text, "100%s %n %x");
}

TEST_F(AndroidLog, SilencedLinesSkipLogcatButStillReachTheObserver) {
    std::vector<std::string> seen;
    Log::setObserver([&](const engine::LogEntry& e) { seen.push_back(e.tag + ": " + e.text); });
    Log::setStderrEnabled(false);
    Log::write(LogPriority::Info, "Audio", "effect %d", 3);
    Log::setObserver({});
    EXPECT_TRUE(logcat.empty());
    EXPECT_EQ(seen, std::vector<std::string>{"Audio: effect 3"});
}

}  // namespace
