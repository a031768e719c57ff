// EngineHelper.nativeSetWritablePath: which directories are taken, that a
// refused one leaves nothing written anywhere, and the hand-over to the
// engine thread once the game runs.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/base/FileUtils.h"
#include "engine/base/GLView.h"
#include "engine/base/Log.h"
#include "engine/base/Settings.h"
#include "engine/director/Director.h"
#include "engine/jni/Jni.h"
#include "tests/engine/files_fixture.h"

namespace {

using namespace engine;
using filetest::TempDir;

class WritablePath : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(cwd_.path.empty());
        savedWritable_ = FileUtils::writableDir();
        savedCwd_ = std::filesystem::current_path().string();
        Director::shared().reset();
        FileUtils::setWritableDir("");
        Settings::shared().close();
        // Anything written relative to the working directory shows up here.
        ASSERT_EQ(chdir(cwd_.path.c_str()), 0);
        Log::startCapture();
    }
    void TearDown() override {
        Log::takeCaptured();
        EXPECT_EQ(chdir(savedCwd_.c_str()), 0);
        Director::shared().reset();
        Settings::shared().close();
        FileUtils::setWritableDir(savedWritable_);
    }
    int logged(const std::string& text) { return filetest::countLines(Log::takeCaptured(), text); }

    TempDir cwd_;
    std::string savedWritable_, savedCwd_;
};

// What a device meets before the shell names its files directory, and after
// a name that cannot be used: values in memory, nothing on disk, one line.
TEST_F(WritablePath, RefusedDirectoriesLeaveEverythingInMemory) {
    TempDir dir;
    filetest::writeFile(dir / "plain", "x");
    const std::optional<std::string> refused[] = {
        std::nullopt, std::string(""), std::string("relative/files"), std::string("files"),
        dir / "plain", dir / "plain/under", std::string("/proc/self/files"),
        // Up to the NUL a usable directory: the Java string names another.
        dir.path + std::string("\0/elsewhere", 11),
    };
    Settings& settings = Settings::shared();
    settings.open(FileUtils::writableDir());  // the game's launch on a device
    EXPECT_EQ(logged("kept in memory"), 1);
    settings.setInt("a", 40);
    for (const auto& path : refused) {
        SCOPED_TRACE(path ? "\"" + *path + "\"" : "null");
        jni::setWritablePath(path);
        EXPECT_EQ(logged("nativeSetWritablePath"), 1);
        EXPECT_EQ(FileUtils::writableDir(), "");
        EXPECT_FALSE(settings.isWritable());
        EXPECT_FALSE(settings.flush());
        EXPECT_EQ(settings.getInt("a"), 40);
    }
    EXPECT_TRUE(std::filesystem::is_empty(cwd_.path)) << "something was written in the working directory";
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"plain"});
    // Refused for what it is, not for what the C library makes of it.
    jni::setWritablePath(dir.path + std::string("\0/elsewhere", 11));
    EXPECT_EQ(logged("the path holds a NUL character; progress is kept in memory"), 1);
}

TEST_F(WritablePath, AReadOnlyDirectoryIsRefusedForAnOrdinaryUser) {
    TempDir dir;
    ASSERT_EQ(chmod(dir.path.c_str(), 0555), 0);
    const int status = filetest::asOrdinaryUser([&] {
        Log::startCapture();
        Settings::shared().open("");
        Settings::shared().setInt("a", 40);
        jni::setWritablePath(dir.path);
        if (filetest::countLines(Log::takeCaptured(), "nativeSetWritablePath") != 1) return 1;
        if (!FileUtils::writableDir().empty() || Settings::shared().isWritable()) return 2;
        return 0;
    });
    chmod(dir.path.c_str(), 0755);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path));
}

// A usable directory takes the settings and the share picture, and what was
// kept in memory is written there at once.
TEST_F(WritablePath, AUsableDirectoryTakesWhatWasKeptInMemory) {
    TempDir dir;
    Settings& settings = Settings::shared();
    settings.open("");
    settings.setInt("a", 40);
    settings.setBool("Ad_Gravity_Bottom", true);
    jni::setWritablePath(dir.path + "/files/");
    EXPECT_EQ(FileUtils::writableDir(), dir.path + "/files/");
    EXPECT_EQ(settings.path(), dir.path + "/files/settings.txt");
    EXPECT_TRUE(settings.isWritable());
    Settings stored;
    stored.open(dir.path + "/files");
    EXPECT_EQ(stored.getInt("a"), 40);
    EXPECT_TRUE(stored.getBool("Ad_Gravity_Bottom"));
    EXPECT_TRUE(std::filesystem::is_empty(cwd_.path));
}

// Once the game runs, a call from another Java thread waits for the engine
// thread: the settings are never touched from two threads.
TEST_F(WritablePath, ACallFromAnotherThreadTakesEffectOnTheEngineThread) {
    TempDir dir;
    Director& director = Director::shared();
    director.setOpenGLView(&GLView::shared());
    director.setEngineThreadToCurrent();
    Settings::shared().open("");
    std::thread java([&] { jni::setWritablePath(dir.path); });
    java.join();
    EXPECT_EQ(FileUtils::writableDir(), "");
    EXPECT_FALSE(Settings::shared().isWritable());
    director.runPendingCalls();
    EXPECT_EQ(FileUtils::writableDir(), dir.path + "/");
    EXPECT_TRUE(Settings::shared().isWritable());
}

// Out of file descriptors (EMFILE) when the directory comes: a passing error,
// so the directory is kept, with one line, and the next store, once
// descriptors are back, reads and writes it. A lasting error (a path under a
// regular file) stays refused.
TEST_F(WritablePath, ADirectoryGivenWhileDescriptorsAreUsedUpIsStoredToOnceTheyAreBack) {
    TempDir dir;
    Settings& settings = Settings::shared();
    settings.open("");
    settings.setInt("a", 40);
    logged("");
    {
        filetest::DescriptorsUsedUp used;
        ASSERT_EQ(used.error, EMFILE);
        jni::setWritablePath(dir.path);
        const std::vector<LogEntry> log = Log::takeCaptured();
        EXPECT_EQ(filetest::countLines(log, "progress is kept in memory") +
                      filetest::countLines(log, "progress kept in memory"),
                  1);
        EXPECT_EQ(filetest::countLines(log, "nativeSetWritablePath"), 0) << "refused";
        settings.setInt("b", 3);
        EXPECT_FALSE(settings.flush()) << "written while no descriptor is free";
    }
    EXPECT_EQ(FileUtils::writableDir(), dir.path + "/");
    settings.setInt("a", 50);
    EXPECT_TRUE(settings.flush());
    Settings stored;
    stored.open(dir.path);
    EXPECT_EQ(stored.getInt("a"), 50);
    EXPECT_EQ(stored.getInt("b"), 3);

    filetest::writeFile(dir / "plain", "x");
    jni::setWritablePath(dir / "plain/under");
    EXPECT_EQ(logged("nativeSetWritablePath"), 1);
    EXPECT_EQ(settings.path(), dir / "settings.txt");
}

}  // namespace
