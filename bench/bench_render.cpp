// Cost of a typical level frame on a 1280 x 800 software target: three
// full-window pictures (two with alpha), 30 sprites of about 90 x 90 pixels
// (every third one turning) and three labels, drawn through the engine's node
// tree, against the same quads sent as plain SDL_RenderGeometry calls from the
// source textures. Prints engine / plain (target: at most 0.5) and the mean
// difference between the two pictures (target: below 2 of 255).
//
// Also the share picture: reading the surface and writing it as PNG, against
// libspng's encoder at its defaults writing the same picture (target: at most
// 0.2).
#include <SDL.h>
#include <spng.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/render/Texture.h"
#include "engine/render/image/Image.h"
#include "engine/scene/Label.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneRoot.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

// Sizes in surface pixels. Nodes are laid out in a 480 x 320 point space instead, so the two axes
// scale differently: 1280 / 480 is about 2.67 and 800 / 320 is 2.5.
constexpr int kWidth = bench::kSurfaceWidth, kHeight = bench::kSurfaceHeight;

// Pairs a node with the texture drawPlain() uses in its place. The elements vector is
// drawPlain()'s drawing order, so an element must be pushed in the same order its node is added to
// the root, or overlapping pictures come out differently.
struct Element {
    Node* node;       // Sprite or Label
    // Null until the last loop of the Fixture constructor fills it; ~Fixture destroys it.
    SDL_Texture* plainTexture;
    float spin;       // degrees a frame
};

// One scene shared by the benchmarks and by main(). Rotation carries over from one benchmark to
// the next, so only frames drawn without an advance() between them can be compared pixel by pixel.
struct Fixture {
    std::unique_ptr<SdlRenderer> renderer;
    Scene* root = nullptr;
    std::vector<Element> elements;
    int frame = 0;

    Fixture() {
        renderer = bench::offscreenTarget();
        root = Scene::create();
        root->retain();

        // One background stands for the whole picture set here, and the answer also picks the
        // label font below. A single file that is absent still falls back to a painted picture in
        // the lambda.
        const bool assets = !FileUtils::assetPath("Backgrounds-Level-01.png").empty();
        auto picture = [&](const std::string& file, int w, int h, bool alpha, int seed) -> Sprite* {
            if (assets && !FileUtils::assetPath(file).empty()) return Sprite::create(file);
            Texture* t = renderer->createTextureFromImage(
                bench::paintedPicture(w, h, alpha ? bench::Coverage::Blobs : bench::Coverage::Opaque, seed));
            Sprite* s = Sprite::createWithTexture(t);
            // Gives up the reference held by this lambda; from here the sprite is relied on to
            // keep the texture.
            t->release();
            return s;
        };
        auto addFullWindow = [&](const std::string& file, bool alpha, int seed) {
            Sprite* s = picture(file, 1024, 768, alpha, seed);
            // Centred on (240, 160) and stretched on each axis separately: a 1024 x 768 picture
            // gets scales of about 0.469 and 0.417, so it fills the window without keeping its
            // proportions.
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
            // 90 pixels across are 90 * 480 / 1280 = 33.75 points. The longer side gets that
            // length, so a 96-pixel picture is scaled by about 0.35; vertically the same points
            // cover about 84 pixels.
            s->setScale(points / std::max(s->getContentSize().width, s->getContentSize().height));
            s->setAnchorPoint(Point(0.5f, 0.5f));
            // Ten columns from x = 30 to 435 and three rows at y = 60, 140 and 220.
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
            // The cast holds for labels only as long as Label derives from Sprite.
            e.plainTexture = bench::plainCopyOf(*renderer, static_cast<Sprite*>(e.node)->getTexture());
        }
    }

    // Both frame benchmarks call this inside their timed loop, so the cost of turning the sprites
    // weighs on both sides of the ratio.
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
        // SDL keeps its render state between calls, so the target, blend mode and colour left by
        // an engine frame are replaced before clearing.
        SDL_SetRenderTarget(r, nullptr);
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        const float sx = kWidth / 480.0f, sy = kHeight / 320.0f;
        // Two triangles sharing the edge between corners 1 and 2; the corners run bottom left,
        // bottom right, top left, top right.
        static const int indices[6] = {0, 1, 2, 2, 1, 3};
        for (const Element& e : elements) {
            const Size size = e.node->getContentSize();
            AffineTransform m = e.node->nodeToWorldTransform();
            const Point local[4] = {Point(0, 0), Point(size.width, 0), Point(0, size.height), Point(size.width, size.height)};
            // Texture rows run downwards while node y runs upwards, so the corners at y = 0 take v
            // = 1.
            const float us[4] = {0, 1, 0, 1}, vs[4] = {1, 1, 0, 0};
            // Only the colour is taken from the node; the vertex alpha below is fixed at 255. A
            // translucent node added to the scene would therefore differ from the engine's
            // picture.
            Color3B c = e.node->getColor();
            SDL_Vertex v[4];
            for (int i = 0; i < 4; ++i) {
                Point p = m.apply(local[i]);
                // Points become pixels and y is turned over: y = 160 gives 800 - 160 * 2.5 = 400,
                // the middle row.
                v[i] = SDL_Vertex{{p.x * sx, kHeight - p.y * sy}, {c.r, c.g, c.b, 255}, {us[i], vs[i]}};
            }
            SDL_RenderGeometry(r, e.plainTexture, v, 4, indices, 6);
        }
    }

    // The body runs before the members are destroyed, so the copies go while their SDL renderer
    // still exists.
    ~Fixture() {
        for (Element& e : elements) SDL_DestroyTexture(e.plainTexture);
    }
};

Fixture& fixture() {
    static Fixture* f = new Fixture();  // kept to the end: textures die with the process
    return *f;
}

void BM_EngineFrame(benchmark::State& state) {
    // Fetched before the loop, so building the scene on first use is not timed.
    Fixture& f = fixture();
    for (auto _ : state) {
        f.advance();
        f.drawEngine();
    }
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMillisecond)->MinTime(0.5);

void BM_PlainFrame(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        f.advance();
        f.drawPlain();
    }
}
BENCHMARK(BM_PlainFrame)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// The share picture: the engine's capture and PNG writer.
void BM_SharePng(benchmark::State& state) {
    Fixture& f = fixture();
    // Draws a frame first, so the captured picture does not depend on which benchmarks ran before.
    f.drawEngine();
    std::string path = (std::filesystem::temp_directory_path() / "bench_share.png").string();
    for (auto _ : state) {
        // The capture is inside the timed loop here, while BM_ImgSavePng reads the surface once
        // beforehand and times only encoding and writing.
        Image img = f.renderer->readSurface();
        if (!f.renderer->savePng(img, path)) state.SkipWithError("savePng failed");
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_SharePng)->Unit(benchmark::kMillisecond)->MinTime(0.5);

void BM_ImgSavePng(benchmark::State& state) {
    Fixture& f = fixture();
    f.drawEngine();
    Image img = f.renderer->readSurface();
    std::string path = (std::filesystem::temp_directory_path() / "bench_img.png").string();
    for (auto _ : state) {
        // A libspng context encodes one image, so each round needs a new one.
        spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
        spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
        spng_ihdr ihdr{};
        ihdr.width = uint32_t(img.width);
        ihdr.height = uint32_t(img.height);
        ihdr.bit_depth = 8;
        ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
        spng_set_ihdr(ctx, &ihdr);
        // SPNG_FMT_PNG takes the pixels in the layout the header declares, so the buffer must hold
        // width * height * 4 bytes, 4,096,000 at 1280 x 800. Finalizing also writes the closing
        // chunk.
        int error = spng_encode_image(ctx, img.rgba.data(), img.rgba.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
        size_t size = 0;
        void* png = error ? nullptr : spng_get_png_buffer(ctx, &size, &error);
        FILE* out = png ? std::fopen(path.c_str(), "wb") : nullptr;
        // An encoding error leaves png null, which leaves out null, so this one test covers
        // encoding, opening and a short write.
        if (!out || std::fwrite(png, 1, size, out) != size) state.SkipWithError("libspng could not write");
        if (out) std::fclose(out);
        // The buffer from spng_get_png_buffer belongs to the caller and must be freed apart from
        // the context.
        std::free(png);
        spng_ctx_free(ctx);
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_ImgSavePng)->Unit(benchmark::kMillisecond)->MinTime(0.5);

}  // namespace

int main(int argc, char** argv) {
    Log::setStderrEnabled(false);
    bench::RecordingReporter reporter;
    if (!bench::runBenchmarks(argc, argv, reporter)) return 1;

    Fixture& f = fixture();
    // No advance() comes between this frame and the plain one, so the turning sprites stand at the
    // same angle in both pictures.
    f.drawEngine();
    Image engineImage = f.renderer->readSurface();
    f.drawPlain();
    Image plainImage = f.renderer->readSurface();
    std::printf("picture difference engine vs plain: %.3f of 255 per channel (target < 2)\n",
                bench::meanAbsDiff(engineImage, plainImage));
    // A benchmark filter on the command line can leave either side without a time, and then there
    // is no ratio to print.
    if (reporter.has("BM_EngineFrame") && reporter.has("BM_PlainFrame"))
        bench::printRatio("frame time engine / plain", reporter["BM_EngineFrame"].cpu, reporter["BM_PlainFrame"].cpu,
                          0.5);
    if (reporter.has("BM_SharePng") && reporter.has("BM_ImgSavePng"))
        bench::printRatio("share capture + PNG / libspng encode", reporter["BM_SharePng"].cpu,
                          reporter["BM_ImgSavePng"].cpu, 0.2);
    benchmark::Shutdown();
    return 0;
}
