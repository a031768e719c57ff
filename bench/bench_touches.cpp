// Touches held at once: N distinct fingers go down, then all go up, through the
// dispatcher with one claiming handler (what a layer does). The time per touch
// must not grow with N: a lookup over every live touch per event would make
// 40,000 touches sixteen times the work of 10,000, four times per touch.
//
// Prints:
//   time per touch with 40,000 live / with 10,000 live   (target <= 1.5)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/BenchSupport.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"

using namespace engine;

namespace {

struct Claimer : SingleTouchHandler {
    bool onTouchBegan(Touch*) override { return true; }
};

void BM_LiveTouches(benchmark::State& state) {
    const int n = int(state.range(0));
    Claimer claimer;
    TouchDispatcher dispatcher;
    dispatcher.addSingleHandler(&claimer, 0, true);
    for (auto _ : state) {
        for (int id = 0; id < n; ++id) dispatcher.touchDown(id, Point(float(id % 480), 10));
        for (int id = n - 1; id >= 0; --id) dispatcher.touchUp(id, Point(1, 1));
    }
    state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

int main(int argc, char** argv) {
    bench::RecordingReporter reporter;
    // No handler logs; the dispatcher alone is measured.
    Log::setStderrEnabled(false);
    // One name per size: the reporter keeps times by name.
    for (int n : {10000, 40000})
        benchmark::RegisterBenchmark(("LiveTouches" + std::to_string(n)).c_str(), BM_LiveTouches)
            ->Arg(n)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.5);
    if (!bench::runBenchmarks(argc, argv, reporter)) return 1;
    if (reporter.has("LiveTouches10000") && reporter.has("LiveTouches40000")) {
        const double small = reporter["LiveTouches10000"].cpu / 10000, big = reporter["LiveTouches40000"].cpu / 40000;
        std::printf("time per touch with 40,000 live / with 10,000 live: %.2f (%.0f ns vs %.0f ns; target <= 1.5)%s\n",
                    big / small, big * 1e9, small * 1e9, big / small <= 1.5 ? "" : "  ** over target **");
    }
    benchmark::Shutdown();
    return 0;
}
