// Cost of a typical level frame on a 1280 x 800 software target: three
// full-window pictures (two with alpha), 30 sprites of about 90 x 90 pixels
// (every third one turning) and three labels, drawn through the engine's node
// tree, against the same quads sent as plain SDL_RenderGeometry calls from the
// source textures. Prints engine / plain (target: at most 0.5) and the mean
// difference between the two pictures (target: below 2 of 255).
//
// Also the share picture: reading the surface and writing it as PNG, against
// SDL_image's IMG_SavePNG of the same picture (target: at most 0.2).
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/director/Director.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

constexpr int kWidth = 1280, kHeight = 800;

// Deterministic stand-ins when the game's pictures are not built.
Image paintedPicture(int w, int h, bool alpha, int seed) {
    Image img;
    img.width = w;
    img.height = h;
    img.rgba.resize(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = img.rgba.data() + (size_t(y) * w + x) * 4;
            float fx = float(x) / float(w), fy = float(y) / float(h);
            p[0] = uint8_t(120 + 100 * std::sin(6 * fx + seed));
            p[1] = uint8_t(120 + 100 * std::cos(5 * fy + seed * 2));
            p[2] = uint8_t(120 + 100 * std::sin(4 * (fx + fy) + seed * 3));
            float blob = std::sin(9 * fx + seed) * std::cos(7 * fy);
            p[3] = alpha ? (blob > 0.3f ? 255 : blob > 0.1f ? uint8_t((blob - 0.1f) * 1275) : 0) : 255;
        }
    return img;
}

struct Element {
    Node* node;       // Sprite or Label
    SDL_Texture* plainTexture;
    float spin;       // degrees a frame
};

struct Fixture {
    std::unique_ptr<SdlRenderer> renderer;
    Scene* root = nullptr;
    std::vector<Element> elements;
    std::vector<SDL_Texture*> plainTextures;
    int frame = 0;

    Fixture() {
        GLView::shared().setDesignResolutionSize(480, 320, GLView::Policy::ExactFit);
        GLView::shared().setFrameSize(kWidth, kHeight);
        renderer = SdlRenderer::createOffscreen(kWidth, kHeight);
        setRenderer(renderer.get());
        FileUtils::setAssetsDir(BENCH_ASSETS_DIR);
        root = Scene::create();
        root->retain();

        const bool assets = !FileUtils::assetPath("Backgrounds-Level-01.png").empty();
        auto picture = [&](const std::string& file, int w, int h, bool alpha, int seed) -> Sprite* {
            if (assets && !FileUtils::assetPath(file).empty()) return Sprite::create(file);
            Texture* t = renderer->createTextureFromImage(paintedPicture(w, h, alpha, seed));
            Sprite* s = Sprite::createWithTexture(t);
            t->release();
            return s;
        };
        auto addFullWindow = [&](const std::string& file, bool alpha, int seed) {
            Sprite* s = picture(file, 1024, 768, alpha, seed);
            s->setAnchorPoint(Point(0.5f, 0.5f));
            s->setPosition(240, 160);
            s->setScaleX(480.0f / s->getContentSize().width);
            s->setScaleY(320.0f / s->getContentSize().height);
            root->addChild(s);
            elements.push_back({s, nullptr, 0});
        };
        addFullWindow("Backgrounds-Level-01.png", false, 1);
        for (int i = 0; i < 30; ++i) {
            Sprite* s = picture("Hidden Objects Backgrounds Level 01 (" + std::to_string(i % 15 + 1) + ").png", 96, 96, true, i + 4);
            // About 90 x 90 pixels on the surface.
            float points = 90.0f * 480.0f / kWidth;
            s->setScale(points / std::max(s->getContentSize().width, s->getContentSize().height));
            s->setAnchorPoint(Point(0.5f, 0.5f));
            s->setPosition(30.0f + float(i % 10) * 45.0f, 60.0f + float(i / 10) * 80.0f);
            root->addChild(s);
            elements.push_back({s, nullptr, i % 3 == 0 ? 2.0f : 0.0f});
        }
        addFullWindow("Upper-Objects-Level-1.png", true, 2);
        addFullWindow("Frame.png", true, 3);
        const char* texts[3] = {"Score: 1250", "Hints: 3", "02:47"};
        for (int i = 0; i < 3; ++i) {
            Label* l = Label::create(texts[i], assets ? "GROBOLD" : "", 18);
            l->setAnchorPoint(Point(0.5f, 0.5f));
            l->setPosition(80.0f + float(i) * 160.0f, 300.0f);
            l->setColor(Color3B{239, 198, 8});
            root->addChild(l);
            elements.push_back({l, nullptr, 0});
        }
        // Make the label textures, then copy every picture as a plain source texture.
        renderer->beginFrame();
        root->visit(*renderer, AffineTransform::identity(), 1.0f);
        for (Element& e : elements) {
            Texture* t = static_cast<Sprite*>(e.node)->getTexture();
            Image img = renderer->readTexture(t);
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(img.rgba.data(), img.width, img.height, 32,
                                                                img.width * 4, SDL_PIXELFORMAT_RGBA32);
            e.plainTexture = SDL_CreateTextureFromSurface(renderer->sdlRenderer(), s);
            SDL_SetTextureBlendMode(e.plainTexture, SDL_BLENDMODE_BLEND);
            SDL_FreeSurface(s);
        }
    }

    void advance() {
        ++frame;
        for (Element& e : elements)
            if (e.spin != 0) e.node->setRotation(e.node->getRotation() + e.spin);
    }

    void drawEngine() {
        renderer->beginFrame();
        root->visit(*renderer, AffineTransform::identity(), 1.0f);
        renderer->endFrame();
    }

    // The same quads, computed from the same nodes, through SDL_RenderGeometry.
    void drawPlain() {
        SDL_Renderer* r = renderer->sdlRenderer();
        SDL_SetRenderTarget(r, nullptr);
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        const float sx = kWidth / 480.0f, sy = kHeight / 320.0f;
        static const int indices[6] = {0, 1, 2, 2, 1, 3};
        for (const Element& e : elements) {
            const Size size = e.node->getContentSize();
            AffineTransform m = e.node->nodeToWorldTransform();
            const Point local[4] = {Point(0, 0), Point(size.width, 0), Point(0, size.height), Point(size.width, size.height)};
            const float us[4] = {0, 1, 0, 1}, vs[4] = {1, 1, 0, 0};
            Color3B c = e.node->getColor();
            SDL_Vertex v[4];
            for (int i = 0; i < 4; ++i) {
                Point p = m.apply(local[i]);
                v[i] = SDL_Vertex{{p.x * sx, kHeight - p.y * sy}, {c.r, c.g, c.b, 255}, {us[i], vs[i]}};
            }
            SDL_RenderGeometry(r, e.plainTexture, v, 4, indices, 6);
        }
    }

    ~Fixture() {
        for (Element& e : elements) SDL_DestroyTexture(e.plainTexture);
    }
};

Fixture& fixture() {
    static Fixture* f = new Fixture();  // kept to the end: textures die with the process
    return *f;
}

std::map<std::string, double> g_seconds;  // per iteration, by benchmark name

void BM_EngineFrame(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        f.advance();
        f.drawEngine();
    }
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_PlainFrame(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        f.advance();
        f.drawPlain();
    }
}
BENCHMARK(BM_PlainFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The share picture: the engine's capture and PNG writer.
void BM_SharePng(benchmark::State& state) {
    Fixture& f = fixture();
    f.drawEngine();
    std::string path = (std::filesystem::temp_directory_path() / "bench_share.png").string();
    for (auto _ : state) {
        Image img = f.renderer->readSurface();
        if (!f.renderer->savePng(img, path)) state.SkipWithError("savePng failed");
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_SharePng)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_ImgSavePng(benchmark::State& state) {
    Fixture& f = fixture();
    f.drawEngine();
    Image img = f.renderer->readSurface();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(img.rgba.data(), img.width, img.height, 32, img.width * 4,
                                                        SDL_PIXELFORMAT_RGBA32);
    std::string path = (std::filesystem::temp_directory_path() / "bench_img.png").string();
    for (auto _ : state) {
        if (IMG_SavePNG(s, path.c_str()) != 0) state.SkipWithError("IMG_SavePNG failed");
    }
    SDL_FreeSurface(s);
    std::filesystem::remove(path);
}
BENCHMARK(BM_ImgSavePng)->Unit(benchmark::kMillisecond)->MinTime(1.0);

class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                g_seconds[r.run_name.function_name] = r.real_accumulated_time / double(r.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
};

double meanAbsDiff(const Image& a, const Image& b) {
    if (a.rgba.size() != b.rgba.size() || a.rgba.empty()) return 1e9;
    double sum = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i) sum += std::abs(int(a.rgba[i]) - int(b.rgba[i]));
    return sum / double(a.rgba.size());
}

}  // namespace

int main(int argc, char** argv) {
    Log::setStderrEnabled(false);
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    Fixture& f = fixture();
    f.drawEngine();
    Image engineImage = f.renderer->readSurface();
    f.drawPlain();
    Image plainImage = f.renderer->readSurface();
    double diff = meanAbsDiff(engineImage, plainImage);
    std::printf("picture difference engine vs plain: %.3f of 255 per channel (target < 2)\n", diff);
    if (g_seconds.count("BM_EngineFrame") && g_seconds.count("BM_PlainFrame")) {
        double ratio = g_seconds["BM_EngineFrame"] / g_seconds["BM_PlainFrame"];
        std::printf("frame time engine / plain: %.3f (engine %.2f ms, plain %.2f ms; target <= 0.5)\n", ratio,
                    g_seconds["BM_EngineFrame"] * 1e3, g_seconds["BM_PlainFrame"] * 1e3);
    }
    if (g_seconds.count("BM_SharePng") && g_seconds.count("BM_ImgSavePng")) {
        double ratio = g_seconds["BM_SharePng"] / g_seconds["BM_ImgSavePng"];
        std::printf("share capture + PNG / IMG_SavePNG: %.3f (%.2f ms vs %.2f ms; target <= 0.2)\n", ratio,
                    g_seconds["BM_SharePng"] * 1e3, g_seconds["BM_ImgSavePng"] * 1e3);
    }
    benchmark::Shutdown();
    return 0;
}
