// SDL2 implementation of the renderer. See SdlRenderer.h for the mapping and
// the fast path.
#include "engine/render/sdl/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <unordered_set>
#include <sstream>
#include <utility>
#include <vector>

#include "engine/base/GLView.h"
#include "engine/render/image/Image.h"
#include "engine/render/sdl/TriangleCut.h"

namespace engine {

namespace {

constexpr const char* kTag = "engine";
constexpr Uint32 kFormat = SDL_PIXELFORMAT_ARGB8888;  // SDL's fastest blit format
constexpr size_t kMaxScaledCopies = 4;                // per texture
// Scaled copies kept in all, unless set otherwise: this many full-surface
// copies, and never less than kMinScaledBudget. A level shows three, a
// transition two scenes' worth; older ones are made again when next drawn.
constexpr size_t kScaledBudgetSurfaces = 12;
constexpr size_t kMinScaledBudget = size_t(64) << 20;
// Scaled copies at least this large that have transparent parts are drawn in
// bands of tiles: transparent runs are left out, opaque runs copied without
// blending. Full-window frames and overlays are mostly one or the other.
constexpr int kTile = 32;
constexpr int kTiledMinPixels = 256 * 256;

// A run of tiles in one band of a scaled copy, all of one kind.
struct Span {
    enum Kind : uint8_t { Transparent, Opaque, Mixed };
    SDL_Rect rect;  // in the copy's pixels
    Kind kind;
};

// Backend data behind Texture::handle.
struct TexData {
    // The renderer whose SDL textures these are; nullptr once it is gone (the
    // CPU copy stays, so a later renderer can upload the picture again).
    void* owner = nullptr;
    SDL_Texture* tex = nullptr;
    SDL_Surface* pixels = nullptr;  // CPU copy (kFormat) for scaled copies and read-back
    std::string name;               // the picture's asset name, for the log
    std::vector<uint8_t> png;       // the picture's PNG bytes until decoded
    std::vector<uint8_t> store;     // pixels behind `pixels` when decoded from PNG
    bool decodeFailed = false;
    bool opaque = false;
    bool isTarget = false;
    int pw = 0, ph = 0;  // pixel size of tex (text textures are finer than their point size)
    struct Scaled {
        SDL_Rect src;
        int w, h;
        bool flipX, flipY;
        SDL_Texture* tex;
        uint64_t lastUse;
        std::vector<Span> spans;  // empty: drawn whole
    };
    std::vector<Scaled> scaled;
};

TexData* dataOf(Texture* t) { return t ? static_cast<TexData*>(t->handle) : nullptr; }

bool surfaceIsOpaque(SDL_Surface* s) {
    if (!s->format->Amask) return true;
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    bool opaque = true;
    for (int y = 0; y < s->h && opaque; ++y) {
        const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            if ((row[x] & 0xff000000u) != 0xff000000u) { opaque = false; break; }
        }
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    return opaque;
}

// The picture cut into bands of kTile rows, each band into runs of tiles of
// one kind. Empty when nothing would be gained (no transparent or opaque run).
std::vector<Span> tileSpans(const SDL_Surface* s) {
    std::vector<Span> spans;
    bool useful = false;
    for (int y0 = 0; y0 < s->h; y0 += kTile) {
        const int th = std::min(kTile, s->h - y0);
        for (int x0 = 0; x0 < s->w; x0 += kTile) {
            const int tw = std::min(kTile, s->w - x0);
            bool any0 = false, any255 = false, other = false;
            for (int y = y0; y < y0 + th && !other; ++y) {
                const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
                for (int x = x0; x < x0 + tw; ++x) {
                    const Uint32 a = row[x] >> 24;
                    any0 |= a == 0;
                    any255 |= a == 255;
                    other |= a != 0 && a != 255;
                }
            }
            Span::Kind kind = other || (any0 && any255) ? Span::Mixed : any0 ? Span::Transparent : Span::Opaque;
            useful |= kind != Span::Mixed;
            if (!spans.empty() && spans.back().kind == kind && spans.back().rect.y == y0 &&
                spans.back().rect.x + spans.back().rect.w == x0) {
                spans.back().rect.w += tw;
            } else {
                spans.push_back(Span{SDL_Rect{x0, y0, tw, th}, kind});
            }
        }
    }
    if (!useful) spans.clear();
    return spans;
}

// Decoded PNG bytes as a kFormat surface over `store` (which must outlive
// it), and whether every pixel is opaque; nullptr when undecodable.
SDL_Surface* decodePicture(const std::vector<uint8_t>& png, std::vector<uint8_t>& store, bool& opaque) {
    Image decoded;
    constexpr bool kBgra = SDL_BYTEORDER == SDL_LIL_ENDIAN;  // kFormat is B, G, R, A in memory
    if (!image::decodePixels(png.data(), png.size(), decoded, kBgra, opaque)) return nullptr;
    SDL_Surface* s = nullptr;
    if (kBgra) {
        store = std::move(decoded.rgba);
        s = SDL_CreateRGBSurfaceWithFormatFrom(store.data(), decoded.width, decoded.height, 32, decoded.width * 4,
                                               kFormat);
    } else {
        SDL_Surface* wrap = SDL_CreateRGBSurfaceWithFormatFrom(decoded.rgba.data(), decoded.width, decoded.height,
                                                               32, decoded.width * 4, SDL_PIXELFORMAT_RGBA32);
        s = wrap ? SDL_ConvertSurfaceFormat(wrap, kFormat, 0) : nullptr;
        if (wrap) SDL_FreeSurface(wrap);
    }
    return s;
}

SDL_Surface* surfaceFromImage(const Image& image) {
    if (image.width <= 0 || image.height <= 0 || image.rgba.size() < size_t(image.width) * image.height * 4) return nullptr;
    SDL_Surface* wrap = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.rgba.data()), image.width,
                                                           image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!wrap) return nullptr;
    SDL_Surface* out = SDL_ConvertSurfaceFormat(wrap, kFormat, 0);
    SDL_FreeSurface(wrap);
    return out;
}

Image imageFromSurface(SDL_Surface* s) {
    Image img;
    if (!s) return img;
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    if (!conv) return img;
    img.width = conv->w;
    img.height = conv->h;
    img.rgba.resize(size_t(conv->w) * conv->h * 4);
    if (SDL_MUSTLOCK(conv)) SDL_LockSurface(conv);
    for (int y = 0; y < conv->h; ++y)
        std::memcpy(img.rgba.data() + size_t(y) * conv->w * 4, static_cast<uint8_t*>(conv->pixels) + y * conv->pitch,
                    size_t(conv->w) * 4);
    if (SDL_MUSTLOCK(conv)) SDL_UnlockSurface(conv);
    SDL_FreeSurface(conv);
    return img;
}

void flipSurface(SDL_Surface* s, bool flipX, bool flipY) {
    auto* base = static_cast<uint8_t*>(s->pixels);
    if (flipX) {
        for (int y = 0; y < s->h; ++y) {
            auto* row = reinterpret_cast<Uint32*>(base + y * s->pitch);
            std::reverse(row, row + s->w);
        }
    }
    if (flipY) {
        std::vector<uint8_t> tmp(size_t(s->w) * 4);
        for (int y = 0; y < s->h / 2; ++y) {
            uint8_t* a = base + y * s->pitch;
            uint8_t* b = base + (s->h - 1 - y) * s->pitch;
            std::memcpy(tmp.data(), a, tmp.size());
            std::memcpy(a, b, tmp.size());
            std::memcpy(b, tmp.data(), tmp.size());
        }
    }
}

}  // namespace

// ------------------------------------------------------------------ impl

struct SdlRenderer::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* r = nullptr;
    SDL_Surface* surface = nullptr;  // offscreen target
    bool software = true;
    bool premultipliedSupported = false;
    SDL_BlendMode premultipliedMode = SDL_BLENDMODE_BLEND;
    int outW = 0, outH = 0;
    uint64_t useCounter = 0;
    size_t scaledBytes = 0;   // pixels held by all scaled copies
    size_t scaledBudget = 0;  // 0: from the surface size

    struct Level {
        Texture* target = nullptr;  // nullptr = surface
        bool hasClip = false;
        SDL_Rect clip{0, 0, 0, 0};
    };
    std::vector<Level> levels{Level{}};

    std::vector<SDL_Vertex> verts;
    std::unordered_set<TexData*> owned;

    ~Impl() {
        for (TexData* d : owned) {
            dropGpu(d);
            d->owner = nullptr;
        }
        owned.clear();
        if (r) SDL_DestroyRenderer(r);
        if (surface) SDL_FreeSurface(surface);
    }

    Size design() const {
        Size d = GLView::shared().designResolutionSize();
        if (d.width <= 0 || d.height <= 0) d = Size(480, 320);
        return d;
    }
    float scaleX() const { return float(outW) / design().width; }
    float scaleY() const { return float(outH) / design().height; }
    // Size in pixels of the current target.
    int targetWidth() const {
        const Level& l = levels.back();
        if (!l.target) return outW;
        TexData* d = dataOf(l.target);
        return d ? d->pw : outW;
    }
    int targetHeight() const {
        const Level& l = levels.back();
        if (!l.target) return outH;
        TexData* d = dataOf(l.target);
        return d ? d->ph : outH;
    }
    void mapPoint(float x, float y, float& px, float& py) const {
        px = x * scaleX();
        py = float(targetHeight()) - y * scaleY();
    }
    float textScale() const { return std::max(1.0f, std::max(scaleX(), scaleY())); }

    void applyLevel() {
        const Level& l = levels.back();
        SDL_SetRenderTarget(r, l.target ? dataOf(l.target)->tex : nullptr);
        SDL_RenderSetClipRect(r, l.hasClip ? &l.clip : nullptr);
    }

    static size_t bytesOf(const TexData::Scaled& sc) { return size_t(sc.w) * size_t(sc.h) * 4; }

    void dropScaled(TexData* d, std::vector<TexData::Scaled>::iterator it) {
        scaledBytes -= std::min(scaledBytes, bytesOf(*it));
        SDL_DestroyTexture(it->tex);
        d->scaled.erase(it);
    }

    size_t budget() const {
        if (scaledBudget) return scaledBudget;
        return std::max(kMinScaledBudget, kScaledBudgetSurfaces * size_t(outW) * size_t(outH) * 4);
    }

    // Drops the least recently drawn scaled copies of any picture until one
    // of `bytes` more fits the budget (or none is left to drop).
    void makeRoomForScaled(size_t bytes) {
        while (scaledBytes + bytes > budget()) {
            TexData* owner = nullptr;
            std::vector<TexData::Scaled>::iterator oldest;
            for (TexData* d : owned)
                for (auto it = d->scaled.begin(); it != d->scaled.end(); ++it)
                    if (!owner || it->lastUse < oldest->lastUse) {
                        owner = d;
                        oldest = it;
                    }
            if (!owner) return;
            dropScaled(owner, oldest);
        }
    }

    void dropGpu(TexData* d) {
        for (auto& sc : d->scaled) scaledBytes -= std::min(scaledBytes, bytesOf(sc));
        for (auto& sc : d->scaled) SDL_DestroyTexture(sc.tex);
        d->scaled.clear();
        if (d->tex) SDL_DestroyTexture(d->tex);
        d->tex = nullptr;
    }

    void own(TexData* d) {
        d->owner = this;
        owned.insert(d);
    }

    // The picture's pixels are at hand (decoded on first use); render targets
    // have their texture only.
    bool ensureDecoded(Texture* t) {
        TexData* d = dataOf(t);
        if (!d) return false;
        if (d->owner && d->owner != this) return false;  // another live renderer's texture
        if (d->tex || d->pixels) return true;
        if (d->decodeFailed || d->png.empty()) return false;
        bool opaque = false;
        SDL_Surface* s = decodePicture(d->png, d->store, opaque);
        std::vector<uint8_t>().swap(d->png);  // decoded or not, the bytes are done with
        if (!s) {
            d->decodeFailed = true;
            Log::write(kBadInputSeverity, kTag, "undecodable picture: %s", d->name.c_str());
            return false;
        }
        adopt(d, s, int(opaque));
        return true;
    }

    // Takes a kFormat surface as the picture's pixels. The texture itself is
    // made when something draws it as it is: a picture only ever drawn scaled
    // (every full-window one) never needs it.
    void adopt(TexData* d, SDL_Surface* s, int opaque = -1) {
        d->opaque = opaque >= 0 ? opaque != 0 : surfaceIsOpaque(s);
        d->pixels = s;
        d->pw = s->w;
        d->ph = s->h;
    }

    bool ensureTexture(TexData* d) {
        if (d->tex) return true;
        if (!d->pixels || d->decodeFailed) return false;
        d->tex = SDL_CreateTextureFromSurface(r, d->pixels);
        if (!d->tex) {
            Log::write(LogPriority::Error, kTag, "cannot make texture: %s", SDL_GetError());
            d->decodeFailed = true;
            return false;
        }
        own(d);
        return true;
    }

    // A texture of the picture's src part scaled to w x h, written in place:
    // no surface in between. nullptr (and no log: the caller draws another
    // way) when SDL cannot make or fill it.
    SDL_Texture* scaledCopy(TexData* d, const SDL_Rect& src, int w, int h, bool flipX, bool flipY,
                            std::vector<Span>& spans) {
        SDL_Texture* t = SDL_CreateTexture(r, kFormat, SDL_TEXTUREACCESS_STREAMING, w, h);
        if (!t) return nullptr;
        void* px = nullptr;
        int pitch = 0;
        int stretched = -1;
        if (SDL_LockTexture(t, nullptr, &px, &pitch) == 0) {
            if (SDL_Surface* out = SDL_CreateRGBSurfaceWithFormatFrom(px, w, h, 32, pitch, kFormat)) {
                // Enlargements sample like SDL's own software drawing (nearest), so the
                // picture matches it; reductions average, which keeps small copies clean.
                bool reduce = w * 4 < src.w * 3 || h * 4 < src.h * 3;
                stretched = reduce ? SDL_SoftStretchLinear(d->pixels, &src, out, nullptr)
                                   : SDL_SoftStretch(d->pixels, &src, out, nullptr);
                if (stretched == 0) {
                    flipSurface(out, flipX, flipY);
                    if (!d->opaque && w * h >= kTiledMinPixels) spans = tileSpans(out);
                }
                SDL_FreeSurface(out);
            }
            SDL_UnlockTexture(t);
        }
        if (stretched != 0) {
            SDL_DestroyTexture(t);
            return nullptr;
        }
        own(d);
        return t;
    }

};

// ------------------------------------------------------------------ creation

SdlRenderer::SdlRenderer() : impl_(std::make_unique<Impl>()) {}
SdlRenderer::~SdlRenderer() = default;

SDL_Renderer* SdlRenderer::sdlRenderer() const { return impl_->r; }

void SdlRenderer::setScaledCopyBudget(size_t bytes) {
    impl_->scaledBudget = bytes;
    impl_->makeRoomForScaled(0);
}
size_t SdlRenderer::scaledCopyBytes() const { return impl_->scaledBytes; }

static void probeBlendModes(SdlRenderer::Impl& impl) {
    SDL_BlendMode pm = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                                  SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                                  SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    SDL_Texture* probe = SDL_CreateTexture(impl.r, kFormat, SDL_TEXTUREACCESS_STATIC, 1, 1);
    if (probe) {
        impl.premultipliedSupported = SDL_SetTextureBlendMode(probe, pm) == 0;
        SDL_DestroyTexture(probe);
    }
    impl.premultipliedMode = impl.premultipliedSupported ? pm : SDL_BLENDMODE_BLEND;
}

std::unique_ptr<SdlRenderer> SdlRenderer::createOffscreen(int widthPixels, int heightPixels) {
    if (widthPixels <= 0 || heightPixels <= 0 || widthPixels > kMaxTextureSide || heightPixels > kMaxTextureSide) {
        Log::write(kMisuseSeverity, kTag, "bad offscreen size %dx%d", widthPixels, heightPixels);
        return nullptr;
    }
    std::unique_ptr<SdlRenderer> out(new SdlRenderer());
    Impl& impl = *out->impl_;
    impl.surface = SDL_CreateRGBSurfaceWithFormat(0, widthPixels, heightPixels, 32, kFormat);
    if (!impl.surface) {
        Log::write(LogPriority::Error, kTag, "cannot make offscreen surface: %s", SDL_GetError());
        return nullptr;
    }
    impl.r = SDL_CreateSoftwareRenderer(impl.surface);
    if (!impl.r) {
        Log::write(LogPriority::Error, kTag, "cannot make software renderer: %s", SDL_GetError());
        return nullptr;
    }
    impl.software = true;
    impl.outW = widthPixels;
    impl.outH = heightPixels;
    probeBlendModes(impl);
    return out;
}

std::unique_ptr<SdlRenderer> SdlRenderer::createForWindow(SDL_Window* window) {
    std::unique_ptr<SdlRenderer> out(new SdlRenderer());
    Impl& impl = *out->impl_;
    impl.window = window;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    impl.r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!impl.r) impl.r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (!impl.r) {
        Log::write(LogPriority::Error, kTag, "cannot make window renderer: %s", SDL_GetError());
        return nullptr;
    }
    SDL_RendererInfo info;
    impl.software = SDL_GetRendererInfo(impl.r, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    out->updateOutputSize();
    probeBlendModes(impl);
    return out;
}

void SdlRenderer::updateOutputSize() {
    if (impl_->window) SDL_GetRendererOutputSize(impl_->r, &impl_->outW, &impl_->outH);
}

const std::string& SdlRenderer::defaultFontPath() { return image::defaultFontPath(); }

// ------------------------------------------------------------------ textures

Texture* SdlRenderer::createTextureFromPng(const std::string& name, std::vector<uint8_t> bytes, int width,
                                           int height) {
    if (!image::sizeAllowed(width, height) || bytes.empty()) return nullptr;
    // Decoded when first drawn or read: headless runs never pay for it.
    auto* d = new TexData();
    d->name = name;
    d->png = std::move(bytes);
    d->pw = width;
    d->ph = height;
    auto* t = new Texture(width, height);
    t->handle = d;
    t->sourceFile = name;
    return t;
}

Texture* SdlRenderer::createTextureFromImage(const Image& image) {
    SDL_Surface* s = surfaceFromImage(image);
    if (!s) {
        Log::write(kMisuseSeverity, kTag, "bad image %dx%d for a texture", image.width, image.height);
        return nullptr;
    }
    auto* d = new TexData();
    impl_->adopt(d, s);
    auto* t = new Texture(image.width, image.height);
    t->handle = d;
    return t;
}

Size SdlRenderer::measureText(const std::string& text, const TextStyle& style) {
    return image::measureText(text, style);
}

Texture* SdlRenderer::createTextureFromText(const std::string& text, const TextStyle& style) {
    const Size pts = image::measureText(text, style);
    const int w = std::max(1, int(pts.width)), h = std::max(1, int(pts.height));
    const float scale = impl_->textScale();
    Image pixels = image::rasterizeText(text, style, scale);
    SDL_Surface* box = pixels.width > 0 ? surfaceFromImage(pixels) : nullptr;
    if (!box) {
        // Nothing to show (no font, no text): a clear picture of the size.
        const int pw = std::max(1, int(std::lround(w * scale))), ph = std::max(1, int(std::lround(h * scale)));
        if (!image::sizeAllowed(pw, ph)) return nullptr;
        box = SDL_CreateRGBSurfaceWithFormat(0, pw, ph, 32, kFormat);
        if (!box) return nullptr;
        SDL_FillRect(box, nullptr, 0);
    }
    auto* d = new TexData();
    impl_->adopt(d, box);
    auto* t = new Texture(w, h);
    t->handle = d;
    t->sourceText = text;
    t->sourceStyle = style;
    return t;
}

void SdlRenderer::destroyTextureHandle(Texture* texture) {
    TexData* d = dataOf(texture);
    if (!d) return;
    for (auto& l : impl_->levels)
        if (l.target == texture) l.target = nullptr;
    // The texture may come from an earlier renderer (tests make several).
    if (auto* owner = static_cast<Impl*>(d->owner)) {
        owner->dropGpu(d);
        owner->owned.erase(d);
    }
    if (d->pixels) SDL_FreeSurface(d->pixels);
    delete d;
    texture->handle = nullptr;
}

Texture* SdlRenderer::createRenderTarget(int widthPixels, int heightPixels) {
    if (widthPixels <= 0 || heightPixels <= 0 || widthPixels > kMaxTextureSide || heightPixels > kMaxTextureSide) {
        Log::write(kMisuseSeverity, kTag, "bad render target size %dx%d", widthPixels, heightPixels);
        return nullptr;
    }
    SDL_Texture* tex = SDL_CreateTexture(impl_->r, kFormat, SDL_TEXTUREACCESS_TARGET, widthPixels, heightPixels);
    if (!tex) {
        Log::write(LogPriority::Error, kTag, "cannot make render target: %s", SDL_GetError());
        return nullptr;
    }
    auto* d = new TexData();
    d->tex = tex;
    impl_->own(d);
    d->isTarget = true;
    d->pw = widthPixels;
    d->ph = heightPixels;
    auto* t = new Texture(widthPixels, heightPixels);
    t->handle = d;
    // Start transparent, like a fresh texture.
    SDL_SetRenderTarget(impl_->r, tex);
    SDL_SetRenderDrawBlendMode(impl_->r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(impl_->r, 0, 0, 0, 0);
    SDL_RenderClear(impl_->r);
    impl_->applyLevel();
    return t;
}

// ------------------------------------------------------------------ frames and targets

void SdlRenderer::beginFrame() {
    impl_->levels.assign(1, Impl::Level{});
    impl_->applyLevel();
    SDL_SetRenderDrawBlendMode(impl_->r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(impl_->r, clearColor_.r, clearColor_.g, clearColor_.b, clearColor_.a);
    SDL_RenderClear(impl_->r);
}

void SdlRenderer::endFrame() {
    if (impl_->window) SDL_RenderPresent(impl_->r);
}

void SdlRenderer::pushTarget(Texture* target, bool clear, Color4B clearColor) {
    TexData* d = dataOf(target);
    if (!d || !d->isTarget || !d->tex || d->owner != impl_.get()) {
        ENGINE_ASSERT(false, "pushTarget needs a render target");
        impl_->levels.push_back(impl_->levels.back());  // keep push/pop balanced
        return;
    }
    impl_->levels.push_back(Impl::Level{target, false, {}});
    impl_->applyLevel();
    if (clear) {
        SDL_SetRenderDrawBlendMode(impl_->r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(impl_->r, clearColor.r, clearColor.g, clearColor.b, clearColor.a);
        SDL_RenderClear(impl_->r);
    }
}

void SdlRenderer::popTarget() {
    if (impl_->levels.size() <= 1) {
        ENGINE_ASSERT(false, "popTarget without pushTarget");
        return;
    }
    impl_->levels.pop_back();
    impl_->applyLevel();
}

void SdlRenderer::setClip(const Rect& rect) {
    Impl::Level& l = impl_->levels.back();
    if (rect.size.width <= 0 || rect.size.height <= 0) {
        l.hasClip = false;
    } else {
        float x0, y0, x1, y1;
        impl_->mapPoint(rect.minX(), rect.maxY(), x0, y0);
        impl_->mapPoint(rect.maxX(), rect.minY(), x1, y1);
        int ix0 = int(std::lround(x0)), iy0 = int(std::lround(y0));
        l.clip = SDL_Rect{ix0, iy0, std::max(0, int(std::lround(x1)) - ix0), std::max(0, int(std::lround(y1)) - iy0)};
        l.hasClip = true;
        if (l.clip.w == 0 || l.clip.h == 0) l.clip = SDL_Rect{-1, -1, 1, 1};  // clip everything away
    }
    SDL_RenderSetClipRect(impl_->r, l.hasClip ? &l.clip : nullptr);
}

// ------------------------------------------------------------------ drawing

namespace {

struct AxisQuad {
    float x0, y0, x1, y1;  // pixels, x0 < x1, y0 < y1
    float u0, v0, u1, v1;  // texture coordinates at (x0, y0) and (x1, y1)
};

// True when the four vertices form an axis-aligned rectangle covered exactly
// by the two triangles, with texture coordinates aligned with it.
bool asAxisQuad(const float* px, const float* py, const Vertex* v, const int* idx, AxisQuad& q) {
    constexpr float eps = 0.01f;
    float minX = std::min({px[0], px[1], px[2], px[3]}), maxX = std::max({px[0], px[1], px[2], px[3]});
    float minY = std::min({py[0], py[1], py[2], py[3]}), maxY = std::max({py[0], py[1], py[2], py[3]});
    if (maxX - minX < eps || maxY - minY < eps) return false;
    bool hasU0 = false, hasU1 = false, hasV0 = false, hasV1 = false;
    bool corner[2][2] = {{false, false}, {false, false}};
    for (int i = 0; i < 4; ++i) {
        bool atMinX = std::fabs(px[i] - minX) < eps, atMaxX = std::fabs(px[i] - maxX) < eps;
        bool atMinY = std::fabs(py[i] - minY) < eps, atMaxY = std::fabs(py[i] - maxY) < eps;
        if (!(atMinX || atMaxX) || !(atMinY || atMaxY)) return false;
        int cx = atMinX ? 0 : 1, cy = atMinY ? 0 : 1;
        corner[cx][cy] = true;
        float& u = cx == 0 ? q.u0 : q.u1;
        bool& hu = cx == 0 ? hasU0 : hasU1;
        if (hu && std::fabs(u - v[i].u) > 1e-5f) return false;
        u = v[i].u;
        hu = true;
        float& vv = cy == 0 ? q.v0 : q.v1;
        bool& hv = cy == 0 ? hasV0 : hasV1;
        if (hv && std::fabs(vv - v[i].v) > 1e-5f) return false;
        vv = v[i].v;
        hv = true;
    }
    if (!(corner[0][0] && corner[0][1] && corner[1][0] && corner[1][1])) return false;
    // The two triangles each leave out one corner; those must be opposite.
    int omitted[2];
    for (int t = 0; t < 2; ++t) {
        bool used[4] = {false, false, false, false};
        for (int k = 0; k < 3; ++k) {
            int i = idx[t * 3 + k];
            if (i < 0 || i > 3 || used[i]) return false;
            used[i] = true;
        }
        omitted[t] = used[0] ? used[1] ? used[2] ? 3 : 2 : 1 : 0;
    }
    int a = omitted[0], b = omitted[1];
    if (std::fabs(px[a] - px[b]) < eps || std::fabs(py[a] - py[b]) < eps) return false;
    q.x0 = minX;
    q.x1 = maxX;
    q.y0 = minY;
    q.y1 = maxY;
    return true;
}

bool cornersAxisAligned(const float* px, const float* py) {
    constexpr float eps = 0.01f;
    float minX = std::min({px[0], px[1], px[2], px[3]}), maxX = std::max({px[0], px[1], px[2], px[3]});
    float minY = std::min({py[0], py[1], py[2], py[3]}), maxY = std::max({py[0], py[1], py[2], py[3]});
    for (int i = 0; i < 4; ++i) {
        bool onX = std::fabs(px[i] - minX) < eps || std::fabs(px[i] - maxX) < eps;
        bool onY = std::fabs(py[i] - minY) < eps || std::fabs(py[i] - maxY) < eps;
        if (!onX || !onY) return false;
    }
    return true;
}

// A quad drawn through a (cached) scaled copy must be of a size worth keeping:
// a scene squeezed or stretched without bound (a hostile banner report) would
// otherwise make copies of any size, four per picture. Larger quads take the
// triangle path, which clips while it draws and keeps nothing.
bool fitsScaledCopy(const AxisQuad& q, int targetW, int targetH) {
    constexpr float kLimit = 1 << 24;  // far outside, still exact in int
    if (!(std::fabs(q.x0) < kLimit && std::fabs(q.x1) < kLimit && std::fabs(q.y0) < kLimit && std::fabs(q.y1) < kLimit))
        return false;
    const double area = double(q.x1 - q.x0) * double(q.y1 - q.y0);
    return area <= 2.0 * double(std::max(targetW, 1)) * double(std::max(targetH, 1));
}

// The picture a cut triangle samples: its texture, and its pixels for the
// slivers SDL cannot map.
struct CutPicture {
    SDL_Texture* tex = nullptr;
    const SDL_Surface* pixels = nullptr;  // kFormat, or nullptr
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
};

// A picture enlarged so far that a whole cut triangle covers less than a texel
// has no texture triangle SDL can map (it reads outside the picture): it is
// filled with the texel under its centre instead, tinted like the vertices.
void fillFromTexel(SDL_Renderer* r, const CutPicture& pic, const SDL_Vertex fan[3]) {
    if (!pic.pixels) return;
    const float u = (fan[0].tex_coord.x + fan[1].tex_coord.x + fan[2].tex_coord.x) / 3;
    const float v = (fan[0].tex_coord.y + fan[1].tex_coord.y + fan[2].tex_coord.y) / 3;
    const int px = std::clamp(int(u * float(pic.pixels->w)), 0, pic.pixels->w - 1);
    const int py = std::clamp(int(v * float(pic.pixels->h)), 0, pic.pixels->h - 1);
    const Uint32 texel = *reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(pic.pixels->pixels) +
                                                         size_t(py) * size_t(pic.pixels->pitch) + size_t(px) * 4);
    const Uint8 ta = Uint8(texel >> 24), tr = Uint8(texel >> 16), tg = Uint8(texel >> 8), tb = Uint8(texel);
    SDL_Vertex solid[3];
    for (int i = 0; i < 3; ++i) {
        const SDL_Color& c = fan[i].color;
        solid[i] = SDL_Vertex{fan[i].position,
                              {Uint8(tr * c.r / 255), Uint8(tg * c.g / 255), Uint8(tb * c.b / 255), Uint8(ta * c.a / 255)},
                              {0, 0}};
    }
    SDL_SetRenderDrawBlendMode(r, pic.mode);
    SDL_RenderGeometry(r, nullptr, solid, 3, nullptr, 0);
}

// True when SDL may take the indexed triangles as they are: the software
// filler needs them within its bounds (see TriangleCut.h), the GPU renderers
// only coordinates within reach.
bool drawableAsIs(bool software, const SDL_Vertex* verts, const int* indices, int indexCount, int texW, int texH) {
    return software ? sdlcut::safeAsIs(verts, indices, indexCount, texW, texH)
                    : sdlcut::withinReach(verts, indices, indexCount);
}

// Draws the indexed triangles cut to the target, in pieces SDL can fill
// without reading outside the picture.
void drawCut(SDL_Renderer* r, const CutPicture& pic, const SDL_Vertex* verts, const int* indices, int indexCount,
             int targetW, int targetH) {
    int tw = 0, th = 0;
    if (pic.tex) SDL_QueryTexture(pic.tex, nullptr, nullptr, &tw, &th);
    std::vector<SDL_Vertex> pieces;
    const sdlcut::CutBox box{-1.0f, -1.0f, float(targetW + 1), float(targetH + 1), tw, th};
    sdlcut::cutTriangles(verts, indices, indexCount, box, pieces);
    for (size_t i = 0; i + 2 < pieces.size(); i += 3) {
        const SDL_Vertex* fan = &pieces[i];
        if (pic.tex) {
            // Twice the piece's area in texels: a picture enlarged so far that
            // a piece covers less than a texel has no mapping SDL can use.
            const double ax = (fan[1].tex_coord.x - fan[0].tex_coord.x) * double(tw);
            const double ay = (fan[1].tex_coord.y - fan[0].tex_coord.y) * double(th);
            const double bx = (fan[2].tex_coord.x - fan[0].tex_coord.x) * double(tw);
            const double by = (fan[2].tex_coord.y - fan[0].tex_coord.y) * double(th);
            if (std::fabs(ax * by - ay * bx) < 2.0) {
                fillFromTexel(r, pic, fan);
                continue;
            }
        }
        SDL_RenderGeometry(r, pic.tex, fan, 3, nullptr, 0);
    }
}

bool sameColor(const Vertex* v, int n) {
    for (int i = 1; i < n; ++i)
        if (v[i].color.r != v[0].color.r || v[i].color.g != v[0].color.g || v[i].color.b != v[0].color.b ||
            v[i].color.a != v[0].color.a)
            return false;
    return true;
}

}  // namespace

void SdlRenderer::drawTriangles(Texture* texture, const Vertex* vertices, int vertexCount, const int* indices,
                                int indexCount, BlendMode blend) {
    Impl& impl = *impl_;
    if (!vertices || vertexCount <= 0 || !indices || indexCount < 3) return;
    TexData* d = nullptr;
    if (texture) {
        if (!impl.ensureDecoded(texture)) return;
        d = dataOf(texture);
    }
    for (int i = 0; i < indexCount; ++i)
        if (indices[i] < 0 || indices[i] >= vertexCount) return;

    bool uniform = sameColor(vertices, vertexCount);
    uint8_t alpha = vertices[0].color.a;
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    switch (blend) {
        case BlendMode::Alpha: mode = SDL_BLENDMODE_BLEND; break;
        case BlendMode::Premultiplied: mode = impl.premultipliedMode; break;
        case BlendMode::Additive: mode = SDL_BLENDMODE_ADD; break;
        case BlendMode::None: mode = SDL_BLENDMODE_NONE; break;
    }
    // Opaque pictures at full opacity need no blending (much faster in software).
    if ((blend == BlendMode::Alpha || blend == BlendMode::Premultiplied) && d && d->opaque && !d->isTarget &&
        uniform && alpha == 255)
        mode = SDL_BLENDMODE_NONE;

    float px[64], py[64];
    bool small = vertexCount <= 64;
    if (small)
        for (int i = 0; i < vertexCount; ++i) impl.mapPoint(vertices[i].x, vertices[i].y, px[i], py[i]);

    AxisQuad q;
    if (fastPath_ && d && small && vertexCount == 4 && indexCount == 6 && uniform && asAxisQuad(px, py, vertices, indices, q) &&
        fitsScaledCopy(q, impl.targetWidth(), impl.targetHeight())) {
        if (alpha == 0 && mode != SDL_BLENDMODE_NONE) return;
        SDL_Rect dst{int(std::lround(q.x0)), int(std::lround(q.y0)), 0, 0};
        dst.w = int(std::lround(q.x1)) - dst.x;
        dst.h = int(std::lround(q.y1)) - dst.y;
        if (dst.w <= 0 || dst.h <= 0) return;
        bool flipX = q.u0 > q.u1, flipY = q.v0 > q.v1;
        float su0 = std::min(q.u0, q.u1) * d->pw, su1 = std::max(q.u0, q.u1) * d->pw;
        float sv0 = std::min(q.v0, q.v1) * d->ph, sv1 = std::max(q.v0, q.v1) * d->ph;
        SDL_Rect src{int(std::lround(su0)), int(std::lround(sv0)), 0, 0};
        src.w = int(std::lround(su1)) - src.x;
        src.h = int(std::lround(sv1)) - src.y;
        bool integral = std::fabs(su0 - src.x) < 0.01f && std::fabs(sv0 - src.y) < 0.01f &&
                        std::fabs(su1 - (src.x + src.w)) < 0.01f && std::fabs(sv1 - (src.y + src.h)) < 0.01f;
        bool inside = src.x >= 0 && src.y >= 0 && src.x + src.w <= d->pw && src.y + src.h <= d->ph && src.w > 0 && src.h > 0;
        SDL_Texture* use = nullptr;
        const SDL_Rect* useSrc = nullptr;
        const std::vector<Span>* spans = nullptr;
        if (integral && inside) {
            if (src.w == dst.w && src.h == dst.h && !flipX && !flipY) {
                if (!impl.ensureTexture(d)) return;
                use = d->tex;
                useSrc = &src;
            } else if (!impl.software && !d->isTarget) {
                if (!impl.ensureTexture(d)) return;
                use = d->tex;  // the GPU scales for free
                useSrc = &src;
                SDL_RendererFlip flip = SDL_RendererFlip((flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0));
                SDL_SetTextureBlendMode(use, mode);
                SDL_SetTextureColorMod(use, vertices[0].color.r, vertices[0].color.g, vertices[0].color.b);
                SDL_SetTextureAlphaMod(use, alpha);
                SDL_RenderCopyEx(impl.r, use, useSrc, &dst, 0.0, nullptr, flip);
                return;
            } else if (d->pixels) {
                // Scaled once, reused while the destination size stays.
                ++impl.useCounter;
                for (auto& s : d->scaled) {
                    if (s.w == dst.w && s.h == dst.h && s.flipX == flipX && s.flipY == flipY && s.src.x == src.x &&
                        s.src.y == src.y && s.src.w == src.w && s.src.h == src.h) {
                        s.lastUse = impl.useCounter;
                        use = s.tex;
                        spans = &s.spans;
                        break;
                    }
                }
                if (!use) {
                    if (d->scaled.size() >= kMaxScaledCopies)
                        impl.dropScaled(d, std::min_element(d->scaled.begin(), d->scaled.end(),
                            [](const TexData::Scaled& a, const TexData::Scaled& b) { return a.lastUse < b.lastUse; }));
                    impl.makeRoomForScaled(size_t(dst.w) * size_t(dst.h) * 4);
                    std::vector<Span> tiles;
                    if (SDL_Texture* t = impl.scaledCopy(d, src, dst.w, dst.h, flipX, flipY, tiles)) {
                        d->scaled.push_back({src, dst.w, dst.h, flipX, flipY, t, impl.useCounter, std::move(tiles)});
                        impl.scaledBytes += Impl::bytesOf(d->scaled.back());
                        use = t;
                        spans = &d->scaled.back().spans;
                    }
                }
            }
        }
        if (use) {
            SDL_SetTextureColorMod(use, vertices[0].color.r, vertices[0].color.g, vertices[0].color.b);
            SDL_SetTextureAlphaMod(use, alpha);
            // Transparent pixels leave the target as it is under alpha and
            // additive blending, and opaque ones at full opacity replace it.
            const bool skipClear = blend == BlendMode::Alpha || blend == BlendMode::Additive;
            const bool copyOpaque = mode != SDL_BLENDMODE_NONE && blend != BlendMode::Additive && alpha == 255;
            if (spans && !spans->empty() && skipClear) {
                for (const Span& sp : *spans) {
                    if (sp.kind == Span::Transparent) continue;
                    SDL_SetTextureBlendMode(use, sp.kind == Span::Opaque && copyOpaque ? SDL_BLENDMODE_NONE : mode);
                    SDL_Rect to{dst.x + sp.rect.x, dst.y + sp.rect.y, sp.rect.w, sp.rect.h};
                    SDL_RenderCopy(impl.r, use, &sp.rect, &to);
                }
                return;
            }
            SDL_SetTextureBlendMode(use, mode);
            SDL_RenderCopy(impl.r, use, useSrc, &dst);
            return;
        }
    }

    impl.verts.resize(size_t(vertexCount));
    for (int i = 0; i < vertexCount; ++i) {
        float x, y;
        if (small) {
            x = px[i];
            y = py[i];
        } else {
            impl.mapPoint(vertices[i].x, vertices[i].y, x, y);
        }
        const Color4B& c = vertices[i].color;
        impl.verts[size_t(i)] = SDL_Vertex{{x, y}, {c.r, c.g, c.b, c.a}, {vertices[i].u, vertices[i].v}};
    }
    if (d) {
        if (!impl.ensureTexture(d)) return;
        SDL_SetTextureBlendMode(d->tex, mode);
        SDL_SetTextureColorMod(d->tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(d->tex, 255);
    } else {
        SDL_SetRenderDrawBlendMode(impl.r, mode);
    }
    SDL_Texture* tex = d ? d->tex : nullptr;
    CutPicture pic;
    pic.tex = tex;
    pic.pixels = d ? d->pixels : nullptr;
    pic.mode = mode;
    if (!drawableAsIs(impl.software, impl.verts.data(), indices, indexCount, d ? d->pw : 0, d ? d->ph : 0)) {
        drawCut(impl.r, pic, impl.verts.data(), indices, indexCount, impl.targetWidth(), impl.targetHeight());
        return;
    }
    if (small && vertexCount == 4 && indexCount == 6 && d && cornersAxisAligned(px, py) &&
        !asAxisQuad(px, py, vertices, indices, q)) {
        // SDL's software renderer turns an axis-aligned quad into a plain copy
        // and loses a quarter-turned picture; one triangle per call keeps it.
        SDL_RenderGeometry(impl.r, tex, impl.verts.data(), vertexCount, indices, 3);
        SDL_RenderGeometry(impl.r, tex, impl.verts.data(), vertexCount, indices + 3, 3);
        return;
    }
    SDL_RenderGeometry(impl.r, tex, impl.verts.data(), vertexCount, indices, indexCount);
}

void SdlRenderer::drawSolidQuad(const Point corners[4], Color4B color) {
    if (color.a == 0) return;
    Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        v[i].x = corners[i].x;
        v[i].y = corners[i].y;
        v[i].color = color;
    }
    float px[4], py[4];
    for (int i = 0; i < 4; ++i) impl_->mapPoint(v[i].x, v[i].y, px[i], py[i]);
    static const int idx[6] = {0, 1, 2, 0, 2, 3};
    AxisQuad q;
    SDL_BlendMode mode = color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    if (asAxisQuad(px, py, v, idx, q)) {
        // Cut to the target first: a stretched scene's quads overflow int.
        const float w = float(impl_->targetWidth() + 1), h = float(impl_->targetHeight() + 1);
        q.x0 = std::clamp(q.x0, -1.0f, w), q.x1 = std::clamp(q.x1, -1.0f, w);
        q.y0 = std::clamp(q.y0, -1.0f, h), q.y1 = std::clamp(q.y1, -1.0f, h);
        SDL_Rect r{int(std::lround(q.x0)), int(std::lround(q.y0)), 0, 0};
        r.w = int(std::lround(q.x1)) - r.x;
        r.h = int(std::lround(q.y1)) - r.y;
        SDL_SetRenderDrawBlendMode(impl_->r, mode);
        SDL_SetRenderDrawColor(impl_->r, color.r, color.g, color.b, color.a);
        SDL_RenderFillRect(impl_->r, &r);
        return;
    }
    // Corners may come in either winding; a fan from corner 0 covers both.
    SDL_Vertex sv[4];
    for (int i = 0; i < 4; ++i) sv[i] = SDL_Vertex{{px[i], py[i]}, {color.r, color.g, color.b, color.a}, {0, 0}};
    SDL_SetRenderDrawBlendMode(impl_->r, mode);
    if (!drawableAsIs(impl_->software, sv, idx, 6, 0, 0)) {
        drawCut(impl_->r, CutPicture{}, sv, idx, 6, impl_->targetWidth(), impl_->targetHeight());
        return;
    }
    SDL_RenderGeometry(impl_->r, nullptr, sv, 4, idx, 6);
}

// ------------------------------------------------------------------ read-back

Size SdlRenderer::surfacePixels() const { return Size(float(impl_->outW), float(impl_->outH)); }

Image SdlRenderer::readSurface() {
    Image img;
    Impl& impl = *impl_;
    bool onTarget = impl.levels.back().target != nullptr;
    if (onTarget) SDL_SetRenderTarget(impl.r, nullptr);
    img.width = impl.outW;
    img.height = impl.outH;
    img.rgba.resize(size_t(img.width) * img.height * 4);
    if (impl.surface) {
        // The offscreen surface is the picture itself; convert it in one pass.
        if (SDL_ConvertPixels(img.width, img.height, impl.surface->format->format, impl.surface->pixels,
                              impl.surface->pitch, SDL_PIXELFORMAT_RGBA32, img.rgba.data(), img.width * 4) != 0)
            img = Image{};
    } else if (SDL_RenderReadPixels(impl.r, nullptr, SDL_PIXELFORMAT_RGBA32, img.rgba.data(), img.width * 4) != 0) {
        Log::write(LogPriority::Error, kTag, "cannot read the surface: %s", SDL_GetError());
        img = Image{};
    }
    if (onTarget) impl.applyLevel();
    return img;
}

Image SdlRenderer::readTexture(Texture* texture) {
    Impl& impl = *impl_;
    Image img;
    TexData* d = dataOf(texture);
    if (!d) return img;
    if (!d->isTarget) {
        if (!impl.ensureDecoded(texture)) return img;
        return imageFromSurface(d->pixels);
    }
    if (!d->tex || d->owner != &impl) return img;
    SDL_SetRenderTarget(impl.r, d->tex);
    SDL_RenderSetClipRect(impl.r, nullptr);
    img.width = d->pw;
    img.height = d->ph;
    img.rgba.resize(size_t(img.width) * img.height * 4);
    if (SDL_RenderReadPixels(impl.r, nullptr, SDL_PIXELFORMAT_RGBA32, img.rgba.data(), img.width * 4) != 0) {
        Log::write(LogPriority::Error, kTag, "cannot read a render target: %s", SDL_GetError());
        img = Image{};
    }
    impl.applyLevel();
    return img;
}

bool SdlRenderer::savePng(const Image& image, const std::string& path) { return image::writePng(image, path); }

}  // namespace engine
