// The hand-over queue of calls from other threads (Director::runOnEngineThread):
// a caller never waits, a kind whose later call supersedes keeps only its
// latest, every other kind keeps its newest calls up to the bound, and what is
// dropped is counted in one line a kind.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/director/Director.h"

namespace {

using engine::Director;
using Pending = Director::Pending;

class HandOverQueue : public ::testing::Test {
protected:
    void SetUp() override {
        Director::shared().reset();
        engine::Log::startCapture();
    }
    void TearDown() override {
        engine::Log::takeCaptured();
        Director::shared().reset();
    }
    std::vector<std::string> dropLines() {
        std::vector<std::string> lines;
        for (const auto& e : engine::Log::takeCaptured())
            if (e.text.find("hand-over:") != std::string::npos) lines.push_back(e.text);
        return lines;
    }
};

// No frame comes (the app in the background): the caller still returns at
// once, whatever it sends; the newest calls of its kind are kept, in order.
TEST_F(HandOverQueue, ACallerBeyondTheBoundIsNeverHeldAndTheOldestOfItsKindGo) {
    Director& d = Director::shared();
    const size_t total = Director::kMaxPendingPerKind * 3 + 17;
    std::vector<size_t> ran;
    std::thread java([&] {
        for (size_t i = 0; i < total; ++i) d.runOnEngineThread("share", Pending::Each, [&ran, i] { ran.push_back(i); });
        d.runOnEngineThread("box", Pending::Each, [&ran] { ran.push_back(9999); });
    });
    java.join();  // would hang at the bound if the caller waited for a frame
    EXPECT_TRUE(ran.empty()) << "nothing runs before the frame";
    d.runPendingCalls();
    ASSERT_EQ(ran.size(), Director::kMaxPendingPerKind + 1);
    for (size_t i = 0; i < Director::kMaxPendingPerKind; ++i)
        ASSERT_EQ(ran[i], total - Director::kMaxPendingPerKind + i) << "the newest kept, in order";
    EXPECT_EQ(ran.back(), 9999u) << "another kind keeps its own calls";
    const std::vector<std::string> lines = dropLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(std::to_string(total - Director::kMaxPendingPerKind) + " earlier share calls dropped"),
              std::string::npos)
        << lines[0];
    // The count starts again at the next frame.
    d.runOnEngineThread("share", Pending::Each, [] {});
    d.runPendingCalls();
    EXPECT_TRUE(dropLines().empty());
}

// A superseding kind keeps one call, the latest, in the place of that call
// among the others; each kind on its own.
TEST_F(HandOverQueue, ALaterCallOfASupersedingKindTakesThePlaceOfTheEarlier) {
    struct Call {
        const char* kind;
        Pending policy;
        char tag;
    };
    const struct {
        std::vector<Call> calls;
        std::string ran;
    } cases[] = {
        {{{"scale", Pending::Latest, 'a'}, {"scale", Pending::Latest, 'b'}, {"scale", Pending::Latest, 'c'}}, "c"},
        {{{"scale", Pending::Latest, 'a'}, {"box", Pending::Each, 'x'}, {"scale", Pending::Latest, 'b'}}, "xb"},
        {{{"box", Pending::Each, 'x'}, {"scale", Pending::Latest, 'a'}, {"box", Pending::Each, 'y'}}, "xay"},
        {{{"path", Pending::Latest, 'p'}, {"scale", Pending::Latest, 'a'}, {"path", Pending::Latest, 'q'},
          {"scale", Pending::Latest, 'b'}},
         "qb"},
    };
    Director& d = Director::shared();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ran);
        std::string ran;
        std::thread java([&] {
            for (const Call& call : c.calls) {
                const char tag = call.tag;
                d.runOnEngineThread(call.kind, call.policy, [&ran, tag] { ran += tag; });
            }
        });
        java.join();
        d.runPendingCalls();
        EXPECT_EQ(ran, c.ran);
        EXPECT_TRUE(dropLines().empty()) << "superseded calls are not dropped ones";
    }
    // A hundred thousand reports with no frame: one waits, and it is the last.
    int last = 0, runs = 0;
    for (int i = 1; i <= 100000; ++i) d.runOnEngineThread("scale", Pending::Latest, [&last, &runs, i] { last = i, ++runs; });
    d.runPendingCalls();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(last, 100000);
}

}  // namespace
