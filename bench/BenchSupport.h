// What every benchmark program here shares: the 1280 x 800 software target
// under the game's 480 x 320 exact-fit window, a console reporter that keeps
// each benchmark's time per iteration, and the ratio lines printed at the end.
#pragma once

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchPictures.h"
#include "engine/base/FileUtils.h"
#include "engine/base/GLView.h"
#include "engine/render/RendererInterface.h"
#include "engine/render/image/Image.h"
#include "engine/render/sdl/SdlRenderer.h"

namespace bench {

constexpr int kSurfaceWidth = 1280, kSurfaceHeight = 800;
constexpr double kFrameBudget = 1.0 / 60;  // seconds

// The software target the benchmarks draw into, set as the engine's renderer,
// with the window mapped onto it as the game maps it and the built assets in
// use. Exits the program when SDL cannot make the target.
inline std::unique_ptr<engine::SdlRenderer> offscreenTarget() {
    engine::GLView::shared().setDesignResolutionSize(480, 320, engine::GLView::Policy::ExactFit);
    engine::GLView::shared().setFrameSize(kSurfaceWidth, kSurfaceHeight);
    std::unique_ptr<engine::SdlRenderer> r = engine::SdlRenderer::createOffscreen(kSurfaceWidth, kSurfaceHeight);
    if (!r) {
        std::fprintf(stderr, "cannot make the %d x %d software target\n", kSurfaceWidth, kSurfaceHeight);
        std::exit(2);
    }
    engine::setRenderer(r.get());
    engine::FileUtils::setAssetsDir(BENCH_ASSETS_DIR);
    return r;
}

// A plain SDL texture with the engine texture's pixels, blending with alpha
// (what a hand-written SDL program would draw from); nullptr on failure.
inline SDL_Texture* plainCopyOf(engine::SdlRenderer& r, engine::Texture* t) {
    engine::Image img = r.readTexture(t);
    SDL_Surface* s = img.rgba.empty() ? nullptr
                                      : SDL_CreateRGBSurfaceWithFormatFrom(img.rgba.data(), img.width, img.height, 32,
                                                                           img.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    SDL_Texture* copy = SDL_CreateTextureFromSurface(r.sdlRenderer(), s);
    SDL_FreeSurface(s);
    if (copy) SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_BLEND);
    return copy;
}

// Seconds per iteration of each finished benchmark, by function name: the
// median over its repetitions (one run without --benchmark_repetitions), so a
// moment of interference on a shared machine does not decide a ratio.
struct Timing {
    double real = 0;
    double cpu = 0;
};

class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.iterations <= 0 || r.error_occurred) continue;
            Samples& s = samples_[r.run_name.function_name];
            s.real.push_back(r.real_accumulated_time / double(r.iterations));
            s.cpu.push_back(r.cpu_accumulated_time / double(r.iterations));
        }
        ConsoleReporter::ReportRuns(runs);
    }
    bool has(const std::string& name) const { return samples_.count(name) > 0; }
    Timing operator[](const std::string& name) const {
        const Samples& s = samples_.at(name);
        return Timing{median(s.real), median(s.cpu)};
    }

private:
    struct Samples {
        std::vector<double> real, cpu;
    };
    static double median(std::vector<double> v) {
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    std::map<std::string, Samples> samples_;
};

// Runs the benchmarks the command line selects; false when --help or a bad
// flag ended the run early.
inline bool runBenchmarks(int& argc, char** argv, RecordingReporter& reporter) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return true;
}

// One line: "<label>: <ratio> (<num> ms vs <den> ms; target <= <target>)".
inline void printRatio(const char* label, double numerator, double denominator, double target,
                       const char* denominatorName = nullptr) {
    if (denominator <= 0) return;
    double ratio = numerator / denominator;
    std::printf("%s: %.3f (%.2f ms vs %.2f ms%s%s; target <= %.2f)%s\n", label, ratio, numerator * 1e3,
                denominator * 1e3, denominatorName ? " " : "", denominatorName ? denominatorName : "", target,
                ratio <= target ? "" : "  ** over target **");
}

}  // namespace bench
