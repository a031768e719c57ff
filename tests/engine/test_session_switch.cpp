// The device's session record: off until the shell's native or the stored
// "Record_Session" switches it on (the native's choice over the setting), the
// launch lines kept even while off, and the file in the writable directory or,
// without one, one line and nothing written anywhere.
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Settings.h"
#include "engine/device/SessionRecord.h"
#include "engine/director/Director.h"
#include "engine/jni/Jni.h"
#include "engine/scene/SceneRoot.h"
#include "tests/engine/files_fixture.h"

namespace {

using namespace engine;
using filetest::TempDir;

class SessionSwitch : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(cwd_.path.empty());
        ASSERT_FALSE(dir_.path.empty());
        savedWritable_ = FileUtils::writableDir();
        savedCwd_ = std::filesystem::current_path().string();
        Director::shared().reset();
        FileUtils::setWritableDir("");
        Settings::shared().close();
        session::reset();
        ASSERT_EQ(chdir(cwd_.path.c_str()), 0);
        Log::startCapture();
    }
    void TearDown() override {
        Log::takeCaptured();
        session::reset();
        EXPECT_EQ(chdir(savedCwd_.c_str()), 0);
        Director::shared().reset();
        Settings::shared().close();
        FileUtils::setWritableDir(savedWritable_);
    }
    void storeSwitch(bool on) {
        Settings stored;
        stored.open(dir_.path);
        stored.setBool("Record_Session", on);
        ASSERT_TRUE(stored.flush());
    }
    static bool holds(const std::string& text, const std::string& line) {
        return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
    }

    TempDir cwd_, dir_;
    std::string savedWritable_, savedCwd_;
};

TEST_F(SessionSwitch, OffItKeepsTheLaunchLinesAndNothingAfterTheFirstFrame) {
    session::note("init 1280 800");
    session::frameDrawn(0.25f);
    session::note("back");
    session::frameDrawn(0.25f);
    EXPECT_FALSE(session::recording());
    EXPECT_EQ(session::text(), "init 1280 800\nframe 0.25\n");
    session::store();
    EXPECT_TRUE(std::filesystem::is_empty(cwd_.path));

    // Switched on later: a comment says where, and the calls come in again.
    session::setRecording(true);
    session::note("back");
    const std::string text = session::text();
    EXPECT_NE(text.find("# recording began here"), std::string::npos) << text;
    EXPECT_TRUE(holds(text, "back")) << text;
}

TEST_F(SessionSwitch, TheStoredSettingSwitchesItOnWhenTheDirectoryOpens) {
    storeSwitch(true);
    jni::setWritablePath(dir_.path);
    EXPECT_TRUE(session::recording());
    const std::string text = session::text();
    EXPECT_TRUE(holds(text, "writable-path " + dir_.path)) << text;
    EXPECT_TRUE(holds(text, "setting Record_Session bool true")) << text;

    // Frames in one scene write nothing; the frame a scene takes over writes
    // the record whole where the settings are; a pause again.
    session::frameDrawn(0.5f);
    EXPECT_FALSE(std::filesystem::exists(dir_ / session::kRecordFile));
    Director::shared().runWithScene(Scene::create());
    Director::shared().drawFrame(0.5f);
    session::frameDrawn(0.5f);
    ASSERT_TRUE(std::filesystem::exists(dir_ / session::kRecordFile));
    EXPECT_EQ(filetest::readFile(dir_ / session::kRecordFile), session::text());
    session::note("pause");
    session::store();
    EXPECT_TRUE(holds(filetest::readFile(dir_ / session::kRecordFile), "pause"));
    EXPECT_TRUE(std::filesystem::is_empty(cwd_.path));
}

TEST_F(SessionSwitch, TheShellsChoiceGoesOverTheStoredSetting) {
    storeSwitch(true);
    session::setRecording(false);
    jni::setWritablePath(dir_.path);
    EXPECT_FALSE(session::recording());
    session::frameDrawn(0.5f);
    session::store();
    EXPECT_FALSE(std::filesystem::exists(dir_ / session::kRecordFile));
}

TEST_F(SessionSwitch, WithoutAWritableDirectoryOneLineAndNothingWritten) {
    Settings::shared().open("");  // memory only, as a device before its files directory
    session::setRecording(true);
    session::frameDrawn(0.5f);
    session::store();
    session::store();
    EXPECT_EQ(filetest::countLines(Log::takeCaptured(), "no writable directory: the session record is not written"), 1);
    EXPECT_TRUE(std::filesystem::is_empty(cwd_.path));
}

}  // namespace
