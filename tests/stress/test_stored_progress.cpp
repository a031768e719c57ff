// Saved progress through the game itself (launch and the background handler)
// when the stored settings file is damaged or cannot be written.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <jni.h>

#include "GameEntry.h"
#include "Globals.h"
#include "LumoButtonImage.h"
#include "MainScreenScene.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Settings.h"
#include "engine/jni/Jni.h"
#include "tests/engine/files_fixture.h"
#include "tests/support/GameHarness.h"

// The engine's natives as the JVM calls them (no JNIEnv is read by these).
extern "C" {
JNIEXPORT void JNICALL Java_org_lumo_engine_EngineRenderer_nativeRender(JNIEnv*, jobject);
JNIEXPORT void JNICALL Java_org_lumo_engine_EngineRenderer_nativeOnPause(JNIEnv*, jobject);
JNIEXPORT void JNICALL Java_org_lumo_engine_EngineRenderer_nativeOnResume(JNIEnv*, jobject);
}

namespace {

namespace fs = std::filesystem;

void nativeRender() { Java_org_lumo_engine_EngineRenderer_nativeRender(nullptr, nullptr); }
void nativeOnPause() { Java_org_lumo_engine_EngineRenderer_nativeOnPause(nullptr, nullptr); }
void nativeOnResume() { Java_org_lumo_engine_EngineRenderer_nativeOnResume(nullptr, nullptr); }
using test::GameHarness;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct TempDir {
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "progress-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

GameHarness::Config inDir(const std::string& dir) {
    GameHarness::Config config;
    config.writableDir = dir;
    return config;
}
GameHarness::Config inDir(const TempDir& dir) { return inDir(dir.path.string()); }

// A directory that holds a player's stored progress.
void storeProgress(const std::string& dir, int score, int hints) {
    engine::Settings stored;
    stored.open(dir);
    stored.setInt("a", score);
    stored.setInt("b", hints);
    ASSERT_TRUE(stored.flush());
}

// The game launched on a device whose files directory is not given yet.
void launchWithoutADirectory(GameHarness& game) {
    engine::FileUtils::setWritableDir("");
    engine::Settings::shared().close();
    game.launch();
}

// A damaged file at launch: the defaults (score 0, 999 hints), one log line,
// the game starts normally, and the next background stores a good file.
TEST(StoredProgress, CorruptFileAtLaunchGivesTheDefaultsAndProgressIsStoredAgain) {
    const std::string damaged[] = {
        "",                                            // torn before the first byte
        "engine-settings 1\ni a 120\n",                // torn before the checksum
        std::string(300, '\xff'),                      // junk
        "engine-settings 1\ni a 120\ni b 3\nchecksum 0123456789abcdef\n",  // wrong checksum
    };
    for (const std::string& data : damaged) {
        SCOPED_TRACE("file of " + std::to_string(data.size()) + " bytes");
        TempDir dir;
        ASSERT_FALSE(dir.path.empty());
        std::ofstream(dir.path / "settings.txt", std::ios::binary) << data;
        {
            // The load the game's start makes (the harness opens the file
            // before it starts collecting log lines, so look at it here).
            engine::Log::startCapture();
            engine::Settings load;
            load.open(dir.path.string());
            int lines = 0;
            for (const engine::LogEntry& e : engine::Log::takeCaptured()) lines += e.text.find("corrupt") != std::string::npos;
            EXPECT_EQ(lines, 1);
        }
        GameHarness game(inDir(dir));
        EXPECT_EQ(score_global, 0);
        EXPECT_EQ(hint_global, 999);
        game.frames(30);
        EXPECT_TRUE(game.sceneIs("SplashActivity"));

        score_global = 35;
        hint_global = 4;
        game.background();
        engine::Settings stored;
        stored.open(dir.path.string());
        EXPECT_EQ(stored.getInt("a", -1), 35);
        EXPECT_EQ(stored.getInt("b", -1), 4);
        EXPECT_EQ(game.countLogContaining("corrupt"), 0) << "the file written at the background reads back clean";
    }
}

// The disk fills up while the game goes to the background: the previous file
// stays as it was, each failed flush logs one line, the game keeps its values
// in memory and goes on, and a later background with room stores new ones.
TEST(StoredProgress, FullDiskAtBackgroundKeepsThePreviousFileAndTheGameGoesOn) {
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    {
        GameHarness game(inDir(dir));
        score_global = 120;
        hint_global = 7;
        game.background();
    }
    const std::string before = readFile(dir.path / "settings.txt");
    ASSERT_FALSE(before.empty());

    // In a child: the file size limit makes every write stop part-way.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int code = 0;
        {
            GameHarness game(inDir(dir));
            if (score_global != 120 || hint_global != 7) code = 10;
            game.foreground();
            score_global = 300;
            hint_global = 2;
            signal(SIGXFSZ, SIG_IGN);
            struct rlimit limit = {16, 16};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) code = 11;
            game.clearLog();
            game.background();
            // Two flushes ("a", then "b"), one line each.
            if (!code && game.countLogContaining("previous file kept") != 2) code = 12;
            game.foreground();
            // Nothing is lost in memory: returning reloads what was set.
            if (!code && (score_global != 300 || hint_global != 2)) code = 13;
            game.frames(30);
            if (!code && !game.sceneIs("SplashActivity")) code = 14;
            game.allowMissingFiles();
        }
        _exit(code);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "the game died when the disk was full";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "see the codes in the child above";
    EXPECT_EQ(readFile(dir.path / "settings.txt"), before) << "the previous file was touched";
    EXPECT_FALSE(fs::exists(dir.path / "settings.txt.tmp")) << "a partial temp file was left";
    for (const auto& entry : fs::directory_iterator(dir.path))
        EXPECT_EQ(entry.path().filename(), "settings.txt") << "a partial temp file was left";

    // Room again: the next background stores the new values.
    GameHarness game(inDir(dir));
    score_global = 305;
    game.background();
    engine::Settings stored;
    stored.open(dir.path.string());
    EXPECT_EQ(stored.getInt("a", -1), 305);
    EXPECT_EQ(stored.getInt("b", -1), 7);
}

// The launch of the game as an ordinary user on a stored file it may not read
// (mode 000) or that is far too large: the launch's own saves never replace
// it; it is moved aside whole, under a name that says why.
TEST(StoredProgress, AFileTheGameCannotReadSurvivesTheLaunch) {
    std::string good;
    {
        TempDir dir;
        GameHarness game(inDir(dir));
        score_global = 120;
        hint_global = 5;
        game.background();
        good = readFile(dir.path / "settings.txt");
    }
    ASSERT_FALSE(good.empty());
    struct Case {
        const char* what;
        std::string bytes;
        mode_t mode;
        const char* aside;
    } cases[] = {
        {"mode 000", good, 0, "settings.txt.unreadable"},
        {"20 MB", good + std::string(20 << 20, ' '), 0644, "settings.txt.too-large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        filetest::TempDir dir;
        const std::string path = dir / "settings.txt";
        filetest::writeFile(path, c.bytes);
        filetest::ownAsChild(path);
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        const int status = filetest::asOrdinaryUser([&] {
            GameHarness::Config config;
            config.writableDir = dir.path;
            GameHarness game(config);  // launches: two flushes of its own
            if (score_global != 0 || hint_global != 999) return 1;
            score_global = 15;
            game.background();
            return 0;
        });
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(readFile(dir / c.aside) == c.bytes) << "the stored progress was not kept whole";
        engine::Settings stored;
        stored.open(dir.path);
        EXPECT_EQ(stored.getInt("a", -1), 15) << "the game stores anew beside it";
    }
}

// On a device before the Java shell names its files directory: the game runs,
// one line says progress is kept in memory, nothing is written anywhere (the
// working directory, "/" on a device, least of all); when the directory comes
// the game takes the progress stored there and stores into it.
TEST(StoredProgress, ADeviceWithoutAWritableDirectoryWritesNothingUntilOneIsGiven) {
    filetest::TempDir cwd, files;
    const fs::path oldCwd = fs::current_path();
    ASSERT_EQ(chdir(cwd.path.c_str()), 0);
    {
        GameHarness::Config config;
        config.launch = false;
        GameHarness game(config);
        launchWithoutADirectory(game);
        EXPECT_EQ(game.countLogContaining("progress is kept in memory"), 1);
        game.frames(30);
        EXPECT_TRUE(game.sceneIs("SplashActivity"));
        score_global = 50;
        game.background();
        game.foreground();
        EXPECT_EQ(score_global, 50) << "kept in memory";
        EXPECT_TRUE(fs::is_empty(cwd.path)) << "written relative to the working directory";

        // The same on a share: no picture, so Java is not asked to share one.
        ASSERT_TRUE(game.open("MainScreenScene"));
        game.clearJava();
        game.clearLog();
        game.layerAs<MainScreenScene>()->ActionOnSettingPanel(game.layerAs<MainScreenScene>()->shareItem());
        EXPECT_EQ(game.countJava("SaveImageAndroidJNI"), 0);
        EXPECT_EQ(game.countLogContaining("nothing shared"), 1);
        EXPECT_TRUE(fs::is_empty(cwd.path));
    }
    ASSERT_EQ(chdir(oldCwd.c_str()), 0);
}

// The files directory named only after the launch, on a device that already
// holds progress there: the game takes the stored score and hints at once and
// stores into that directory from then on.
TEST(StoredProgress, ALateWritableDirectoryBringsTheStoredProgressIn) {
    filetest::TempDir files;
    storeProgress(files.path, 120, 5);
    GameHarness::Config config;
    config.launch = false;
    GameHarness game(config);
    launchWithoutADirectory(game);
    EXPECT_EQ(score_global, 0);
    EXPECT_EQ(hint_global, 999);
    engine::jni::setWritablePath(files.path);
    EXPECT_EQ(score_global, 120);
    EXPECT_EQ(hint_global, 5);
    score_global += 10;
    game.background();
    engine::Settings stored;
    stored.open(files.path);
    EXPECT_EQ(stored.getInt("a", -1), 130);
    EXPECT_EQ(stored.getInt("b", -1), 5);
    EXPECT_EQ(stored.getFloat("Scale_Ratio", -1), 1.0f) << "the launch's values reach the file too";
}

// A device whose files directory holds score 150 and 1000 hints starts
// without a usable one, goes to the background and back, and only then gets
// the directory: the stored progress is kept (the launch's defaults given back
// at the pause never replace it), and what was played meanwhile, before the
// pause and after it, is added to it.
TEST(StoredProgress, APauseBeforeALateWritableDirectoryKeepsTheStoredProgress) {
    struct Case {
        const char* what;
        int pointsBeforePause, hintsUsedBeforePause, pointsAfterPause;
        int score, hints;
    } cases[] = {
        {"nothing played", 0, 0, 0, 150, 1000},
        {"played before and after the pause", 30, 2, 10, 190, 998},
        {"points lost", -25, 0, -5, 120, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        filetest::TempDir files;
        storeProgress(files.path, 150, 1000);
        GameHarness::Config config;
        config.launch = false;
        GameHarness game(config);
        launchWithoutADirectory(game);
        ASSERT_EQ(score_global, 0);
        ASSERT_EQ(hint_global, 999);
        score_global += c.pointsBeforePause;
        hint_global -= c.hintsUsedBeforePause;
        game.background();
        game.foreground();
        score_global += c.pointsAfterPause;
        engine::jni::setWritablePath(files.path);
        EXPECT_EQ(score_global, c.score);
        EXPECT_EQ(hint_global, c.hints);
        game.background();
        engine::Settings stored;
        stored.open(files.path);
        EXPECT_EQ(stored.getInt("a", -1), c.score);
        EXPECT_EQ(stored.getInt("b", -1), c.hints);
    }
}

// Out of file descriptors (EMFILE, as under `prlimit --nofile=4`) when the
// game reads its stored progress: the file is neither moved aside nor written
// over. Launches limited, normal, limited: the normal one's progress is what
// stays. When the error passes before the pause, that pause stores the
// session's play on top of the stored progress.
TEST(StoredProgress, APassingReadErrorAtLaunchNeverCostsTheStoredProgress) {
    filetest::TempDir dir;
    storeProgress(dir.path, 150, 1000);
    // A launch in a child whose settings read fails; the limit lasts the
    // whole run, or passes before the pause. Returns the child's code.
    auto limitedLaunch = [&](bool passesBeforePause, int scoreAfterPause) {
        const pid_t child = fork();
        if (child == 0) {
            int code = 0;
            {
                GameHarness::Config config;
                config.launch = false;
                config.writableDir = dir.path;
                GameHarness game(config);
                engine::Settings::shared().close();
                filetest::DescriptorsUsedUp used;
                if (used.error != EMFILE) code = 10;
                engine::Settings::shared().open(dir.path);
                game.launch();
                if (!code && (score_global != 0 || hint_global != 999)) code = 11;
                score_global += 5;
                if (passesBeforePause) used.release();
                game.background();
                game.foreground();
                if (!code && score_global != scoreAfterPause) code = 12;
                game.allowMissingFiles();  // pictures cannot be read either while it lasts
            }
            _exit(code);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    };
    const std::string stored150 = readFile(dir / "settings.txt");
    EXPECT_EQ(limitedLaunch(false, 5), 0);
    EXPECT_EQ(readFile(dir / "settings.txt"), stored150) << "written over while unreadable";
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"settings.txt"}) << "moved aside";
    {
        GameHarness::Config config;
        config.writableDir = dir.path;
        GameHarness game(config);
        EXPECT_EQ(score_global, 150);
        EXPECT_EQ(hint_global, 1000);
        score_global += 10;
        game.background();
    }
    const std::string stored160 = readFile(dir / "settings.txt");
    EXPECT_EQ(limitedLaunch(false, 5), 0);
    EXPECT_EQ(readFile(dir / "settings.txt"), stored160);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"settings.txt"});

    EXPECT_EQ(limitedLaunch(true, 165), 0);
    engine::Settings stored;
    stored.open(dir.path);
    EXPECT_EQ(stored.getInt("a", -1), 165);
    EXPECT_EQ(stored.getInt("b", -1), 1000);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"settings.txt"});
}

// Through the natives, the banner's squeeze and the ad flag each ask for a
// store; however many ask between two frames, from the GL thread (run at
// once) or from the UI thread (handed over), the frame's end writes the file
// once, with the last values. A pause right after a request, with no frame
// between, stores it before it returns: the process may be killed next.
TEST(StoredProgress, ThroughTheNativesTheSettingsAreWrittenOnceAFrameAndAtOnceAtAPause) {
    filetest::TempDir files;
    GameHarness game(inDir(files.path));
    nativeRender();
    engine::Settings& settings = engine::Settings::shared();
    const uint64_t before = settings.filesWritten();
    // The squeeze (a share of the screen plus 0.01) and the ad flag stored.
    auto expectStored = [&](float ratio, bool adAvailable) {
        engine::Settings file;
        file.open(files.path);
        EXPECT_FLOAT_EQ(file.getFloat("Scale_Ratio", -1), ratio);
        EXPECT_EQ(file.getBool("isAdColonyAdAvailable", !adAvailable), adAvailable);
    };

    // On the GL thread between frames: no frame may follow, so each store is
    // written at once.
    GameEntry::scaleMyView("20");
    GameEntry::isAdColonyAdAvailable();
    GameEntry::scaleMyView("35");
    EXPECT_EQ(settings.filesWritten(), before + 3);
    expectStored(0.36f, true);
    nativeRender();
    EXPECT_EQ(settings.filesWritten(), before + 3) << "a frame that asked for nothing wrote";

    // From the UI thread: handed over to the next frame.
    std::thread java([] {
        for (int i = 0; i < 20; ++i) {
            GameEntry::scaleMyView(std::to_string(40 + i));
            GameEntry::adColonyVideoShown();
            GameEntry::isAdColonyAdAvailable();
        }
        GameEntry::adColonyVideoShown();
    });
    java.join();
    nativeRender();
    EXPECT_EQ(settings.filesWritten(), before + 4) << "the frame's 61 stores are one write";
    expectStored(0.60f, false);

    // A request, then the pause with no frame between; the pause's own two
    // stores (score, hints) are the same one write.
    GameEntry::scaleMyView("10");
    score_global = 70;
    nativeOnPause();
    EXPECT_EQ(settings.filesWritten(), before + 6) << "the request at once, then the pause's two stores as one";
    expectStored(0.11f, false);
    engine::Settings file;
    file.open(files.path);
    EXPECT_EQ(file.getInt("a", -1), 70);
    nativeOnResume();
    game.clearLog();
}

// The shell names another files directory while the game runs (one usable
// directory, then another that holds stored progress): its stored score and
// hints are what the game plays on with, plus what was played since the last
// store, the same rule as for a late directory. The first directory's file
// is left as it was.
TEST(StoredProgress, AnotherWritableDirectoryBringsItsStoredProgressIn) {
    struct Case {
        const char* what;
        bool pauseBeforeTheSwitch;  // the points played are stored in the first directory then
        int score, hints;           // in the game and in the second directory
    } cases[] = {
        {"played since the last store", false, 160, 998},
        {"stored in the first directory before the switch", true, 150, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        filetest::TempDir first, second;
        storeProgress(first.path, 40, 7);
        storeProgress(second.path, 150, 1000);
        GameHarness game(inDir(first.path));
        nativeRender();
        ASSERT_EQ(score_global, 40);
        ASSERT_EQ(hint_global, 7);
        score_global += 10;
        hint_global -= 2;
        if (c.pauseBeforeTheSwitch) {
            nativeOnPause();
            nativeOnResume();
            nativeRender();
        }
        const std::string firstFile = readFile(first / "settings.txt");
        engine::jni::setWritablePath(second.path);
        nativeRender();
        EXPECT_EQ(score_global, c.score);
        EXPECT_EQ(hint_global, c.hints);
        nativeOnPause();
        engine::Settings stored;
        stored.open(second.path);
        EXPECT_EQ(stored.getInt("a", -1), c.score);
        EXPECT_EQ(stored.getInt("b", -1), c.hints);
        EXPECT_EQ(readFile(first / "settings.txt"), firstFile) << "the first directory's file was written";
        nativeOnResume();
        game.clearLog();
    }
}

}  // namespace
