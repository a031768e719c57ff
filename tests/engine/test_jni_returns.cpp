// Without a Java VM, a replay's stand-in answers the calls that have a result
// with what the device's Java returned, each of its own kind; every other call
// is skipped as before.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/jni/Jni.h"

namespace {

using engine::jni::ReturnValue;

// Installs a function that answers JNI calls in place of a VM and checks what the helpers do with
// its answers. A helper for a call with a result asks standIn, which notes the question in g_asked
// and fills a ReturnValue chosen by method name. The helper then hands the value on if its kind
// fits, and otherwise reports failure. g_asked is global because standIn is a free function with
// no object to keep the list in; the fixture clears it before each test.
std::vector<std::string> g_asked;

// The class name goes into the list but plays no part in the choice. The question is noted before
// the match, so one that gets no answer is listed too. Returning false means there is no value.
bool standIn(const char* className, const char* method, ReturnValue& value) {
    g_asked.push_back(std::string(className) + "." + method);
    if (std::strcmp(method, "playEffect") == 0) {
        // The kind is not set here, unlike in the other branches, so this answer depends on the
        // kind the value arrives with. callStaticInt accepts it as an int.
        value.i = 7001;
    } else if (std::strcmp(method, "isBackgroundMusicPlaying") == 0) {
        value.kind = ReturnValue::Kind::Bool;
        value.b = true;
    } else if (std::strcmp(method, "getEffectsVolume") == 0) {
        value.kind = ReturnValue::Kind::Float;
        value.f = 0.25f;
    } else if (std::strcmp(method, "getAd") == 0) {
        value.kind = ReturnValue::Kind::Object;
        // For an object, b says whether there is one: true gives a non-null jobject, false a null
        // one.
        value.b = true;
    } else if (std::strcmp(method, "getInstance") == 0) {
        value.kind = ReturnValue::Kind::Object;
        value.b = false;
    } else {
        return false;  // nothing queued for it
    }
    return true;
}

struct StandIn : ::testing::Test {
    void SetUp() override {
        g_asked.clear();
        engine::jni::setReturnStandIn(&standIn);
    }
    // Uninstalled after each test, so later tests in the process do not get these answers.
    void TearDown() override { engine::jni::setReturnStandIn(nullptr); }
};

TEST_F(StandIn, AnswersEachKindOfResultWithItsValue) {
    ASSERT_EQ(engine::jni::javaVM(), nullptr);
    int id = 0;
    EXPECT_TRUE(engine::jni::callStaticInt("org/lumo/engine/EngineSound", "playEffect", "(Ljava/lang/String;Z)I",
                                           {std::string("a.ogg"), false}, id));
    EXPECT_EQ(id, 7001);
    bool playing = false;
    EXPECT_TRUE(engine::jni::callStaticBool("org/lumo/engine/EngineMusic", "isBackgroundMusicPlaying", "()Z", {}, playing));
    EXPECT_TRUE(playing);
    // Starts at a value other than the answer, so the comparison shows that the helper wrote it.
    // 0.25 is exact in binary, which is why plain equality works.
    float volume = 1;
    EXPECT_TRUE(engine::jni::callStaticFloat("org/lumo/engine/EngineSound", "getEffectsVolume", "()F", {}, volume));
    EXPECT_EQ(volume, 0.25f);
    // An object stands for one: there or null, and nothing can be called on it.
    jobject ad = engine::jni::callStaticObject("org/brambleton/hidden/AppActivity", "getAd", "()Lx;");
    EXPECT_NE(ad, nullptr);
    EXPECT_FALSE(engine::jni::callVoidMethod(ad, "org/brambleton/hidden/AppActivity", "adshow", "()V"));
    engine::jni::deleteGlobal(ad);
    // Null also results when there is no answer. The list below shows that this question was put.
    EXPECT_EQ(engine::jni::callStaticObject("org/brambleton/hidden/AppActivity", "getInstance", "()Lx;"), nullptr);
    EXPECT_EQ(g_asked, (std::vector<std::string>{"org/lumo/engine/EngineSound.playEffect",
                                                 "org/lumo/engine/EngineMusic.isBackgroundMusicPlaying",
                                                 "org/lumo/engine/EngineSound.getEffectsVolume",
                                                 "org/brambleton/hidden/AppActivity.getAd",
                                                 "org/brambleton/hidden/AppActivity.getInstance"}));
}

TEST_F(StandIn, CallsWithoutAResultOrWithoutAValueAreSkippedAsBefore) {
    EXPECT_FALSE(engine::jni::callStaticVoid("org/lumo/engine/EngineSound", "stopEffect", "(I)V", {3}));
    // A failed call must leave the caller's variable alone, so its starting value acts as the
    // default.
    int untouched = 5;
    EXPECT_FALSE(engine::jni::callStaticInt("org/lumo/engine/EngineSound", "unknown", "()I", {}, untouched));
    EXPECT_EQ(untouched, 5);
    // A value of another kind than the call's result is no answer.
    bool flag = false;
    // standIn does answer playEffect, but with an int. The helper wants a bool and refuses it, yet
    // the question still appears in the list.
    EXPECT_FALSE(engine::jni::callStaticBool("org/lumo/engine/EngineSound", "playEffect", "()Z", {}, flag));
    EXPECT_FALSE(flag);
    EXPECT_EQ(g_asked, (std::vector<std::string>{"org/lumo/engine/EngineSound.unknown",
                                                 "org/lumo/engine/EngineSound.playEffect"}));
}

}  // namespace
