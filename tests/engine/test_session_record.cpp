// The session record's ring: frames run together, Java's returns go before
// the line of the call that took them, the launch lines survive any trimming,
// and the text never passes its bounds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/Format.h"
#include "engine/device/SessionRecord.h"
#include "engine/host/Host.h"

using engine::session::Record;

namespace {

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

}  // namespace

TEST(SessionRecord, FramesOfOneLengthRunTogetherUntilAnythingElseComes) {
    Record r;
    r.line("init 1280 800");
    for (int i = 0; i < 3; ++i) r.frame(1.0f / 60);
    r.frame(0.02f);
    r.line("touch begin 0 10.5 20");
    r.frame(0.02f);
    r.frame(0.02f);
    EXPECT_EQ(lines(r.text()), (std::vector<std::string>{"init 1280 800", "frame 0.016666668 3", "frame 0.02",
                                                          "touch begin 0 10.5 20", "frame 0.02 2"}));
    EXPECT_EQ(r.bytes(), r.text().size());
}

TEST(SessionRecord, JavaReturnsComeBeforeTheLineOfTheCallThatTookThem) {
    Record r;
    r.frame(0.5f);
    // A touch whose work played an effect: the id Java gave must be queued
    // before the touch replays, and a frame's own returns before its line.
    r.returned("java-return EngineSound.playEffect 7001");
    r.line("touch end 0 1 2");
    r.returned("java-return EngineMusic.isBackgroundMusicPlaying true");
    r.frame(0.5f);
    EXPECT_EQ(lines(r.text()),
              (std::vector<std::string>{"frame 0.5", "java-return EngineSound.playEffect 7001", "touch end 0 1 2",
                                        "java-return EngineMusic.isBackgroundMusicPlaying true", "frame 0.5"}));
}

TEST(SessionRecord, TheNewestFramesStayWithinTheBytesAndTheLaunchLinesAlways) {
    const size_t bound = 4096;
    Record r(bound, 1e9);
    r.line("writable-path /data/files");
    r.line("seed 42");
    r.line("init 800 480");
    // Frame lengths that never repeat: one line each.
    for (int i = 0; i < 5000; ++i) {
        r.frame(0.016f + float(i) * 1e-7f);
        if (i % 10 == 0) r.line("touch move 3 " + std::to_string(i) + " 5");
        ASSERT_LE(r.text().size(), bound) << "after frame " << i;
    }
    const std::vector<std::string> got = lines(r.text());
    ASSERT_GE(got.size(), 5u);
    EXPECT_EQ(got[0], "writable-path /data/files");
    EXPECT_EQ(got[1], "seed 42");
    EXPECT_EQ(got[2], "init 800 480");
    EXPECT_EQ(got[3].rfind("# ", 0), 0u) << got[3];
    EXPECT_NE(got[3].find(std::to_string(r.droppedFrames()) + " earlier frames"), std::string::npos) << got[3];
    EXPECT_GT(r.droppedFrames(), 4000u);
    EXPECT_GT(r.droppedLines(), 400u);
    // The newest frame is the last line, whole.
    EXPECT_EQ(got.back(), "frame " + engine::shortestText(0.016f + 4999 * 1e-7f));
    EXPECT_EQ(r.bytes(), r.text().size());
}

TEST(SessionRecord, OnlyTheNewestMinutesOfFrameTimeAreKept) {
    Record r(1 << 20, 60);  // one minute
    r.line("init 480 320");
    for (int i = 0; i < 200; ++i) {
        r.frame(1.0f);
        r.line("back");  // keeps every frame its own line
    }
    double seconds = 0;
    for (const std::string& l : lines(r.text()))
        if (l.rfind("frame ", 0) == 0) seconds += std::atof(l.c_str() + 6);
    EXPECT_LE(seconds, 60);
    EXPECT_GE(seconds, 59);
    EXPECT_EQ(r.droppedFrames(), 200u - uint64_t(seconds));
}

TEST(SessionRecord, EveryLineReadsAsAHeadlessScriptCommandWithItsArguments) {
    struct Case {
        const char* line;
        const char* name;
        std::vector<std::string> args;
    };
    const std::vector<Case> cases = {
        {"frame 0.016666668 3", "frame", {"0.016666668", "3"}},
        {"touch cancel 2 -0.5 799.25", "touch", {"cancel", "2", "-0.5", "799.25"}},
        {"java-return EngineSound.getEffectsVolume 0.3", "java-return", {"EngineSound.getEffectsVolume", "0.3"}},
        {"setting Score int 120", "setting", {"Score", "int", "120"}},
        // Paths keep their spaces; no path stands for a null Java string.
        {"writable-path /data/user/0/my app/files", "writable-path", {"/data/user/0/my app/files"}},
        {"apk-path", "apk-path", {}},
        {"java ScaleMyView 12", "java", {"ScaleMyView", "12"}},
    };
    for (const Case& c : cases) {
        engine::host::Command cmd = engine::host::parseLine(c.line, 1);
        EXPECT_EQ(cmd.name, c.name) << c.line;
        EXPECT_EQ(cmd.args, c.args) << c.line;
    }
}

TEST(SessionRecord, FloatTextReadsBackAsTheSameFloat) {
    for (float f : {1.0f / 60, 0.1f, 1e-7f, 1234.5678f, -0.0f, 16384.0f, 0.016666668f}) {
        const std::string text = engine::shortestText(f);
        EXPECT_EQ(std::strtof(text.c_str(), nullptr), f) << text;
    }
}

TEST(SessionRecord, TenMinutesAtSixtyFramesASecondFitWholeWithinTheBound) {
    // The worst a device sends: every frame of its own length (no two run
    // together), a touch every half second, Java's return for each.
    Record r;
    r.line("seed 18446744073709551615");
    r.line("writable-path /data/user/0/org.brambleton.hidden/files");
    r.line("init 2560 1600");
    uint32_t n = 0;
    for (int frame = 0; frame < 10 * 60 * 60 - 1; ++frame) {
        ++n;
        r.frame(1.0f / 60 + float(int(n * 2654435761u % 2001u) - 1000) * 1e-6f);
        if (frame % 30 == 0) {
            r.returned("java-return EngineSound.playEffect " + std::to_string(7001 + frame));
            r.line("touch begin 0 " + engine::shortestText(float(frame % 2560) + 0.33f) + " 1234.5677");
        }
    }
    std::printf("a 10-minute record: %zu bytes (bound %zu)\n", r.text().size(), engine::session::kMaxRecordBytes);
    EXPECT_EQ(r.droppedFrames(), 0u);
    EXPECT_EQ(r.droppedLines(), 0u);
    EXPECT_LE(r.text().size(), engine::session::kMaxRecordBytes);
}
