// The hosts' shared parts: script lines, options, the JSON writer and the dump.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/audio/Audio.h"
#include "engine/base/GLView.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/base/Settings.h"
#include "engine/director/Director.h"
#include "engine/host/Host.h"
#include "engine/jni/Jni.h"
#include "engine/scene/Layer.h"
#include "engine/scene/SceneRoot.h"

using namespace engine;
using namespace engine::host;

namespace {

// Builds strings from literals, so that comparing with parsed arguments goes by content and not by
// pointer.
std::vector<std::string> v(std::initializer_list<const char*> items) { return {items.begin(), items.end()}; }

}  // namespace

// A # opens a comment only at the start of a word: "frames 10 # then look" keeps just 10, while
// "out#1.png" stays whole. A blank or comment-only line gives an empty name and no arguments
// instead of an error.
TEST(ScriptLine, SplitsCommandsArgumentsAndComments) {
    struct Case {
        const char* line;
        const char* name;
        std::vector<std::string> args;
    };
    // Tabs and a trailing "\r\n" separate words just as spaces do. After java and its method name
    // one space is eaten and the rest is kept: two spaces before "85 percent " leave " 85 percent
    // ".
    const Case cases[] = {
        {"wait 1.5", "wait", v({"1.5"})},
        {"  tap   240\t160  ", "tap", v({"240", "160"})},
        {"down 2 10 20\r\n", "down", v({"2", "10", "20"})},
        {"dump", "dump", {}},
        {"", "", {}},
        {"   \t ", "", {}},
        {"# a comment", "", {}},
        {"   # indented comment", "", {}},
        {"frames 10 # then look", "frames", v({"10"})},
        {"screenshot out#1.png", "screenshot", v({"out#1.png"})},
        // java keeps the rest of the line whole, spaces and all
        {"java ScaleMyView  85 percent ", "java", v({"ScaleMyView", " 85 percent "})},
        {"java ScaleMyView abc", "java", v({"ScaleMyView", "abc"})},
        {"java ScaleMyView", "java", v({"ScaleMyView"})},
        {"java saveShareCallback # not a comment here", "java", v({"saveShareCallback", "# not a comment here"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The 7 is an arbitrary line number; it must come back unchanged even for lines that hold
        // no command.
        Command cmd = parseLine(c.line, 7);
        EXPECT_EQ(cmd.line, 7);
        EXPECT_EQ(cmd.name, c.name);
        EXPECT_EQ(cmd.args, c.args);
    }
}

// A value may follow as the next word or after "=". Words the parser does not know land in rest in
// their given order, without the program name.
TEST(HostOptions, TakesKnownOptionsAndPassesTheRestOn) {
    std::vector<std::string> args = {"prog", "--headless", "--surface", "800x480", "--script=s.txt",
                                     "--assets", "A", "--writable", "W", "extra"};
    // These pointers lead into the strings of args, so args must not grow or change while argv is
    // in use.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    Options o;
    std::string error;
    ASSERT_TRUE(parseOptions(int(argv.size()), argv.data(), o, error)) << error;
    EXPECT_EQ(o.surfaceWidth, 800);
    EXPECT_EQ(o.surfaceHeight, 480);
    EXPECT_EQ(o.script, "s.txt");
    EXPECT_EQ(o.assets, "A");
    EXPECT_EQ(o.writable, "W");
    EXPECT_EQ(o.rest, v({"--headless", "extra"}));

    Options defaults;
    EXPECT_EQ(defaults.surfaceWidth, 1280);
    EXPECT_EQ(defaults.surfaceHeight, 800);
}

TEST(HostOptions, RejectsBadValuesWithAMessage) {
    // The sizes fail for a missing height, a zero, letters, a third number, a minus sign and a too
    // large width; the last three rows lack a value, or have an empty one after "=".
    const std::vector<std::vector<std::string>> bad = {
        {"prog", "--surface", "800"},       {"prog", "--surface", "0x480"},   {"prog", "--surface", "axb"},
        {"prog", "--surface", "800x480x2"}, {"prog", "--surface", "-5x10"},   {"prog", "--surface", "99999x10"},
        {"prog", "--surface"},              {"prog", "--script"},             {"prog", "--assets="},
    };
    // Each row is copied because bad is const and argv needs pointers to writable characters.
    for (auto args : bad) {
        std::string joined;
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
            joined += a + " ";
        }
        SCOPED_TRACE(joined);
        Options o;
        std::string error;
        EXPECT_FALSE(parseOptions(int(argv.size()), argv.data(), o, error));
        EXPECT_FALSE(error.empty());
        // Width may be stored only once the whole size is accepted: "800" or "800x480x2" must not
        // leave 800 behind.
        EXPECT_EQ(o.surfaceWidth, 1280) << "a rejected size leaves the default";
    }
}

TEST(JsonWriter, NestsWithCommasInTheRightPlaces) {
    Json j;
    j.beginObject();
    j.key("a").value(1);
    // Mixes scalars with an empty object and an empty array, so a comma must follow a closed
    // container but never an opening bracket or a key.
    j.key("b").beginArray().value("x").value(true).null().beginObject().endObject().beginArray().endArray().endArray();
    j.key("c").beginObject().key("d").value(2.5).key("e").value(false).endObject();
    j.key("f").raw("[1,2]");
    // The float must print as 0.91, not with the extra digits it shows when widened to double.
    j.key("g").value(0.91f).key("h").value(-3LL).key("i").value(7u);
    j.endObject();
    EXPECT_EQ(j.str(), R"({"a":1,"b":["x",true,null,{},[]],"c":{"d":2.5,"e":false},"f":[1,2],"g":0.91,"h":-3,"i":7})");
}

// Each number that is not finite still takes its place as null, so the array keeps its length and
// positions; 1e300 is large but finite and stays a number.
TEST(JsonWriter, NumbersThatJsonCannotHoldBecomeNull) {
    Json j;
    j.beginArray().value(std::nan("")).value(INFINITY).value(-INFINITY).value(float(NAN)).value(1e300).endArray();
    EXPECT_EQ(j.str(), "[null,null,null,null,1e+300]");
}

// Valid multi-byte text passes unchanged, while in a bad sequence each byte becomes its own
// U+FFFD: the two bytes of "\xC0\xAF" give two marks, the four of "\xF4\x90\x80\x80" give four.
TEST(JsonWriter, QuotesEscapesAndRepairsInvalidUtf8) {
    struct Case {
        const char* name;
        std::string in;
        std::string out;
    };
    const std::string fffd = "\xEF\xBF\xBD";
    // Strings with an embedded zero need the explicit length, since the constructor from a bare
    // pointer stops at the zero. The literal "a\x80" "b" is split because b is a hex digit and
    // would otherwise join the escape.
    const Case cases[] = {
        {"plain", "hello", "\"hello\""},
        {"quote and backslash", "a\"b\\c", R"("a\"b\\c")"},
        {"control characters", std::string("\n\r\t\b\f\x01\x1f", 7), R"("\n\r\t\b\f\u0001\u001f")"},
        {"embedded zero", std::string("a\0b", 3), R"("a\u0000b")"},
        {"valid multi-byte", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8D\x94", "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8D\x94\""},
        {"lone continuation byte", "a\x80" "b", "\"a" + fffd + "b\""},
        {"truncated sequence at the end", "ab\xE2\x82", "\"ab" + fffd + fffd + "\""},
        {"overlong slash", "\xC0\xAF", "\"" + fffd + fffd + "\""},
        {"overlong three bytes", "\xE0\x80\xAF", "\"" + fffd + fffd + fffd + "\""},
        {"encoded surrogate", "\xED\xA0\x80", "\"" + fffd + fffd + fffd + "\""},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\"" + fffd + fffd + fffd + fffd + "\""},
        {"invalid lead byte", "\xFF", "\"" + fffd + "\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Json::quote(c.in), c.out);
        Json j;
        j.beginObject().key(c.in).value(c.in).endObject();
        EXPECT_EQ(j.str(), "{" + c.out + ":" + c.out + "}") << "keys are quoted the same way";
    }
}

namespace {

class DumpGame : public HostGame {
public:
    void surfaceCreated(int, int) override {}
    void enterBackground() override {}
    void enterForeground() override {}
    // Called while the dump's object is still open, so it adds only key and value pairs and must
    // not close the object.
    void addDumpFields(Json& json) override { json.key("extra").value(42); }
};

// Its name is what the dump must report as "scene": the layer inside the scene, not the scene that
// holds it.
class TitleLayer : public Layer {
public:
    const char* className() const override { return "TitleLayer"; }
};

}  // namespace

// Settings, log, audio and Java records are shared by the whole process, so leftovers of earlier
// tests are drained first. The checks are EXPECT, not ASSERT, so that a failed one still reaches
// the cleanup at the end.
TEST(HostDump, HoldsSceneStateSettingsAndWhatHappenedSinceTheLastDump) {
    Director& d = Director::shared();
    d.reset();
    GLView::shared().setDesignResolutionSize(480, 320, GLView::Policy::ExactFit);
    auto dir = std::filesystem::temp_directory_path() / ("host_dump_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    Settings& settings = Settings::shared();
    settings.close();
    settings.open(dir.string());
    // Keys are set out of order on purpose of the check below, which wants them in byte order:
    // capitals first, so "Ad_Gravity_Bottom", "Scale_Ratio", then "a".
    settings.setInt("a", 120);
    settings.setBool("Ad_Gravity_Bottom", true);
    settings.setFloat("Scale_Ratio", 0.91f);

    RecordingAudioEngine rec;
    setAudioEngine(&rec);
    jni::takeRecords();
    Log::startCapture();
    Log::takeCaptured();

    Scene* scene = Scene::create();
    auto* layer = new TitleLayer();
    layer->init();
    scene->addChild(layer);
    // Gives up the reference held since new; it has to come after addChild, when the scene holds
    // the layer.
    layer->release();
    scene->setScaleY(0.85f);
    scene->setAnchorPoint(Point(0.5f, 1.0f));
    d.runWithScene(scene);
    d.drawFrame(1.0f / 60);

    unsigned id = audio().playEffect("correct.ogg", false);
    audio().setBackgroundMusicVolume(0.3f);
    jni::callStaticObjectDiscard("org/brambleton/hidden/AppActivity", "showMore", "()Lorg/brambleton/hidden/AppActivity;");
    Log::takeCaptured();  // the failed lookup's line
    // The only line left in the capture, as the dump must show exactly one; its quotes check that
    // log text is escaped.
    Log::write(LogPriority::Debug, "GoogleAnalyticsJni", "called \"%s\"", "x");

    DumpGame game;
    std::string dump = dumpJson(game);
    EXPECT_EQ(dump.find('\n'), std::string::npos) << "one line";
    EXPECT_NE(dump.find(R"("scene":"TitleLayer")"), std::string::npos) << dump;
    EXPECT_NE(dump.find(R"("stack":1)"), std::string::npos) << dump;
    EXPECT_NE(dump.find(R"("scale_y":0.85)"), std::string::npos) << dump;
    EXPECT_NE(dump.find(R"("anchor":[0.5,1])"), std::string::npos) << dump;
    EXPECT_NE(dump.find(R"("settings":{"Ad_Gravity_Bottom":true,"Scale_Ratio":0.91,"a":120})"), std::string::npos) << dump;
    EXPECT_NE(dump.find(R"("log":[{"priority":"D","tag":"GoogleAnalyticsJni","text":"called \"x\""}])"), std::string::npos) << dump;
    EXPECT_NE(dump.find(R"({"call":"playEffect","args":["correct.ogg",false],"id":)" + std::to_string(id) + "}"),
              std::string::npos) << dump;
    EXPECT_NE(dump.find(R"({"call":"setBackgroundMusicVolume","args":[0.3],"id":0})"), std::string::npos) << dump;
    // The pattern stops after "found":false without a closing brace, so a record may carry further
    // fields.
    EXPECT_NE(dump.find(R"("java":[{"class":"org/brambleton/hidden/AppActivity","method":"showMore","signature":"()Lorg/brambleton/hidden/AppActivity;","args":[],"found":false)"),
              std::string::npos) << dump;
    EXPECT_NE(dump.find(R"("extra":42})"), std::string::npos) << "the game's fields close the object: " << dump;

    // Making a dump takes the recorded lists with it, so a second one right after shows them
    // empty.
    std::string second = dumpJson(game);
    EXPECT_NE(second.find(R"("log":[],"audio":[],"java":[])"), std::string::npos) << "lists restart empty: " << second;

    // The engine holds a pointer to rec, a local, which must be taken back before this function
    // returns.
    setAudioEngine(nullptr);
    d.reset();
    settings.close();
    std::filesystem::remove_all(dir);
}

namespace engine::host {
namespace {

// Reads the raw bytes in blocks of up to 4096; a file that cannot be opened gives an empty string,
// the same as an empty file.
std::string fileText(const std::filesystem::path& p) {
    std::string text;
    if (FILE* f = std::fopen(p.c_str(), "rb")) {
        char buf[4096];
        size_t got;
        while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, got);
        std::fclose(f);
    }
    return text;
}

// Two desktop windows on one writable directory: the second loads the stored
// progress but never writes over the first's.
TEST(HostSettings, ASecondInstanceOnOneDirectoryStoresNothingAndSaysWhoKeepsProgress) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("host-lock-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Settings& settings = Settings::shared();
    settings.close();
    settings.open(dir.string());
    settings.setInt("a", 120);
    ASSERT_TRUE(settings.flush());
    settings.close();
    // The reference for the later comparison, read after flush and close so that it holds what is
    // really on disk.
    const std::string stored = fileText(dir / "settings.txt");

    // Two pipes keep the processes in step: ready tells the parent how the child's lock attempt
    // went, done tells the child when it may exit.
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t first = fork();
    ASSERT_GE(first, 0);
    if (first == 0) {  // the instance already running
        files::DirectoryLock lock;
        long holder = 0;
        std::string why;
        const char ok = lock.tryAcquire(dir.string(), holder, why) ? 1 : 0;
        // The result is sent even when the lock failed, so the parent's read returns and its check
        // fails instead of waiting. The child leaves through _exit, which skips the test
        // framework's own shutdown and also the destructor of lock: the lock has to end with the
        // process.
        if (write(ready[1], &ok, 1) != 1) _exit(2);
        char byte;
        if (read(done[0], &byte, 1) != 1) _exit(3);
        _exit(0);
    }
    char ok = 0;
    // Waits until the child has tried for the lock; without this the parent could get there first
    // and become the holder.
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 1);

    Log::startCapture();
    Log::takeCaptured();
    files::DirectoryLock second;
    openSettingsForOneInstance(dir.string(), second);
    EXPECT_FALSE(second.held());
    EXPECT_TRUE(settings.isOpen());
    EXPECT_FALSE(settings.isWritable());
    EXPECT_EQ(settings.getInt("a"), 120) << "the second instance still shows the stored progress";
    settings.setInt("a", 5);
    settings.flush();
    EXPECT_EQ(fileText(dir / "settings.txt"), stored) << "the first instance's file is untouched";
    bool said = false;
    for (const auto& line : Log::takeCaptured())
        said = said || line.text.find("progress is kept by the instance already running (pid " +
                                      std::to_string(first) + ")") != std::string::npos;
    EXPECT_TRUE(said) << "one line names the instance that keeps the progress";

    const char byte = 1;
    ASSERT_EQ(write(done[1], &byte, 1), 1);
    // Waiting for the child's end, not just sending the byte, makes sure its lock is gone before
    // next tries for it.
    waitpid(first, nullptr, 0);
    for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);

    // With the first instance gone, the next one stores again.
    settings.close();
    // A fresh lock object on the same directory: this time it is held, and the settings open
    // writable.
    files::DirectoryLock next;
    openSettingsForOneInstance(dir.string(), next);
    EXPECT_TRUE(next.held());
    EXPECT_TRUE(settings.isWritable());

    settings.close();
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace engine::host

