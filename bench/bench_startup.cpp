// Start-up: from nothing to the first splash frame drawn at 1280 x 800 on the
// software target, as the host starts the game (renderer made, the renderer
// initialisation launches the application, the first frame lets the splash
// take over and draws it). Every round starts cold: no textures cached, no
// application, a new renderer; stored settings stay on disk, as on a device.
//
// Against: decoding the same pictures the splash shows with plain libspng,
// the least any start-up must do. Prints start-up / decode (target <= 1.25)
// in CPU time, then in wall-clock time, each the median of nine repetitions.
#include "engine/base/FileUtils.h"
#include "engine/render/image/Image.h"
#include "engine/render/image/PngDecoders.h"

#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchGame.h"

using namespace engine;

namespace {

// What the splash screen draws in its first frame.
const char* const kSplashPictures[] = {"splash_trellwick_landscape.png", "play_portrait.png"};

bench::GameBench& game() {
    static bench::GameBench* g = new bench::GameBench();  // kept: its textures die with the process
    return *g;
}

void BM_StartupToSplashFrame(benchmark::State& state) {
    bench::GameBench& g = game();
    for (auto _ : state) {
        g.start();
        g.frame();
        state.PauseTiming();
        if (g.sceneName() != "SplashActivity") {
            state.SkipWithError("the splash screen is not running after the first frame");
            break;
        }
        g.stop();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartupToSplashFrame)->Unit(benchmark::kMillisecond)->MinTime(0.2)->Repetitions(9);

void BM_DecodeSplashPictures(benchmark::State& state) {
    game();  // the same assets directory
    std::vector<std::string> paths;
    for (const char* name : kSplashPictures) {
        paths.push_back(FileUtils::assetPath(name));
        if (paths.back().empty()) {
            state.SkipWithError((std::string("not built: ") + name).c_str());
            return;
        }
    }
    for (auto _ : state) {
        for (const std::string& path : paths) {
            // Read and decoded as a plain program would: the file, then libspng.
            std::vector<uint8_t> bytes;
            Image out;
            bool opaque = false;
            if (!FileUtils::readAsset(path, bytes) ||
                !image::png::decodeLibspng(bytes.data(), bytes.size(), out, false, opaque)) {
                state.SkipWithError("libspng could not decode");
                break;
            }
            benchmark::DoNotOptimize(out.rgba.data());
        }
    }
}
BENCHMARK(BM_DecodeSplashPictures)->Unit(benchmark::kMillisecond)->MinTime(0.2)->Repetitions(9);

}  // namespace

int main(int argc, char** argv) {
    bench::RecordingReporter reporter;
    if (!bench::runBenchmarks(argc, argv, reporter)) return 1;
    if (reporter.has("BM_StartupToSplashFrame") && reporter.has("BM_DecodeSplashPictures")) {
        const bench::Timing& start = reporter["BM_StartupToSplashFrame"];
        const bench::Timing& decode = reporter["BM_DecodeSplashPictures"];
        bench::printRatio("start-up to the first splash frame / libspng decode of its pictures", start.cpu, decode.cpu, 1.25);
        // The start-up also writes the stored settings: a wait the CPU figure leaves out.
        bench::printRatio("the same in wall-clock time", start.real, decode.real, 1.25);
    }
    benchmark::Shutdown();
    return 0;
}
