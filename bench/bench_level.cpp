// Cost of a level outside its drawing: building a level scene (set-up of the
// fifteen objects, the pick, the panel, the labels) with every picture already
// in the texture cache, and a whole lost level, three minutes of frames of
// 1/60 s without drawing until the failed screen is pushed.
//
// Prints, each on a line of its own:
//   level set-up / 1/60 s frame budget
//   headless three-minute level / 180 s of game time   (target <= 0.005)
#include <cstdio>

#include "LevelScene.h"
#include "bench/BenchGame.h"
#include "engine/base/Random.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/scene/SceneRoot.h"

using namespace engine;

namespace {

bench::GameBench& game() {
    static bench::GameBench* g = [] {
        auto* b = new bench::GameBench();
        b->start();
        return b;
    }();
    return *g;
}

void BM_LevelSetUp(benchmark::State& state) {
    bench::GameBench& g = game();
    // Every level's pictures into the cache first.
    for (int n = 1; n <= 15; ++n) g.open("Level" + std::to_string(n) + "Scene", 1);
    g.open("LevelSelectionScene", 1);
    Random::seed(3);
    int n = 0;
    for (auto _ : state) {
        Scene* scene = levelSceneFor(n % 15 + 1);
        benchmark::DoNotOptimize(scene);
        ++n;
        state.PauseTiming();
        AutoreleasePool::shared().drain();  // the unused scene and its level go
        state.ResumeTiming();
    }
    Random::useSystem();
}
BENCHMARK(BM_LevelSetUp)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

void BM_ThreeMinuteLevel(benchmark::State& state) {
    bench::GameBench& g = game();
    Director::shared().setDrawingEnabled(false);
    long frames = 0;
    int n = 0;
    for (auto _ : state) {
        Director::shared().discardScenesBelowRunning();  // the level lost last time
        g.open("Level" + std::to_string(n++ % 15 + 1) + "Scene", 1);
        long f = 1;
        // 181 s of countdown; a bound in case the level never ends.
        while (g.sceneName() != "LevelFailedScene" && f < 60L * 200) {
            g.frame();
            ++f;
        }
        if (g.sceneName() != "LevelFailedScene") {
            state.SkipWithError("the level did not time out");
            break;
        }
        frames += f;
    }
    Director::shared().setDrawingEnabled(true);
    state.counters["frames_per_level"] = double(frames) / double(state.iterations());
}
BENCHMARK(BM_ThreeMinuteLevel)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    bench::RecordingReporter reporter;
    if (!bench::runBenchmarks(argc, argv, reporter)) return 1;
    if (reporter.has("BM_LevelSetUp")) {
        const double s = reporter["BM_LevelSetUp"].cpu;
        std::printf("level set-up / 1/60 s frame budget: %.4f (%.3f ms)\n", s / bench::kFrameBudget, s * 1e3);
    }
    if (reporter.has("BM_ThreeMinuteLevel")) {
        const double s = reporter["BM_ThreeMinuteLevel"].cpu;
        std::printf("headless three-minute level / 180 s of game time: %.6f (%.2f ms; target <= 0.005)\n", s / 180.0,
                    s * 1e3);
    }
    benchmark::Shutdown();
    return 0;
}
