// The Java side's callbacks arrive on a thread of their own while the engine
// thread draws frames (and now and then gets a re-created surface). The game
// hands each callback over to the engine thread; run under ThreadSanitizer
// (build with -DTSAN=ON) this shows the hand-over is free of data races, and in
// every build that no callback is lost, doubled or applied out of order (banner
// reports waiting together give way to the last).
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "GameEntry.h"
#include "GameHost.h"
#include "Globals.h"
#include "demoClass.h"
#include "engine/director/Director.h"
#include "tests/support/GameHarness.h"

namespace {

using test::GameHarness;

TEST(Handover, TenThousandCallbacksFromASecondThreadReachTheEngineThreadInOrder) {
    // Half the callbacks flush the stored settings: keep those thousands of
    // fsyncs in memory where the machine has a tmpfs.
    namespace fs = std::filesystem;
    GameHarness::Config config;
    if (fs::is_directory("/dev/shm")) {
        config.writableDir = (fs::path("/dev/shm") / ("handover-" + std::to_string(getpid()))).string();
        fs::create_directories(config.writableDir);
    }
    GameHarness game(config);
    game.clearLog();
    constexpr int kCalls = 10000;
    std::atomic<bool> done{false};
    std::atomic<int> sent{0};
    std::atomic<long> framesDrawn{0};

    // The second thread: what a Java UI thread does, one callback after another.
    std::thread java([&] {
        for (int i = 1; i <= kCalls; ++i) {
            switch (i % 4) {
                case 0: GameEntry::scaleMyView(std::to_string(40 + i % 61)); break;
                case 1: GameEntry::saveShareCallback(); break;
                case 2: GameEntry::isAdColonyAdAvailable(); break;
                case 3: GameEntry::adColonyVideoShown(); break;
            }
            sent.store(i, std::memory_order_release);
            // Every 50 calls wait for the engine thread's next frame, so the
            // calls spread over some 200 frames. Relaxed on purpose: pacing
            // must not order the two threads' other memory for the sanitizer.
            if (i % 50 == 0) {
                const long seen = framesDrawn.load(std::memory_order_relaxed);
                while (framesDrawn.load(std::memory_order_relaxed) == seen) std::this_thread::yield();
            }
        }
        done.store(true, std::memory_order_release);
    });

    // The engine thread keeps drawing; every 10 frames the surface is
    // re-created, as when the app comes back from the background.
    long frames = 0;
    while (!done.load(std::memory_order_acquire)) {
        game.frame();
        if (++frames % 10 == 0) game.rendererInit(1280, 800);
        framesDrawn.store(frames, std::memory_order_relaxed);
        // Nothing of the callbacks may run off the engine thread: the frame
        // loop is the only place they take effect, so checks here are safe.
    }
    java.join();
    game.frame();  // the calls queued last
    EXPECT_GE(frames, kCalls / 50) << "the callbacks were not spread over frames";

    // The last callback sent was i = 10000 (i % 4 == 0): ScaleMyView with 40 + 10000 % 61.
    EXPECT_EQ(sent.load(), kCalls);
    EXPECT_EQ(ScalePixels, float(40 + kCalls % 61));
    // At most a hundred calls wait for a frame, fewer than a kind may hold:
    // none is dropped. Banner reports waiting together supersede one another.
    EXPECT_EQ(game.countLogContaining("hand-over:"), 0);
    EXPECT_EQ(game.countLog("Sharing Done"), kCalls / 4);
    EXPECT_GE(game.countLogContaining(" View Scale"), 1);
    EXPECT_LE(game.countLogContaining(" View Scale"), int(frames) + 1);
    // isAdColonyAdAvailable and AdColonyVideoShown alternate, the latter last.
    const auto& boxes = game.messageBoxes();
    ASSERT_EQ(boxes.size(), size_t(kCalls / 2));
    for (size_t i = 0; i < boxes.size(); ++i) {
        const char* expected = i % 2 == 0 ? "AdColony ad Available" : "AdColony Video Compelte";
        ASSERT_EQ(boxes[i].title, expected) << "message box " << i << " out of order";
    }
    EXPECT_FALSE(demoClass::isAdcolonyAdAvailable());
    EXPECT_EQ(GameEntry::applicationsCreated(), 1) << "surface re-creations never launch again";
    if (!config.writableDir.empty()) fs::remove_all(config.writableDir);
}

// The callbacks' effects land only at a frame: with the engine thread waiting
// between frames, nothing has changed yet, and one frame applies them all.
TEST(Handover, CallbacksFromAnotherThreadWaitForTheNextFrame) {
    GameHarness game;
    const float before = ScalePixels;
    std::thread java([] {
        GameEntry::scaleMyView(std::string("63"));
        GameEntry::saveShareCallback();
    });
    java.join();
    EXPECT_EQ(ScalePixels, before);
    EXPECT_EQ(game.countLog("Sharing Done"), 0);
    game.frame();
    EXPECT_EQ(ScalePixels, 63.0f);
    EXPECT_EQ(game.countLog("Sharing Done"), 1);
    EXPECT_EQ(game.countLog("63 View Scale"), 1);
}

}  // namespace
