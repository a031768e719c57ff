// nativeRender's frame time (the monotonic time since the previous frame,
// clamped).
#include <gtest/gtest.h>
#include <jni.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/base/Scheduler.h"
#include "engine/device/EngineNatives.h"
#include "engine/director/Director.h"

extern "C" JNIEXPORT void JNICALL Java_org_lumo_engine_EngineRenderer_nativeRender(JNIEnv*, jobject);
extern "C" JNIEXPORT void JNICALL Java_org_lumo_engine_EngineRenderer_nativeOnResume(JNIEnv*, jobject);

namespace {

using engine::Director;
using engine::Scheduler;

class FrameClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::shared().reset();
        Director::shared().setEngineThreadToCurrent();
        engine::jni::setFrameClock([this] { return now_; });
        id_ = Scheduler::shared().schedulePerFrame([this](float dt) { steps_.push_back(dt); });
    }
    void TearDown() override {
        Scheduler::shared().unschedulePerFrame(id_);
        engine::jni::setFrameClock(nullptr);
        Director::shared().reset();
    }
    // Advances the injected clock by `ms` and renders one frame.
    void frameAfter(double ms) {
        now_ += int64_t(ms * 1e6);
        Java_org_lumo_engine_EngineRenderer_nativeRender(nullptr, nullptr);
    }
    int64_t now_ = 5'000'000'000;
    int id_ = 0;
    std::vector<float> steps_;
};

TEST_F(FrameClockTest, StepsAreTheTimeBetweenFramesUpToTheClamp) {
    struct Case {
        double ms;     // since the previous frame
        double step;   // seconds the game advances
    } cases[] = {
        {0, 1.0 / 60},  // the first frame takes the frame interval
        {1000.0 / 30, 1.0 / 30}, {1000.0 / 120, 1.0 / 120}, {1000.0 / 90, 1.0 / 90},
        {0, 0},           // two frames at the same instant
        {99, 0.099},      // just under the clamp
        {5000, 0.1},      // a stall
        {-20, 0},         // a clock that went back never runs the game backwards
        {16, 0.016},
    };
    for (const Case& c : cases) frameAfter(c.ms);
    ASSERT_EQ(steps_.size(), std::size(cases));
    for (size_t i = 0; i < steps_.size(); ++i) EXPECT_NEAR(steps_[i], cases[i].step, 1e-6) << "frame " << i;
    EXPECT_EQ(engine::jni::kMaxFrameStep, 0.1);
}

TEST_F(FrameClockTest, ThreeSecondsAtAnyRateAddUpToThreeSeconds) {
    for (int rate : {30, 60, 90, 120}) {
        steps_.clear();
        engine::jni::restartFrameClock();
        frameAfter(0);  // the first frame (interval)
        steps_.clear();
        double total = 0;
        for (int i = 1; i <= 3 * rate; ++i) {
            // Whole nanoseconds, as a real clock reads.
            now_ = 5'000'000'000 + int64_t(i) * 1'000'000'000 / rate;
            Java_org_lumo_engine_EngineRenderer_nativeRender(nullptr, nullptr);
        }
        for (float s : steps_) total += s;
        EXPECT_NEAR(total, 3.0, 1e-4) << rate << " frames a second";
        now_ = 5'000'000'000;
    }
}

TEST_F(FrameClockTest, ResumeForgetsTheTimeInTheBackground) {
    frameAfter(16);
    frameAfter(16);
    now_ += 60'000'000'000;  // a minute away
    Java_org_lumo_engine_EngineRenderer_nativeOnResume(nullptr, nullptr);
    frameAfter(0);
    ASSERT_EQ(steps_.size(), 3u);
    EXPECT_NEAR(steps_[2], 1.0 / 60, 1e-6) << "the first frame after resume takes the interval";
}

}  // namespace
