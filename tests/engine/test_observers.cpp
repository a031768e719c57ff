// The engine's observer hooks (Java calls, message boxes, log lines): what an
// observer sees, that it may call back into the engine from inside, and that
// with no observer installed nothing is kept anywhere.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/director/MessageBox.h"
#include "engine/jni/Jni.h"
#include "engine/recorders/Recorders.h"

using namespace engine;
namespace jni = engine::jni;

namespace {

// Each test starts and ends with the recorders in place and empty.
class Observers : public ::testing::Test {
protected:
    // Draining both recorders after installing them drops whatever earlier code left behind, so a
    // test can count records from zero. With the Java VM set to null the calls made here come back
    // as not found, which the first test checks through `found`.
    void SetUp() override {
        jni::setJavaVM(nullptr);
        installRecorders();
        jni::takeRecords();
        takeMessageBoxes();
    }
    // The observers that tests install capture the test body's local vectors by reference, and
    // those are gone once the body returns. They must therefore be replaced here, before anything
    // else calls Java, shows a box or logs.
    void TearDown() override {
        Log::setObserver({});
        installRecorders();
        jni::takeRecords();
        takeMessageBoxes();
    }
};

}  // namespace

TEST_F(Observers, CallObserverSeesEachAttemptWithItsArgumentsInOrder) {
    std::vector<jni::CallRecord> seen;
    jni::setCallObserver([&](const jni::CallRecord& r) { seen.push_back(r); });
    jni::callStaticVoid("org/brambleton/hidden/Analytics", "sendEvent",
                        "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V",
                        {std::string("c"), std::string("a"), std::string("l"), 5});
    // Looking a method up counts as an attempt as well: three calls and this one lookup make the
    // four records expected below.
    jni::MethodInfo info;
    jni::getMethodInfo(info, "org/brambleton/hidden/AppActivity", "adhide", "()V");
    jni::callVoidMethod(nullptr, "org/brambleton/hidden/AppActivity", "adshow", "()V");
    // Three null pointers stand for class, method and signature; the record must still be made,
    // with an empty class name.
    jni::callStaticObjectDiscard(nullptr, nullptr, nullptr);

    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].method, "sendEvent");
    EXPECT_EQ(seen[0].args, (std::vector<jni::Arg>{std::string("c"), std::string("a"), std::string("l"), 5}));
    EXPECT_TRUE(seen[0].isStatic);
    EXPECT_EQ(seen[1].method, "adhide");
    EXPECT_FALSE(seen[1].isStatic);
    EXPECT_TRUE(seen[1].args.empty());
    EXPECT_EQ(seen[2].method, "adshow");
    EXPECT_FALSE(seen[2].isStatic);
    EXPECT_EQ(seen[3].className, "") << "null names reach the observer as empty text";
    for (const auto& r : seen) EXPECT_FALSE(r.found);
    // There is one slot for the call observer, so while the lambda is installed the recorder gets
    // nothing.
    EXPECT_TRUE(jni::takeRecords().empty()) << "the observer replaced the recorder";
}

TEST_F(Observers, WithNoObserverNothingIsKept) {
    jni::setCallObserver({});
    setMessageBoxObserver({});
    // Fifty calls with a 1000-character argument would be easy to notice if they were queued for a
    // later observer.
    for (int i = 0; i < 50; ++i) {
        jni::callStaticVoid("A", "f", "(Ljava/lang/String;)V", {std::string(1000, 'x')});
        messageBox("m", "t");
    }
    // Recorders installed afterwards see only what comes after them.
    installRecorders();
    EXPECT_TRUE(jni::takeRecords().empty());
    EXPECT_TRUE(takeMessageBoxes().empty());
    jni::callStaticVoid("A", "after", "()V");
    messageBox("after", "t");
    auto records = jni::takeRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].method, "after");
    auto boxes = takeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].message, "after");
}

// An observer that calls Java itself, or puts another observer in its place,
// must not deadlock the hook nor lose the call in progress.
TEST_F(Observers, ObserversMayCallBackIntoTheirHook) {
    std::vector<std::string> seen;
    jni::setCallObserver([&](const jni::CallRecord& r) {
        // The name is stored before the nested call is made, which is why "outer" comes ahead of
        // "inner" in the result.
        seen.push_back(r.method);
        if (r.method == "outer") jni::callStaticVoid("A", "inner", "()V");
        if (r.method == "swap") jni::setCallObserver([&](const jni::CallRecord& s) { seen.push_back("new:" + s.method); });
    });
    jni::callStaticVoid("A", "outer", "()V");
    jni::callStaticVoid("A", "swap", "()V");
    jni::callStaticVoid("A", "last", "()V");
    // "swap" appears once and without the "new:" prefix: a call stays with the observer that was
    // in place when it began, and the replacement starts with the next call, "last".
    EXPECT_EQ(seen, (std::vector<std::string>{"outer", "inner", "swap", "new:last"}));

    std::vector<std::string> boxes;
    setMessageBoxObserver([&](const MessageBoxRecord& b) {
        boxes.push_back(b.title + "|" + b.message);
        // The check on "first" ends the recursion, since the nested box carries "second" and opens
        // no further one.
        if (b.message == "first") messageBox("second", "nested");
    });
    messageBox("first", "outer");
    EXPECT_EQ(boxes, (std::vector<std::string>{"outer|first", "nested|second"}));
}

TEST_F(Observers, LogObserverSeesEveryLineAndCaptureReplacesIt) {
    std::vector<LogEntry> seen;
    Log::setObserver([&](const LogEntry& e) { seen.push_back(e); });
    Log::write(LogPriority::Warn, "tagA", "n=%d", 7);
    Log::write(LogPriority::Error, nullptr, "%s", "no tag");
    // A message box also writes a log line, with the title before the message, so two writes and
    // one box give three entries.
    messageBox("body", "head");
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].priority, LogPriority::Warn);
    EXPECT_EQ(seen[0].tag, "tagA");
    EXPECT_EQ(seen[0].text, "n=7");
    EXPECT_EQ(seen[1].tag, "");
    EXPECT_EQ(seen[2].text, "MessageBox: head: body");

    // Capturing takes over the same single slot, so `seen` must stay at three entries from here
    // on.
    Log::startCapture();
    Log::write(LogPriority::Info, "t", "captured");
    EXPECT_EQ(seen.size(), 3u) << "one observer at a time";
    auto captured = Log::takeCaptured();
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(captured[0].text, "captured");

    // Clearing the observer ends the capture too; the line written next must not turn up in the
    // captured list.
    Log::setObserver({});
    Log::write(LogPriority::Info, "t", "nobody");
    EXPECT_TRUE(Log::takeCaptured().empty());
}

// Calls from other threads reach the observer on their own thread, every one.
TEST_F(Observers, CallsFromManyThreadsAllReachTheRecorder) {
    constexpr int kThreads = 4, kEach = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            // Each call carries a number of its own: thread 1 sends 500 to 999, thread 3 sends
            // 1500 to 1999. A lost call can thus be named.
            for (int i = 0; i < kEach; ++i) jni::callStaticVoid("T", "f", "(I)V", {t * kEach + i});
        });
    }
    // All threads must be finished before the records are taken, or late calls would be missing
    // from the count.
    for (auto& th : threads) th.join();
    auto records = jni::takeRecords();
    ASSERT_EQ(records.size(), size_t(kThreads * kEach));
    std::vector<bool> got(kThreads * kEach, false);
    for (const auto& r : records) got[std::get<int>(r.args.at(0))] = true;
    // With exactly 2000 records and all 2000 numbers present, no call can have been recorded twice
    // either.
    for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(got[i]) << "call " << i << " lost";
}
