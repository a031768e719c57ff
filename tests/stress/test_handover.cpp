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

#include <jni.h>

#include "GameEntry.h"
#include "GameHost.h"
#include "Globals.h"
#include "demoClass.h"
#include "engine/audio/Audio.h"
#include "engine/base/FileUtils.h"
#include "engine/base/GLView.h"
#include "engine/base/Geometry.h"
#include "engine/base/Settings.h"
#include "engine/device/EngineNatives.h"
#include "engine/director/Director.h"
#include "engine/jni/Jni.h"
#include "tests/support/GameHarness.h"

// The engine's natives as the JVM calls them (no JNIEnv is read by these).
extern "C" {
JNIEXPORT void JNICALL Java_org_lumo_engine_EngineRenderer_nativeRender(JNIEnv*, jobject);
JNIEXPORT void JNICALL Java_org_lumo_engine_EngineRenderer_nativeTouchesBegin(JNIEnv*, jobject, jint, jfloat, jfloat);
JNIEXPORT void JNICALL Java_org_lumo_engine_EngineRenderer_nativeTouchesEnd(JNIEnv*, jobject, jint, jfloat, jfloat);
JNIEXPORT void JNICALL Java_org_lumo_engine_EngineRenderer_nativeOnBackKey(JNIEnv*, jobject);
JNIEXPORT void JNICALL Java_org_lumo_engine_EngineHelper_nativeOnLowMemory(JNIEnv*, jclass);
}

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

// What a UI thread does in onCreate while the GL thread is already in its
// first nativeInit: the writable directory, given again and again. Nothing of
// it may run on the UI thread (ThreadSanitizer sees any of it that does); the
// last directory given is the one the game stores in.
TEST(Handover, WritablePathsFromTheUiThreadDuringTheFirstNativeInitApplyOnTheEngineThread) {
    namespace fs = std::filesystem;
    GameHarness::Config config;
    config.launch = false;
    GameHarness game(config);
    // As a device starts: no directory until the shell gives one.
    engine::Settings::shared().close();
    engine::FileUtils::setWritableDir("");
    const fs::path base = fs::path(game.writableDir());
    const std::string dirs[2] = {(base / "even").string(), (base / "odd").string()};
    for (const auto& d : dirs) fs::create_directories(d);

    std::atomic<bool> started{false};
    std::thread ui([&] {
        for (int i = 0; i < 200; ++i) {
            engine::jni::setWritablePath(dirs[i % 2]);
            started.store(true, std::memory_order_release);
        }
    });
    while (!started.load(std::memory_order_acquire)) std::this_thread::yield();
    game.launch();  // nativeInit and the first frame
    ui.join();
    game.frame();
    EXPECT_EQ(engine::FileUtils::writableDir(), dirs[1] + "/") << "the last directory given wins";
    EXPECT_TRUE(engine::Settings::shared().isWritable());
    EXPECT_EQ(engine::Settings::shared().path(), dirs[1] + "/settings.txt");
    EXPECT_EQ(game.countLogContaining("nativeSetWritablePath("), 0) << "no directory was refused";
}

// A Java UI thread with no frame coming (the app in the background) calls
// every callback and nativeOnLowMemory a hundred thousand times: it is never
// held, memory stays bounded, and when frames come again the game shows the
// last values, sweeps once and counts what it dropped.
TEST(Handover, AHundredThousandOfEveryCallbackWithNoFramesNeverHoldTheCaller) {
    GameHarness game;
    game.clearLog();
    constexpr int kCalls = 100000;
    std::thread java([] {
        for (int i = 1; i <= kCalls; ++i) {
            GameEntry::isAdColonyAdAvailable();
            GameEntry::saveShareCallback();
            GameEntry::scaleMyView(std::to_string(i % 90 + 1));
            GameEntry::adColonyVideoShown();
            Java_org_lumo_engine_EngineHelper_nativeOnLowMemory(nullptr, nullptr);
        }
    });
    java.join();  // hangs at the old queue's bound
    EXPECT_EQ(game.countLog("Sharing Done"), 0) << "nothing ran off the engine thread";
    game.frame();
    const int kept = int(engine::Director::kMaxPendingPerKind);
    EXPECT_EQ(ScalePixels, float(kCalls % 90 + 1));
    EXPECT_EQ(game.countLogContaining(" View Scale"), 1) << "superseded reports are not applied";
    EXPECT_FALSE(demoClass::isAdcolonyAdAvailable()) << "AdColonyVideoShown came last";
    EXPECT_EQ(game.countLog("Sharing Done"), kept);
    EXPECT_EQ(game.messageBoxes().size(), size_t(2 * kept));
    EXPECT_EQ(game.countLogContaining("low memory: released"), 1) << "one sweep however often it came";
    for (const char* kind : {"saveShareCallback", "isAdColonyAdAvailable", "AdColonyVideoShown"}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(game.countLogContaining("hand-over: " + std::to_string(kCalls - kept) + " earlier " + kind +
                                          " calls dropped"),
                  1);
    }
    EXPECT_EQ(game.countLogContaining("hand-over:"), 3);
}

// A Java method the game calls (a sound player, say) that calls a native back
// on the same thread: a frame inside the frame is refused with one line, other
// natives wait for the next frame; the scene under construction survives
// (under ASan a nested frame freed it).
class ReentrantAudio : public engine::RecordingAudioEngine {
public:
    void playBackgroundMusic(const std::string& file, bool loop) override {
        RecordingAudioEngine::playBackgroundMusic(file, loop);
        callBack();
    }
    unsigned playEffect(const std::string& file, bool loop) override {
        const unsigned id = RecordingAudioEngine::playEffect(file, loop);
        callBack();
        return id;
    }
    int callbacks = 0;

private:
    void callBack() {
        ++callbacks;
        Java_org_lumo_engine_EngineRenderer_nativeRender(nullptr, nullptr);
        Java_org_lumo_engine_EngineRenderer_nativeOnBackKey(nullptr, nullptr);
    }
};

TEST(Handover, NativesCalledBackFromJavaInsideAFrameNeverRunGameCodeThere) {
    GameHarness game;
    ReentrantAudio audio;
    engine::setAudioEngine(&audio);
    engine::jni::setFrameClock([] {
        static int64_t frames = 0;
        return ++frames * 1'000'000'000 / 60;
    });
    auto render = [](int n) {
        for (int i = 0; i < n; ++i) Java_org_lumo_engine_EngineRenderer_nativeRender(nullptr, nullptr);
    };
    auto tapPixels = [&](engine::Point p) {
        Java_org_lumo_engine_EngineRenderer_nativeTouchesBegin(nullptr, nullptr, 0, p.x, p.y);
        render(1);
        Java_org_lumo_engine_EngineRenderer_nativeTouchesEnd(nullptr, nullptr, 0, p.x, p.y);
        render(1);
    };
    game.clearLog();
    render(30);
    // The splash's play button (window point 252, 85) leads to the main
    // screen, whose set-up starts its music: the sound player calls back.
    tapPixels(engine::GLView::shared().windowToSurface(engine::Point(252, 85)));
    for (int i = 0; i < 180 && game.sceneName() != "MainScreenScene"; ++i) render(1);
    EXPECT_EQ(game.sceneName(), "MainScreenScene");
    render(30);
    EXPECT_GT(audio.callbacks, 0) << "the sound player was reached";
    EXPECT_GE(game.countLogContaining("nativeRender inside another native's work (called back from Java): refused"),
              audio.callbacks);
    EXPECT_GE(game.countLogContaining("nativeOnBackKey inside another native's work"), audio.callbacks);
    engine::setAudioEngine(&game.audio());
    engine::jni::setFrameClock(nullptr);
}

}  // namespace
