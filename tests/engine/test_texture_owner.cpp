// A texture goes back to the renderer that made it, whichever renderer is
// current when it is released, and one that outlives its renderer is left
// empty: safe to draw (nothing shows) and to release, holding nothing.
#include <gtest/gtest.h>

#include <malloc.h>

#include <memory>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/render/DrawTypes.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/RendererInterface.h"
#include "engine/render/Texture.h"
#include "engine/render/image/Image.h"
#include "engine/render/sdl/SdlRenderer.h"

#if defined(__SANITIZE_ADDRESS__)
// Declared by hand and only under the sanitizer, since its runtime is what defines the function.
extern "C" size_t __sanitizer_get_current_allocated_bytes();  // the sanitizer's runtime
#endif

using namespace engine;

namespace {

// Bytes the process holds on the heap now (the sanitizer's own count under ASan).
size_t liveHeapBytes() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 mi = mallinfo2();
    // glibc counts blocks it maps directly apart from those in its arenas. Pixel buffers of 256 KB
    // are normally big enough to be mapped, so leaving out hblkhd could miss them.
    return mi.uordblks + mi.hblkhd;
#endif
}

constexpr int kCount = 100;
constexpr int kSide = 256;  // 100 of them hold 26 MB of pixels
// 2 MiB of tolerance for small allocations that come and go. One texture holds 256 * 256 * 4 =
// 262,144 bytes of pixels, so eight of them left behind already use it up.
constexpr size_t kSlack = 2u << 20;

// Builds a square image with every byte set to 200, alpha included.
Image opaque(int side) {
    Image img;
    img.width = img.height = side;
    img.rgba.assign(size_t(side) * size_t(side) * 4, 200);
    return img;
}

// The caller owns one reference to each texture returned. Failed creations are skipped, so callers
// compare the size with kCount.
std::vector<Texture*> makeTextures(Renderer& r) {
    std::vector<Texture*> out;
    const Image img = opaque(kSide);
    for (int i = 0; i < kCount; ++i) {
        Texture* t = r.createTextureFromImage(img);
        if (t) out.push_back(t);
    }
    return out;
}

// The engine's current renderer for the scope of the object.
struct Current {
    // Member initialisers run before the constructor's body, so this reads the old renderer before
    // setRenderer replaces it.
    Renderer* previous = rendererOrNull();
    explicit Current(Renderer* r) { setRenderer(r); }
    ~Current() { setRenderer(previous); }
};

// Which renderer is current while the textures are released; None sets a null pointer.
enum class Other { NullRenderer, AnotherSdl, None };

}  // namespace

TEST(TextureOwner, TexturesReleasedWhileAnotherRendererIsCurrentGoBackToTheirOwn) {
    const struct {
        const char* name;
        Other current;
    } cases[] = {
        {"a null renderer", Other::NullRenderer},
        {"another SDL renderer", Other::AnotherSdl},
        {"none (the fallback)", Other::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto maker = SdlRenderer::createOffscreen(480, 320);
        ASSERT_NE(maker, nullptr);
        NullRenderer null;
        auto other = SdlRenderer::createOffscreen(480, 320);
        ASSERT_NE(other, nullptr);
        // The cast gives the arms of the conditional a common type.
        Renderer* current = c.current == Other::NullRenderer ? static_cast<Renderer*>(&null)
                            : c.current == Other::AnotherSdl ? other.get()
                                                             : nullptr;
        // Taken after all three renderers exist, so their own memory isn't counted as growth.
        const size_t before = liveHeapBytes();
        std::vector<Texture*> textures = makeTextures(*maker);
        ASSERT_EQ(textures.size(), size_t(kCount));
        EXPECT_EQ(textures[0]->madeBy(), maker.get());
        EXPECT_EQ(maker->liveTextures(), size_t(kCount));
        {
            // The inner block ends the scope object, which puts the previous renderer back before
            // anything is measured.
            Current scope(current);
            for (Texture* t : textures) t->release();
        }
        // Counted on the maker: the releases reached it although it wasn't current.
        EXPECT_EQ(maker->liveTextures(), size_t(0));
        const size_t after = liveHeapBytes();
        // Adds to before instead of subtracting: the values are unsigned, and after may well be
        // the smaller. The subtraction in the message is evaluated only on failure, when after is
        // larger.
        EXPECT_LT(after, before + kSlack) << (after - before) / 1024 << " KB still held";
    }
}

TEST(TextureOwner, ATextureOutlivingItsRendererIsEmptySafeAndHoldsNothing) {
    auto next = SdlRenderer::createOffscreen(480, 320);
    ASSERT_NE(next, nullptr);
    NullRenderer null;
    // Measured before maker is created, so whatever maker itself leaves behind counts too.
    const size_t before = liveHeapBytes();
    auto maker = SdlRenderer::createOffscreen(480, 320);
    ASSERT_NE(maker, nullptr);
    std::vector<Texture*> textures = makeTextures(*maker);
    ASSERT_EQ(textures.size(), size_t(kCount));
    Texture* target = maker->createRenderTarget(64, 64);
    ASSERT_NE(target, nullptr);
    // The render target joins the list and goes through the same checks and the same release.
    textures.push_back(target);
    // Destroys the renderer while the test still holds a reference to each of its 101 textures.
    maker.reset();

    for (Texture* t : textures) {
        EXPECT_EQ(t->madeBy(), nullptr);
        EXPECT_EQ(t->handle, nullptr);
        EXPECT_EQ(t->width() > 0, true) << "its size is kept";
    }
    // Drawn by the next renderer: nothing shows, nothing breaks.
    {
        Current scope(next.get());
        next->setClearColor(Color4B{0, 0, 0, 255});
        next->beginFrame();
        Vertex v[4];
        // Four corners of the whole 480 x 320 surface, in the order (0,0), (480,0), (0,320),
        // (480,320).
        const float xs[4] = {0, 480, 0, 480}, ys[4] = {0, 0, 320, 320};
        for (int i = 0; i < 4; ++i) {
            v[i].x = xs[i];
            v[i].y = ys[i];
            // i % 2 and i / 2 give the matching texture corners: vertex 1 gets (1,0) and vertex 2
            // gets (0,1).
            v[i].u = float(i % 2);
            v[i].v = float(i / 2);
            v[i].color = Color4B{255, 255, 255, 255};
        }
        // Two triangles sharing the diagonal between vertices 1 and 2, so the quad covers every
        // pixel.
        const int idx[6] = {0, 1, 2, 2, 1, 3};
        next->drawTriangles(textures[0], v, 4, idx, 6, BlendMode::Alpha);
        // The red clear is a marker: if a target without a handle let it fall through to the
        // screen, the first byte read below would be 255 instead of 0.
        next->pushTarget(target, true, Color4B{255, 0, 0, 255});
        next->popTarget();
        next->endFrame();
        const Image shot = next->readSurface();
        // Guards the index on the next line, as an empty image would have no first pixel.
        ASSERT_GT(shot.rgba.size(), size_t(4));
        EXPECT_EQ(shot.rgba[0], 0) << "the empty texture drew nothing";
        EXPECT_EQ(next->readTexture(textures[0]).rgba.size(), size_t(0));
    }
    // Released while a renderer that never knew them is current.
    {
        Current scope(&null);
        // With madeBy() null there is no renderer to go back to, so release has to manage without
        // one.
        for (Texture* t : textures) t->release();
    }
    const size_t after = liveHeapBytes();
    EXPECT_LT(after, before + kSlack) << (after - before) / 1024 << " KB still held";
}
