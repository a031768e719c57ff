// JNI support without a Java VM (desktop, headless, these tests): every lookup
// fails, the call is skipped and logged, and the attempt still reaches the
// call observer (here the recorder of tests and hosts).
#include <gtest/gtest.h>

#include <functional>

#include "engine/base/Log.h"
#include "engine/jni/Jni.h"

using namespace engine;
namespace jni = engine::jni;

namespace {

// Makes JNI calls with no VM set and checks the two traces an attempt leaves: a call record and a
// log line. The fixture empties both lists before a test, because they live behind static
// functions and would otherwise carry entries over from earlier work. A test then calls the
// helpers, takes the records and the captured lines, and compares them. Taking empties a list, so
// a take covers just what happened since the one before, and exact counts can be expected.
class JniWithoutVm : public ::testing::Test {
protected:
    // The capture is started first and then emptied, so lines already held when a test begins
    // cannot upset its counts.
    void SetUp() override {
        jni::setJavaVM(nullptr);
        jni::takeRecords();
        Log::startCapture();
        Log::takeCaptured();
    }
};

}  // namespace

TEST_F(JniWithoutVm, NoEnvironmentWithoutAVm) {
    EXPECT_EQ(jni::javaVM(), nullptr);
    EXPECT_EQ(jni::env(), nullptr);
    EXPECT_EQ(jni::toUtf8(nullptr, nullptr), "");
}

TEST_F(JniWithoutVm, EveryWholeCallIsSkippedLoggedAndRecorded) {
    struct Case {
        const char* name;
        // Gives true when the call went through. The object helper returns a pointer instead, so
        // its case turns that into a bool by comparing with nullptr.
        std::function<bool()> call;
        // Filled in the order class name, method, signature, arguments, found, static. The found
        // value is not compared; the loop expects false directly.
        jni::CallRecord want;
    };
    const Case cases[] = {
        {"static void with a string",
         [] { return jni::callStaticVoid("org/brambleton/hidden/AndroidJNI", "SaveImageAndroidJNI", "(Ljava/lang/String;)V",
                                         {std::string("Image_Save.png")}); },
         {"org/brambleton/hidden/AndroidJNI", "SaveImageAndroidJNI", "(Ljava/lang/String;)V", {std::string("Image_Save.png")}, false, true}},
        {"static object, result dropped",
         [] { return jni::callStaticObjectDiscard("org/brambleton/hidden/AppActivity", "showMore", "()Lorg/brambleton/hidden/AppActivity;"); },
         {"org/brambleton/hidden/AppActivity", "showMore", "()Lorg/brambleton/hidden/AppActivity;", {}, false, true}},
        {"static object, result kept",
         [] { return jni::callStaticObject("org/brambleton/hidden/AppActivity", "getAd", "()Lorg/brambleton/hidden/AppActivity;") != nullptr; },
         {"org/brambleton/hidden/AppActivity", "getAd", "()Lorg/brambleton/hidden/AppActivity;", {}, false, true}},
        {"instance void",
         [] { return jni::callVoidMethod(nullptr, "org/brambleton/hidden/AppActivity", "adshow", "()V"); },
         {"org/brambleton/hidden/AppActivity", "adshow", "()V", {}, false, false}},
        {"mixed arguments",
         [] { return jni::callStaticVoid("org/brambleton/hidden/Analytics", "sendEvent",
                                         "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V",
                                         {std::string("c"), std::string("a"), std::string("l"), 5}); },
         {"org/brambleton/hidden/Analytics", "sendEvent", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V",
          {std::string("c"), std::string("a"), std::string("l"), 5}, false, true}},
        {"bool and long",
         [] { return jni::callStaticVoid("X", "f", "(ZJ)V", {true, 12345678901LL}); },
         {"X", "f", "(ZJ)V", {true, 12345678901LL}, false, true}},
    };
    // The cases run one after another on shared lists, so each pass has to leave both the records
    // and the log empty for the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.call()) << "nothing can be found without a VM";
        auto records = jni::takeRecords();
        // Fatal, because the next line reads element 0. It ends the whole test, later cases
        // included.
        ASSERT_EQ(records.size(), 1u);
        const jni::CallRecord& r = records[0];
        EXPECT_EQ(r.className, c.want.className);
        EXPECT_EQ(r.method, c.want.method);
        EXPECT_EQ(r.signature, c.want.signature);
        EXPECT_EQ(r.args, c.want.args);
        EXPECT_FALSE(r.found);
        EXPECT_EQ(r.isStatic, c.want.isStatic);
        auto lines = Log::takeCaptured();
        ASSERT_EQ(lines.size(), 1u) << "one line per failed lookup";
        EXPECT_EQ(lines[0].tag, "JniHelper");
        // rfind with start position 0 can match at the very beginning alone, so this is a test for
        // a prefix.
        EXPECT_EQ(lines[0].text.rfind("Failed to find", 0), 0u) << lines[0].text;
        // The line must give the target in one piece, for example "X.f(ZJ)V" for the last case.
        EXPECT_NE(lines[0].text.find(c.want.className + "." + c.want.method + c.want.signature), std::string::npos)
            << lines[0].text;
    }
}

// One MethodInfo serves all three lookups. The first starts from a stale method id, so a lookup
// that failed without clearing its result would show here.
TEST_F(JniWithoutVm, LookupsFailWithEmptyInfoAndAreRecordedWithoutArguments) {
    jni::MethodInfo info;
    info.methodId = reinterpret_cast<jmethodID>(0x1);  // stale contents must be cleared
    EXPECT_FALSE(jni::getStaticMethodInfo(info, "org/brambleton/hidden/Analytics", "sendScreen", "(Ljava/lang/String;)V"));
    EXPECT_EQ(info.env, nullptr);
    EXPECT_EQ(info.classId, nullptr);
    EXPECT_EQ(info.methodId, nullptr);
    EXPECT_FALSE(jni::getMethodInfo(info, "org/brambleton/hidden/AppActivity", "adhide", "()V"));
    // The null name must not reach a string constructor as it stands; it is recorded as an empty
    // class name, checked below.
    EXPECT_FALSE(jni::getStaticMethodInfo(info, nullptr, "x", "()V")) << "a null class name is a failed lookup";

    auto records = jni::takeRecords();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].method, "sendScreen");
    EXPECT_TRUE(records[0].isStatic);
    // A lookup names a method without calling it, so there are no arguments to record.
    EXPECT_TRUE(records[0].args.empty());
    EXPECT_EQ(records[1].method, "adhide");
    EXPECT_FALSE(records[1].isStatic);
    EXPECT_EQ(records[2].className, "");
    EXPECT_EQ(Log::takeCaptured().size(), 3u);
    EXPECT_TRUE(jni::takeRecords().empty()) << "taking clears the list";
}

// A static call, an instance lookup and an object call go through different helpers but share one
// list, in the order they were made.
TEST_F(JniWithoutVm, RecordsKeepTheirOrderAcrossHelpers) {
    jni::callStaticVoid("A", "one", "()V");
    jni::MethodInfo info;
    jni::getMethodInfo(info, "B", "two", "()V");
    jni::callStaticObjectDiscard("C", "three", "()Ljava/lang/Object;");
    auto records = jni::takeRecords();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].method, "one");
    EXPECT_EQ(records[1].method, "two");
    EXPECT_FALSE(records[1].isStatic);
    EXPECT_EQ(records[2].method, "three");
}
