// Start-up and lifecycle: the launch sequence, the stored progress, the second
// renderer initialisation, background and foreground.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>

#include "GameApplication.h"
#include "GameEntry.h"
#include "Globals.h"
#include "SplashActivity.h"
#include "tests/support/GameHarness.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Format.h"
#include "engine/base/GLView.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/base/NotificationCenter.h"
#include "engine/base/Ref.h"
#include "engine/base/Settings.h"
#include "engine/director/Application.h"
#include "engine/director/Director.h"
#include "engine/scene/SceneRoot.h"

using test::GameHarness;

namespace {

// For tests that must put values into the settings first: the harness is built without launching,
// and the caller runs launch() when the stored state is ready.
GameHarness::Config notLaunched() {
    GameHarness::Config c;
    c.launch = false;
    return c;
}

std::vector<double> numbersOf(const engine::AudioCall& call) {
    std::vector<double> out;
    for (const auto& a : call.args) out.push_back(a.number);
    return out;
}

// The volume calls among the recorded audio calls, as "name value".
std::vector<std::string> volumeCalls(GameHarness& game) {
    std::vector<std::string> out;
    for (const engine::AudioCall& c : game.audioCalls()) {
        if (c.call == "setBackgroundMusicVolume" || c.call == "setEffectsVolume") {
            // A call recorded without arguments is shown as -1.0, which avoids indexing an empty
            // vector and matches no expected volume. A value of 10 becomes "setEffectsVolume
            // 10.0".
            out.push_back(c.call + " " + engine::format("%.1f", numbersOf(c).empty() ? -1.0 : numbersOf(c)[0]));
        }
    }
    return out;
}

// Reads the stored settings file back from disk, as the next process would.
struct StoredProgress {
    int a, b;
};
// Closing and reopening the shared settings makes the values come from the file instead of memory.
// The settings stay open on `dir` afterwards. Missing keys read as 0 and 999, the same as a fresh
// game, so a caller that needs to know whether a key was written must check for the key itself.
StoredProgress readStoredProgress(const std::string& dir) {
    engine::Settings& s = engine::Settings::shared();
    s.close();
    s.open(dir);
    return {s.getInt("a", 0), s.getInt("b", 999)};
}

}  // namespace

TEST(Startup, FirstLaunchConfiguresEngineAndShowsSplash) {
    GameHarness game;
    engine::Director& director = engine::Director::shared();

    // Nothing is stored yet, so the globals hold the values of a fresh game.
    EXPECT_EQ(score_global, 0);
    EXPECT_EQ(hint_global, 999);
    // Only a lower bound is checked, because other tests in the same process may already have
    // raised the count.
    EXPECT_GE(GameEntry::applicationsCreated(), 1);
    ASSERT_NE(engine::Application::shared(), nullptr);
    EXPECT_NE(dynamic_cast<GameApplication*>(engine::Application::shared()), nullptr);

    EXPECT_EQ(director.getOpenGLView(), &engine::GLView::shared());
    // The window and the design space have different shapes, 1280 / 800 = 1.6 against 480 / 320 =
    // 1.5, so the two sizes cannot be mistaken for scaled copies of each other.
    EXPECT_EQ(engine::GLView::shared().frameSize(), engine::Size(1280, 800));
    EXPECT_EQ(engine::GLView::shared().designResolutionSize(), engine::Size(480, 320));
    EXPECT_EQ(director.getWinSize(), engine::Size(480, 320));
    EXPECT_EQ(director.getProjection(), engine::Director::Projection::TwoD);
    EXPECT_DOUBLE_EQ(director.getAnimationInterval(), 1.0 / 60.0);

    EXPECT_TRUE(game.sceneIs("SplashActivity"));
    EXPECT_EQ(director.stackDepth(), 1u);
    EXPECT_FLOAT_EQ(game.scene()->getScaleY(), 1.0f);
    EXPECT_FLOAT_EQ(game.scene()->getScaleX(), 1.0f);
    EXPECT_EQ(game.scene()->getAnchorPoint(), engine::Point(0.5f, 1.0f));

    EXPECT_FLOAT_EQ(game.settings().getFloat("Scale_Ratio"), 1.0f);
    EXPECT_TRUE(game.settings().getBool("Ad_Gravity_Bottom"));
    // Only the first background event writes the progress keys.
    EXPECT_EQ(game.settings().values().count("a"), 0u);
    EXPECT_EQ(game.settings().values().count("b"), 0u);

    game.background();
    const StoredProgress stored = readStoredProgress(game.writableDir());
    EXPECT_EQ(stored.a, 0);
    EXPECT_EQ(stored.b, 999);
    // The 999 read above would also come back as the fallback for a missing key, so only the
    // presence of the key proves the write.
    EXPECT_EQ(game.settings().values().count("b"), 1u) << "b must be written even at its default";
}

TEST(Startup, LaunchReportsTrackerBeforeAnythingElseAndGoesOnWithoutAnalytics) {
    GameHarness game;
    const auto& calls = game.javaCalls();
    // Needed before front(), which is undefined on an empty list.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().className, "org/brambleton/hidden/Analytics");
    EXPECT_EQ(calls.front().method, "setTrackerWithTrackingId");
    EXPECT_EQ(calls.front().signature, "(Ljava/lang/String;)V");
    ASSERT_EQ(calls.front().args.size(), 1u);
    EXPECT_EQ(test::argText(calls.front().args[0]), GameApplication::trackingId());
    // The tracker method is not found in this environment. The failure must be logged once, and
    // the launch must still reach the splash screen.
    EXPECT_EQ(game.countLog("Failed to find static method of setTrackerWithTrackingId"), 1);
    EXPECT_TRUE(game.sceneIs("SplashActivity"));
}

TEST(Startup, EveryLaunchResetsScaleRatioAndBannerEdge) {
    GameHarness game(notLaunched());
    // Both values are the opposite of what launch must leave behind, so the checks below cannot
    // pass on untouched settings. They are flushed before launch() so that they are already on
    // disk, as after an earlier run.
    game.settings().setFloat("Scale_Ratio", 0.5f);
    game.settings().setBool("Ad_Gravity_Bottom", false);
    game.settings().flush();
    game.launch();

    EXPECT_FLOAT_EQ(game.settings().getFloat("Scale_Ratio"), 1.0f);
    EXPECT_TRUE(game.settings().getBool("Ad_Gravity_Bottom"));
    // The splash scene is built after the reset: top anchor, full height.
    EXPECT_EQ(game.scene()->getAnchorPoint(), engine::Point(0.5f, 1.0f));
    EXPECT_FLOAT_EQ(game.scene()->getScaleY(), 1.0f);
    // Both resets reached the file.
    engine::Settings::shared().close();
    engine::Settings::shared().open(game.writableDir());
    EXPECT_FLOAT_EQ(engine::Settings::shared().getFloat("Scale_Ratio"), 1.0f);
    EXPECT_TRUE(engine::Settings::shared().getBool("Ad_Gravity_Bottom"));
}

TEST(Startup, StoredProgressIsLoadedAtLaunch) {
    // The pairs cover a fresh game, negative scores, zero hints and both ends of the int range.
    // The lowest int is written as -2147483647 - 1 because 2147483648 does not fit an int, so
    // negating it would not give an int constant.
    struct Case {
        int a, b;
    } cases[] = {{0, 999}, {120, 3}, {-35, 0}, {2147483647, 1000}, {-2147483647 - 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::format("a=%d b=%d", c.a, c.b));
        // The values must be stored before launch() runs, since that is when the globals are
        // filled.
        GameHarness game(notLaunched());
        game.settings().setInt("a", c.a);
        game.settings().setInt("b", c.b);
        game.settings().flush();
        game.launch();
        EXPECT_EQ(score_global, c.a);
        EXPECT_EQ(hint_global, c.b);
    }
}

TEST(Startup, SecondRendererInitRestoresGlStateOnly) {
    GameHarness game;
    engine::Application* app = engine::Application::shared();
    const int created = GameEntry::applicationsCreated();
    engine::Scene* splash = game.scene();
    // The globals get 40 and 7 while the settings get 1 and 2. If the second initialisation
    // reloaded progress, the globals would change to the stored pair and the checks below would
    // show it.
    score_global = 40;
    hint_global = 7;
    game.settings().setInt("a", 1);  // a reload would show these
    game.settings().setInt("b", 2);

    int posted = 0;
    // The listener holds a reference to the local `posted`, so it has to be removed before the
    // test returns. An event posted by a later test would otherwise write to a dead variable.
    const int listener = engine::NotificationCenter::shared().addListener(
        "event_come_to_foreground", [&](engine::Ref*) { ++posted; });
    // Launch has already reported the tracker once. Clearing that call lets the count of 0 at the
    // end mean that no second launch took place.
    game.clearJava();
    // The size differs from the 1280 x 800 of the first launch, so the surface is both new and of
    // another shape.
    game.rendererInit(800, 480);
    game.frame();
    engine::NotificationCenter::shared().removeListener(listener);

    EXPECT_EQ(posted, 1);
    EXPECT_EQ(engine::Application::shared(), app);
    EXPECT_EQ(GameEntry::applicationsCreated(), created);
    EXPECT_EQ(score_global, 40);
    EXPECT_EQ(hint_global, 7);
    EXPECT_EQ(game.scene(), splash);
    EXPECT_EQ(engine::Director::shared().stackDepth(), 1u);
    EXPECT_EQ(game.countJava("setTrackerWithTrackingId"), 0) << "no second launch";
}

TEST(Startup, BackgroundAndForegroundVolumesFollowMusicSwitch) {
    // With music on, going to the background sets both volumes to 0 and returning sets them to 10.
    // With music off, no volume call is expected in either direction, not even one that sets 0.
    struct Case {
        int music;
        std::vector<std::string> afterBackground, afterForeground;
    } cases[] = {
        {1,
         {"setBackgroundMusicVolume 0.0", "setEffectsVolume 0.0"},
         {"setBackgroundMusicVolume 10.0", "setEffectsVolume 10.0"}},
        {0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::format("music=%d", c.music));
        GameHarness game;
        music = c.music;
        // Removes audio calls made during launch, so that the list compared next belongs to the
        // background event. The same is done again before foreground().
        game.clearAudio();

        game.background();
        EXPECT_EQ(volumeCalls(game), c.afterBackground);
        // Animation stops and resumes in both cases, whatever the music switch says.
        EXPECT_FALSE(engine::Director::shared().isAnimating());
        game.clearAudio();

        game.foreground();
        EXPECT_EQ(volumeCalls(game), c.afterForeground);
        EXPECT_TRUE(engine::Director::shared().isAnimating());
        EXPECT_TRUE(game.sceneIs("SplashActivity")) << "the screen that was showing stays";
    }
}

TEST(Startup, NoFramesRunWhileInBackground) {
    GameHarness game;
    // The count is compared with this starting value. The 30 frames asked for in the background
    // must add nothing, and neither may foreground() itself, so three more frames give exactly
    // `before` + 3.
    const uint64_t before = engine::Director::shared().frameCount();
    game.background();
    game.frames(30);
    EXPECT_EQ(engine::Director::shared().frameCount(), before);
    game.foreground();
    game.frames(3);
    EXPECT_EQ(engine::Director::shared().frameCount(), before + 3);
}

TEST(Startup, ProgressSurvivesBackgroundForegroundCycle) {
    struct Case {
        int score, hints;
    } cases[] = {{0, 999}, {250, 12}, {-15, 0}, {10, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::format("score=%d hints=%d", c.score, c.hints));
        GameHarness game;
        score_global = c.score;
        hint_global = c.hints;
        game.background();
        // The fallback 12345 occurs in none of the cases, so a key that was not written fails the
        // check even for the default pair 0 and 999.
        EXPECT_EQ(game.settings().getInt("a", 12345), c.score);
        EXPECT_EQ(game.settings().getInt("b", 12345), c.hints);
        // Whatever happened in memory, returning reloads what was stored.
        score_global = 777;
        hint_global = 777;
        game.foreground();
        EXPECT_EQ(score_global, c.score);
        EXPECT_EQ(hint_global, c.hints);
    }
}

TEST(Startup, TrackingIdIsASetting) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test processes running at the same time out of each other's
    // directory.
    const fs::path dir = fs::temp_directory_path() / engine::format("tracking-%d", int(getpid()));
    fs::create_directories(dir);
    // The environment variable wins over the file. In the file, blank lines, comments and spaces
    // around the value are skipped. A missing file gives the default silently, whereas a file
    // without the key, an empty value or one with characters that are not accepted gives the
    // default and one log line. An unacceptable environment value is logged in the same way.
    struct Case {
        const char* env;   // nullptr: unset
        const char* file;  // nullptr: no analytics.cfg
        std::string expected;
        bool logs;
    } cases[] = {
        {nullptr, nullptr, "UA-00000000-0", false},
        {nullptr, "tracking_id=UA-1234-5\n", "UA-1234-5", false},
        {nullptr, "# comment\n\n  tracking_id =  UA-77-1  \n", "UA-77-1", false},
        {nullptr, "other=1\n", "UA-00000000-0", true},
        {nullptr, "tracking_id=bad id;drop\n", "UA-00000000-0", true},
        {nullptr, "tracking_id=\n", "UA-00000000-0", true},
        {"UA-9-9", "tracking_id=UA-1234-5\n", "UA-9-9", false},
        {"\xff\xfe", nullptr, "UA-00000000-0", true},
    };
    // The assets directory is shared by the whole process, so it is put back at the end for the
    // tests that follow.
    const std::string savedAssets = engine::FileUtils::assetsDir();
    engine::FileUtils::setAssetsDir(dir.string());
    engine::Log::startCapture();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("file=") + (c.file ? c.file : "(none)") + " env=" + (c.env ? c.env : "(unset)"));
        // Without this, the file of the previous case would still be there for a case that expects
        // none.
        fs::remove(dir / "analytics.cfg");
        // The unnamed stream is destroyed at the end of the statement, which writes out and closes
        // the file before trackingId() reads it.
        if (c.file) std::ofstream(dir / "analytics.cfg") << c.file;
        if (c.env) setenv("HIDDEN_OBJECTS_TRACKING_ID", c.env, 1);
        else unsetenv("HIDDEN_OBJECTS_TRACKING_ID");
        // Throws away lines captured so far, so that the size checked below counts only what
        // trackingId() logs.
        engine::Log::takeCaptured();
        EXPECT_EQ(GameApplication::trackingId(), c.expected);
        EXPECT_EQ(engine::Log::takeCaptured().size(), c.logs ? 1u : 0u);
    }
    unsetenv("HIDDEN_OBJECTS_TRACKING_ID");
    engine::FileUtils::setAssetsDir(savedAssets);
    fs::remove_all(dir);
}

// A child process goes to the background and back over and over with a
// changing score, reporting each flushed pair through a pipe; it is killed at
// random moments. The stored file must always hold what was last flushed: the
// last reported pair, or a newer one the child flushed but had no time to report
// ("a" and "b" are flushed separately, so a new score may come with the old hints).
TEST(Startup, SigkillDuringBackgroundEventsNeverLosesFlushedProgress) {
    namespace fs = std::filesystem;
    // The score rises by 7 with each event, from -300 for event 0, so it identifies the event. The
    // hints run from 999 down to 950 and start again every 50 events: event 49 is (43, 950) and
    // event 50 is (50, 999).
    auto scoreOf = [](int i) { return i * 7 - 300; };
    auto hintsOf = [](int i) { return 999 - i % 50; };
    const int kEventsTotal = 1000;
    // The fixed seed repeats the same targets and delays in every run of the test, but where the
    // child is when the signal arrives still depends on scheduling.
    std::mt19937 rng(12345);
    int eventsSeen = 0, runs = 0;
    const auto start = std::chrono::steady_clock::now();

    while (eventsSeen < kEventsTotal) {
        ++runs;
        // A SIGKILL leaves the page cache intact, so the file system does not
        // matter here; tmpfs keeps the thousand fsyncs cheap.
        const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        const fs::path dir = base / engine::format("sigkill-%d-%d", int(getpid()), runs);
        fs::remove_all(dir);
        fs::create_directories(dir);
        int fds[2];
        // The pipe has to exist before fork() so that both processes inherit its ends.
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            GameHarness::Config config;
            config.writableDir = dir.string();
            GameHarness game(config);
            // The loop has no normal end, so the child never returns into the test runner it was
            // copied from. It leaves only through the signal or _exit().
            for (int i = 0;; ++i) {
                score_global = scoreOf(i);
                hint_global = hintsOf(i);
                game.background();
                // The event is reported only after background() has returned, so a number seen by
                // the parent stands for a finished flush. A pipe write this small is atomic, so
                // the parent never gets half a number. _exit() skips the cleanup inherited from
                // the parent and ends the child normally, which the parent then reports as a
                // failure.
                if (write(fds[1], &i, sizeof i) != sizeof i) _exit(3);
                game.foreground();
            }
        }
        // The parent must drop its own copy of the write end. As long as it stays open, the reads
        // after the kill would never see end of file and the test would hang.
        close(fds[1]);
        // Let the child report a random number of events, then kill it after a
        // random short delay, in the middle of whatever it is doing.
        const int target = std::uniform_int_distribution<int>(5, 250)(rng);
        int last = -1, got = 0, value = 0;
        // The read blocks until the next event arrives. It stops short of `target` only if the
        // child is gone or the read fails.
        while (got < target && read(fds[0], &value, sizeof value) == sizeof value) {
            last = value;
            ++got;
        }
        usleep(std::uniform_int_distribution<int>(0, 400)(rng));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        // The child may have reported more events between the last read and the signal. They are
        // still in the pipe, and without them `last` would be out of date and the file could seem
        // to be several events ahead.
        while (read(fds[0], &value, sizeof value) == sizeof value) {
            last = value;
            ++got;
        }
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child ended on its own: " << status;
        ASSERT_GE(last, 0) << "child reported nothing";
        eventsSeen += got;

        // Anything logged while the file is opened and read counts as a failure, so the kill must
        // not leave a file that the settings complain about.
        engine::Log::startCapture();
        engine::Settings& s = engine::Settings::shared();
        s.close();
        s.open(dir.string());
        // The fallback -99999 lies outside both the scores, which start at -300, and the hints,
        // 950 to 999, so a missing key cannot match any permitted state.
        const int a = s.getInt("a", -99999), b = s.getInt("b", -99999);
        s.close();
        for (const engine::LogEntry& e : engine::Log::takeCaptured()) {
            ADD_FAILURE() << "settings file after kill: " << e.text;
        }
        // The file can be at most one event ahead, because the child has to report event `last` +
        // 1 before it starts the next. For `last` = 10 the permitted pairs are (-230, 989), (-223,
        // 989) and (-223, 988). New hints with the old score are not accepted, as the score is
        // flushed first.
        const bool lastFlushed = a == scoreOf(last) && b == hintsOf(last);
        const bool scoreOfNext = a == scoreOf(last + 1) && b == hintsOf(last);
        const bool bothOfNext = a == scoreOf(last + 1) && b == hintsOf(last + 1);
        EXPECT_TRUE(lastFlushed || scoreOfNext || bothOfNext)
            << "run " << runs << ": last reported event " << last << " (a=" << scoreOf(last) << " b=" << hintsOf(last)
            << "), file holds a=" << a << " b=" << b;
        fs::remove_all(dir);
    }
    // The largest target is 250 and 1000 / 250 = 4, so this checks that the events were spread
    // over several kills.
    EXPECT_GE(runs, 4);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The number of runs and the time taken go into the test report as properties and do not
    // affect the result.
    RecordProperty("runs", runs);
    RecordProperty("seconds", std::to_string(seconds));
}
