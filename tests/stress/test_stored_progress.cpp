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

#include "Globals.h"
#include "tests/support/GameHarness.h"

namespace {

namespace fs = std::filesystem;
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

GameHarness::Config inDir(const TempDir& dir) {
    GameHarness::Config config;
    config.writableDir = dir.path.string();
    return config;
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

    // Room again: the next background stores the new values.
    GameHarness game(inDir(dir));
    score_global = 305;
    game.background();
    engine::Settings stored;
    stored.open(dir.path.string());
    EXPECT_EQ(stored.getInt("a", -1), 305);
    EXPECT_EQ(stored.getInt("b", -1), 7);
}

}  // namespace
