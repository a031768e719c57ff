// The SDL renderer proper: pictures made, drawn and read back, the target
// stack bound. See SdlRenderer.h for the mapping and the fast path; the rooms
// beside it hold the rest: SdlPicture (what a texture keeps, Image and PNG to
// SDL surface), ScaledCopyCache and TriangleCut; which quads are rectangles
// is engine/render's AxisQuad, shared with the GL renderer.
#include "engine/render/sdl/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/render/AxisQuad.h"
#include "engine/render/DrawTypes.h"
#include "engine/render/PixelMapping.h"
#include "engine/render/RenderTargetStack.h"
#include "engine/render/Texture.h"
#include "engine/render/image/Image.h"
#include "engine/render/sdl/ScaledCopyCache.h"
#include "engine/render/sdl/SdlPicture.h"
#include "engine/render/sdl/TriangleCut.h"

namespace engine {

using sdl::kFormat;
using sdl::Picture;
using sdl::pictureOf;

namespace {

constexpr const char* kTag = "engine";

// Where an axis-aligned quad lands in whole pixels and which pixels of its
// picture it shows.
struct CopyRects {
    // Source in the picture's own pixels, destination in the current target's pixels.
    SDL_Rect dst, src;
    bool flipX, flipY;
    bool exact;  // src lies on whole texels inside the picture
};

// Rounds the edges and takes sizes as the difference of rounded edges, so quads sharing an edge
// meet without a gap or an overlap: x0 = 10.4 and x1 = 20.6 give x = 10 and w = 21 - 10 = 11,
// where rounding the width itself would give 10.
CopyRects copyRectsOf(const AxisQuad& q, const Picture& d) {
    CopyRects c;
    c.dst = SDL_Rect{int(std::lround(q.x0)), int(std::lround(q.y0)), 0, 0};
    c.dst.w = int(std::lround(q.x1)) - c.dst.x;
    c.dst.h = int(std::lround(q.y1)) - c.dst.y;
    c.flipX = q.mirroredX();
    c.flipY = q.mirroredY();
    const AxisQuad::Texels t = q.texelsIn(d.pw, d.ph);
    c.src = SDL_Rect{int(std::lround(t.x0)), int(std::lround(t.y0)), 0, 0};
    c.src.w = int(std::lround(t.x1)) - c.src.x;
    c.src.h = int(std::lround(t.y1)) - c.src.y;
    // Float texture coordinates seldom hit a texel edge exactly, so a hundredth of a texel is let
    // through: 15.996 counts as 16, while 15.6 does not and sends the quad to the triangles.
    const bool integral = std::fabs(t.x0 - c.src.x) < 0.01f && std::fabs(t.y0 - c.src.y) < 0.01f &&
                          std::fabs(t.x1 - (c.src.x + c.src.w)) < 0.01f && std::fabs(t.y1 - (c.src.y + c.src.h)) < 0.01f;
    // An empty source, or one reaching past the picture (repeated or clamped coordinates), cannot
    // be a plain copy.
    const bool inside = c.src.x >= 0 && c.src.y >= 0 && c.src.x + c.src.w <= d.pw && c.src.y + c.src.h <= d.ph &&
                        c.src.w > 0 && c.src.h > 0;
    c.exact = integral && inside;
    return c;
}

// SDL keeps the tint on the texture until it is set again, so a draw has to set its own and not
// count on the last one.
void setTint(SDL_Texture* t, Color4B tint) {
    SDL_SetTextureColorMod(t, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(t, tint.a);
}

}  // namespace

// ------------------------------------------------------------------ impl

struct SdlRenderer::Impl {
    // Null for an offscreen renderer; endFrame and updateOutputSize then do nothing.
    SDL_Window* window = nullptr;
    SDL_Renderer* r = nullptr;
    // Null for a window renderer, which is how readSurface and resizeOffscreen tell the two kinds
    // apart. The software renderer draws into this memory, so it has to outlive r.
    SDL_Surface* surface = nullptr;  // offscreen target
    // Decides in drawAsCopy whether scaling is left to SDL or done once into a kept copy.
    bool software = true;
    // Plain alpha blending until probeBlendModes finds that the renderer takes the real
    // premultiplied mode.
    SDL_BlendMode premultipliedMode = SDL_BLENDMODE_BLEND;
    // Size of the window output or offscreen surface in pixels, whichever target is bound.
    int outW = 0, outH = 0;

    RenderTargetStack targets;
    sdl::ScaledCopyCache copies;
    std::vector<SDL_Vertex> verts;  // the current draw's vertices in target pixels
    // Pictures that have something on this renderer: a texture or a scaled copy. A picture joins
    // on its first such use, not when created, and is deleted by destroyTextureHandle, not from
    // here.
    std::unordered_set<Picture*> owned;

    // Textures go first, then the renderer, then the surface it draws into. Pictures still alive
    // are only detached: their pixels stay, and with a null owner ensureDecoded no longer takes
    // them for another renderer's.
    ~Impl() {
        for (Picture* d : owned) {
            dropGpu(d);
            d->owner = nullptr;
        }
        owned.clear();
        copies.clear();  // before the renderer the copies belong to
        if (r) SDL_DestroyRenderer(r);
        if (surface) SDL_FreeSurface(surface);
    }

    // Size in pixels of the current target.
    int targetWidth() const {
        // With no render target bound, the output size stands in.
        Picture* d = pictureOf(targets.current().target);
        return d ? d->pw : outW;
    }
    int targetHeight() const {
        Picture* d = pictureOf(targets.current().target);
        return d ? d->ph : outH;
    }
    PixelMapping mapping() const {
        // Built anew on each call because it depends on the target bound at that moment; a mapping
        // kept across a push or pop would flip y against the wrong height.
        return PixelMapping::of(Size(float(outW), float(outH)), targets.current().target != nullptr, targetHeight());
    }

    // Makes SDL agree with the top of the target stack. Code that points SDL at another target for
    // a moment calls this to get back.
    void bindTarget() {
        const RenderTargetStack::Entry& e = targets.current();
        SDL_SetRenderTarget(r, e.target ? pictureOf(e.target)->tex : nullptr);
        // After the target, not before: switching targets in SDL also switches the clip in force.
        bindClip();
    }
    void bindClip() {
        const RenderTargetStack::Entry& e = targets.current();
        const SDL_Rect clip{e.clip.x, e.clip.y, e.clip.w, e.clip.h};
        // A null rectangle turns clipping off.
        SDL_RenderSetClipRect(r, e.hasClip ? &clip : nullptr);
    }

    // Replaces the pixels, alpha included, instead of blending over them. The renderer's draw
    // colour and blend mode stay changed, so untextured drawing sets what it needs afterwards.
    void clearTarget(Color4B c) {
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
        SDL_RenderClear(r);
    }

    // ------------------------------------------------------------ pictures

    void dropGpu(Picture* d) {
        // Leaves the pixels, the owner and the owned set alone. The destructor calls this while
        // looping over owned, so erasing from the set here would break that loop.
        copies.forget(d);
        if (d->tex) SDL_DestroyTexture(d->tex);
        d->tex = nullptr;
    }

    // Owned is a set, so calling this again for the same picture changes nothing.
    void own(Picture* d) {
        d->owner = this;
        owned.insert(d);
    }

    // The picture's pixels are at hand (decoded on first use); render targets
    // have their texture only.
    bool ensureDecoded(Texture* t) {
        Picture* d = pictureOf(t);
        if (!d) return false;
        if (d->owner && d->owner != this) return false;  // another live renderer's texture
        // A render target passes by its texture, a picture decoded earlier by its pixels.
        if (d->tex || d->pixels) return true;
        // A failed picture is not tried again, so its log line appears once and not on each frame.
        if (d->decodeFailed || d->png.empty()) return false;
        bool opaque = false;
        SDL_Surface* s = sdl::decodePicture(d->png, d->store, opaque);
        // Swapping with an empty vector gives the memory back, where clear() would keep the
        // capacity.
        std::vector<uint8_t>().swap(d->png);  // decoded or not, the bytes are done with
        if (!s) {
            d->decodeFailed = true;
            Log::write(kBadInputSeverity, kTag, "undecodable picture: %s", d->name.c_str());
            return false;
        }
        // The decoder already knows whether the picture is opaque, which saves adopt a scan of the
        // pixels.
        adopt(d, s, int(opaque));
        return true;
    }

    // Takes a kFormat surface as the picture's pixels. The texture itself is
    // made when something draws it as it is: a picture only ever drawn scaled
    // (every full-window one) never needs it.
    void adopt(Picture* d, SDL_Surface* s, int opaque = -1) {
        // An opaque argument of -1 means not known, and the surface is scanned; 0 and 1 are taken
        // as the answer.
        d->opaque = opaque >= 0 ? opaque != 0 : sdl::surfaceIsOpaque(s);
        // The picture owns the surface from here on; destroyTextureHandle frees it.
        d->pixels = s;
        // The surface's real size replaces whatever size the picture was declared with, so texel
        // rectangles are worked out against the pixels that exist.
        d->pw = s->w;
        d->ph = s->h;
    }

    // Uploads the pixels once and reports whether there is a texture to draw. The pixels are kept,
    // which lets the texture be made again after resizeOffscreen.
    bool ensureTexture(Picture* d) {
        if (d->tex) return true;
        if (!d->pixels || d->decodeFailed) return false;
        d->tex = SDL_CreateTextureFromSurface(r, d->pixels);
        if (!d->tex) {
            Log::write(LogPriority::Error, kTag, "cannot make texture: %s", SDL_GetError());
            // The same flag stops a failed upload from being tried and logged at each draw. The
            // pixels remain, so ensureDecoded still succeeds and readTexture still works.
            d->decodeFailed = true;
            return false;
        }
        own(d);
        return true;
    }

    // ------------------------------------------------------------ drawing steps

    SDL_BlendMode blendModeFor(BlendMode blend, const Picture* d, bool solidTint) const {
        // For an opaque picture at alpha 255, alpha and premultiplied blending both come out as
        // the source pixel, so a plain write gives the same result; at alpha 128 it must blend.
        // Additive is left out because opaque pixels still add to what lies below, and render
        // targets because their content changes with drawing.
        SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
        switch (blend) {
            case BlendMode::Alpha: mode = SDL_BLENDMODE_BLEND; break;
            case BlendMode::Premultiplied: mode = premultipliedMode; break;
            case BlendMode::Additive: mode = SDL_BLENDMODE_ADD; break;
            case BlendMode::None: mode = SDL_BLENDMODE_NONE; break;
        }
        // Opaque pictures at full opacity need no blending (much faster in software).
        if ((blend == BlendMode::Alpha || blend == BlendMode::Premultiplied) && d && d->opaque && !d->isTarget &&
            solidTint)
            mode = SDL_BLENDMODE_NONE;
        return mode;
    }

    // verts = the vertices in the current target's pixels.
    void mapVertices(const Vertex* vertices, int count) {
        // One mapping serves the whole draw, as the target cannot change in between.
        const PixelMapping m = mapping();
        // The vector is reused from draw to draw, so once grown it rarely allocates. Its content
        // holds only until the next call.
        verts.resize(size_t(count));
        for (int i = 0; i < count; ++i) {
            const float x = m.pixelX(vertices[i].x), y = m.pixelY(vertices[i].y);
            const Color4B& c = vertices[i].color;
            verts[size_t(i)] = SDL_Vertex{{x, y}, {c.r, c.g, c.b, c.a}, {vertices[i].u, vertices[i].v}};
        }
    }

    // A uniformly tinted quad (verts) on an axis-aligned rectangle as a
    // rectangle copy: of the picture itself at its own size, through the GPU,
    // or from a scaled copy. False when it has to go through the triangles.
    bool drawAsCopy(Picture& d, const Vertex* v, const int* idx, BlendMode blend, SDL_BlendMode mode) {
        // True means the quad is dealt with, even when nothing was drawn; false leaves it to
        // drawAsGeometry. The caller has checked for four vertices, six valid indices and one
        // colour, so the first vertex's colour speaks for all.
        const std::optional<AxisQuad> q = axisQuadOf(v, idx, mapping());
        if (!q || !sdl::ScaledCopyCache::worthKeeping(*q, targetWidth(), targetHeight())) return false;
        const Color4B tint = v[0].color;
        // Without blending, even fully clear pixels are written over the target, so that case has
        // to go on.
        if (tint.a == 0 && mode != SDL_BLENDMODE_NONE) return true;  // nothing shows
        const CopyRects c = copyRectsOf(*q, d);
        // A thin quad can round away: edges at 10.6 and 11.4 both become 11, leaving width 0 and
        // no pixel to fill.
        if (c.dst.w <= 0 || c.dst.h <= 0) return true;
        if (!c.exact) return false;
        // One texel per pixel and no mirroring: nothing to resample, so no scaled copy is needed.
        if (c.src.w == c.dst.w && c.src.h == c.dst.h && !c.flipX && !c.flipY) {
            // Reports the quad as done because the triangles need the same texture and would fail
            // too.
            if (!ensureTexture(&d)) return true;
            setTint(d.tex, tint);
            SDL_SetTextureBlendMode(d.tex, mode);
            SDL_RenderCopy(r, d.tex, &c.src, &c.dst);
            return true;
        }
        if (!software && !d.isTarget) {
            if (!ensureTexture(&d)) return true;  // the GPU scales for free
            const auto flip = SDL_RendererFlip((c.flipX ? SDL_FLIP_HORIZONTAL : 0) | (c.flipY ? SDL_FLIP_VERTICAL : 0));
            SDL_SetTextureBlendMode(d.tex, mode);
            setTint(d.tex, tint);
            SDL_RenderCopyEx(r, d.tex, &c.src, &c.dst, 0.0, nullptr, flip);
            return true;
        }
        // The key holds the source part, the destination size and the mirroring, but not the
        // position: a picture that only moves keeps using one copy.
        const sdl::ScaledCopyCache::Copy* copy = copies.get(r, d, {c.src, c.dst.w, c.dst.h, c.flipX, c.flipY});
        if (!copy) return false;
        // A picture drawn only scaled never passes through ensureTexture, so it is entered here;
        // otherwise the destructor would not detach it.
        own(&d);
        copyScaled(*copy, c.dst, tint, blend, mode);
        return true;
    }

    // A scaled copy drawn at dst. Transparent pixels leave the target as it is
    // under alpha and additive blending, and opaque ones at full opacity
    // replace it: a copy with runs of either kind is drawn run by run.
    void copyScaled(const sdl::ScaledCopyCache::Copy& copy, const SDL_Rect& dst, Color4B tint, BlendMode blend,
                    SDL_BlendMode mode) {
        using Run = sdl::ScaledCopyCache::Run;
        // The tint is put on at draw time, so fades and colour changes do not need a new copy.
        setTint(copy.tex, tint);
        // Premultiplied pixels may carry colour at alpha 0, and without blending clear pixels must
        // be written too; in both cases skipping clear runs would change the picture.
        const bool skipClear = blend == BlendMode::Alpha || blend == BlendMode::Additive;
        if (copy.runs.empty() || !skipClear) {
            SDL_SetTextureBlendMode(copy.tex, mode);
            SDL_RenderCopy(r, copy.tex, nullptr, &dst);
            return;
        }
        // With a tint alpha of 128 even an opaque run lets the target through, so it then keeps
        // the blending mode.
        const bool copyOpaque = mode != SDL_BLENDMODE_NONE && blend != BlendMode::Additive && tint.a == 255;
        for (const Run& run : copy.runs) {
            if (run.kind == Run::Transparent) continue;
            SDL_SetTextureBlendMode(copy.tex, run.kind == Run::Opaque && copyOpaque ? SDL_BLENDMODE_NONE : mode);
            // The copy is already at destination size, so a run is only shifted: with dst at
            // 100,50 a run at 64,0 lands at 164,50.
            const SDL_Rect to{dst.x + run.rect.x, dst.y + run.rect.y, run.rect.w, run.rect.h};
            SDL_RenderCopy(r, copy.tex, &run.rect, &to);
        }
    }

    // The triangles (verts) through SDL_RenderGeometry, cut first where SDL
    // could not take them whole.
    void drawAsGeometry(Picture* d, const Vertex* vertices, const int* indices, int indexCount, SDL_BlendMode mode) {
        // Works on verts, which mapVertices must have filled for this very draw; the window-space
        // vertices are needed only for the quarter-turn test.
        if (d) {
            if (!ensureTexture(d)) return;
            SDL_SetTextureBlendMode(d->tex, mode);
            // The vertices carry the colour here. A tint left on the texture by an earlier copy
            // would be multiplied in as well, so it is set back to white.
            setTint(d->tex, Color4B{255, 255, 255, 255});
        } else {
            // Geometry without a texture takes its blending from the renderer's draw mode.
            SDL_SetRenderDrawBlendMode(r, mode);
        }
        SDL_Texture* tex = d ? d->tex : nullptr;
        const int count = int(verts.size());
        if (!sdlcut::drawableAsIs(software, verts.data(), indices, indexCount, d ? d->pw : 0, d ? d->ph : 0)) {
            // The pixels are null for a render target, which has only its texture.
            const sdlcut::CutPicture pic{tex, d ? d->pixels : nullptr, mode};
            sdlcut::drawCut(r, pic, verts.data(), indices, indexCount, targetWidth(), targetHeight());
            return;
        }
        if (count == 4 && indexCount == 6 && d && quarterTurned(vertices, indices)) {
            // SDL's software renderer turns an axis-aligned quad into a plain copy
            // and loses a quarter-turned picture; one triangle per call keeps it.
            SDL_RenderGeometry(r, tex, verts.data(), count, indices, 3);
            SDL_RenderGeometry(r, tex, verts.data(), count, indices + 3, 3);
            return;
        }
        SDL_RenderGeometry(r, tex, verts.data(), count, indices, indexCount);
    }

    // A quad (verts) on an axis-aligned rectangle whose picture does not run
    // along it.
    bool quarterTurned(const Vertex* vertices, const int* indices) const {
        // True when the corners lie on a rectangle but axisQuadOf finds no upright or mirrored
        // picture on it, as when u grows along y instead of x.
        const PixelMapping m = mapping();
        return cornersOnRectangle(vertices, m) && !axisQuadOf(vertices, indices, m);
    }
};

// ------------------------------------------------------------------ creation

SdlRenderer::SdlRenderer() : impl_(std::make_unique<Impl>()) {}
// Called here while impl_ is whole and virtual calls still reach this class; in the base class's
// destructor neither would hold.
SdlRenderer::~SdlRenderer() { releaseTextures(); }

// Do not keep this pointer across resizeOffscreen, which replaces the renderer.
SDL_Renderer* SdlRenderer::sdlRenderer() const { return impl_->r; }

void SdlRenderer::setScaledCopyBudget(size_t bytes) { impl_->copies.setBudget(bytes); }
size_t SdlRenderer::scaledCopyBytes() const { return impl_->copies.bytes(); }

// Has to run for each new SDL renderer, since support for custom modes differs between them.
static void probeBlendModes(SdlRenderer::Impl& impl) {
    // Result = source + target * (1 - source alpha), for colour and alpha alike. A source of 100
    // at alpha 128 over 200 gives 100 + 200 * 127 / 255, about 200.
    SDL_BlendMode pm = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                                  SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                                  SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    bool supported = false;
    // Support shows only when the mode is set on a texture, so a single-pixel one is made for the
    // question.
    SDL_Texture* probe = SDL_CreateTexture(impl.r, kFormat, SDL_TEXTUREACCESS_STATIC, 1, 1);
    if (probe) {
        supported = SDL_SetTextureBlendMode(probe, pm) == 0;
        SDL_DestroyTexture(probe);
    }
    impl.premultipliedMode = supported ? pm : SDL_BLENDMODE_BLEND;
}

std::unique_ptr<SdlRenderer> SdlRenderer::createOffscreen(int widthPixels, int heightPixels) {
    if (widthPixels <= 0 || heightPixels <= 0 || widthPixels > kMaxTextureSide || heightPixels > kMaxTextureSide) {
        Log::write(kMisuseSeverity, kTag, "bad offscreen size %dx%d", widthPixels, heightPixels);
        return nullptr;
    }
    // The constructor is private, so make_unique cannot reach it. From here an early return cleans
    // up through ~Impl, which skips what was not made.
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
    impl.copies.setSurfaceSize(widthPixels, heightPixels);
    probeBlendModes(impl);
    return out;
}

std::unique_ptr<SdlRenderer> SdlRenderer::createForWindow(SDL_Window* window) {
    std::unique_ptr<SdlRenderer> out(new SdlRenderer());
    Impl& impl = *out->impl_;
    impl.window = window;
    // SDL looks at this hint when a texture is created, so it is set before there are any; "1"
    // asks for linear filtering.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    // Both attempts ask for target textures, because createRenderTarget depends on them.
    impl.r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!impl.r) impl.r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (!impl.r) {
        Log::write(LogPriority::Error, kTag, "cannot make window renderer: %s", SDL_GetError());
        return nullptr;
    }
    SDL_RendererInfo info;
    // If the query fails, info is never read and the renderer counts as software.
    impl.software = SDL_GetRendererInfo(impl.r, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    out->updateOutputSize();
    probeBlendModes(impl);
    return out;
}

void SdlRenderer::updateOutputSize() {
    Impl& impl = *impl_;
    // An offscreen renderer changes size through resizeOffscreen instead.
    if (!impl.window) return;
    // Pixels, which on a high-density display can be more than the window's size in points.
    SDL_GetRendererOutputSize(impl.r, &impl.outW, &impl.outH);
    impl.copies.setSurfaceSize(impl.outW, impl.outH);
}

bool SdlRenderer::resizeOffscreen(int widthPixels, int heightPixels) {
    Impl& impl = *impl_;
    if (!impl.surface || widthPixels <= 0 || heightPixels <= 0 || widthPixels > kMaxTextureSide ||
        heightPixels > kMaxTextureSide)
        return false;
    // Same size: nothing is made anew, so the surface, render targets and target stack keep their
    // content.
    if (widthPixels == impl.outW && heightPixels == impl.outH) return true;
    // The new surface and renderer are both made before the old ones are touched, so a failure
    // leaves everything usable.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, widthPixels, heightPixels, 32, kFormat);
    SDL_Renderer* r = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!r) {
        Log::write(LogPriority::Error, kTag, "cannot make a %dx%d offscreen surface: %s", widthPixels, heightPixels,
                   SDL_GetError());
        if (surface) SDL_FreeSurface(surface);
        return false;
    }
    // Every SDL texture belongs to the old renderer; pictures keep their
    // pixels and go to the new one when drawn.
    impl.copies.clear();
    // Must come before the old renderer is destroyed. The pictures stay in owned, which the loop
    // below uses to find the render targets.
    for (Picture* d : impl.owned) {
        if (d->tex) SDL_DestroyTexture(d->tex);
        d->tex = nullptr;
    }
    SDL_DestroyRenderer(impl.r);
    SDL_FreeSurface(impl.surface);
    impl.r = r;
    impl.surface = surface;
    impl.outW = widthPixels;
    impl.outH = heightPixels;
    impl.copies.setSurfaceSize(widthPixels, heightPixels);
    probeBlendModes(impl);
    // Render targets have no pixels to upload from, so ensureTexture could not bring them back;
    // they are made again at once, at their own size.
    for (Picture* d : impl.owned) {
        if (!d->isTarget) continue;
        d->tex = SDL_CreateTexture(r, kFormat, SDL_TEXTUREACCESS_TARGET, d->pw, d->ph);
        // The target is left without a texture, and pushTarget then refuses it.
        if (!d->tex) continue;
        SDL_SetRenderTarget(r, d->tex);
        impl.clearTarget(Color4B{0, 0, 0, 0});
    }
    // Stored clips are in the old surface's pixels, so the stack starts over. Binding also leaves
    // the last render target cleared in the loop.
    impl.targets.reset();
    impl.bindTarget();
    return true;
}

const std::string& SdlRenderer::defaultFontPath() { return image::defaultFontPath(); }

// ------------------------------------------------------------------ textures

Texture* SdlRenderer::createTextureFromPng(const std::string& name, std::vector<uint8_t> bytes, int width,
                                           int height) {
    // The width and height given here are the texture's size; the picture takes its real pixel
    // size when adopt gets the decoded surface.
    if (!image::sizeAllowed(width, height) || bytes.empty()) return nullptr;
    // Decoded when first drawn or read: headless runs never pay for it.
    auto* d = new Picture();
    d->name = name;
    d->png = std::move(bytes);
    d->pw = width;
    d->ph = height;
    auto* t = newTexture(width, height);
    t->handle = d;
    t->sourceFile = name;
    return t;
}

Texture* SdlRenderer::createTextureFromImage(const Image& image) {
    SDL_Surface* s = sdl::surfaceFromImage(image);
    if (!s) {
        Log::write(kMisuseSeverity, kTag, "bad image %dx%d for a texture", image.width, image.height);
        return nullptr;
    }
    auto* d = new Picture();
    // No renderer owns the picture yet; that comes with its first texture or scaled copy.
    impl_->adopt(d, s);
    auto* t = newTexture(image.width, image.height);
    t->handle = d;
    return t;
}

Size SdlRenderer::measureText(const std::string& text, const TextStyle& style) {
    return image::measureText(text, style);
}

Texture* SdlRenderer::createTextureFromText(const std::string& text, const TextStyle& style) {
    // The texture's size is in points while its picture is rasterised at the mapping's scale, so
    // text drawn at its own size stays sharp.
    const Size pts = image::measureText(text, style);
    // At least one point each way, so empty text still gives a valid texture.
    const int w = std::max(1, int(pts.width)), h = std::max(1, int(pts.height));
    const float scale = impl_->mapping().textScale();
    const Image ink = image::rasterizeText(text, style, scale);
    SDL_Surface* box = ink.width > 0 ? sdl::surfaceFromImage(ink) : nullptr;
    if (!box) {
        // Nothing to show (no font, no text): a clear picture of the size.
        Image clear;
        // The same scale as the ink would have had: 100 points at scale 1.5 make 150 pixels.
        clear.width = std::max(1, int(std::lround(w * scale)));
        clear.height = std::max(1, int(std::lround(h * scale)));
        if (!image::sizeAllowed(clear.width, clear.height)) return nullptr;
        // Four zero bytes per pixel are transparent black. Widening to size_t first keeps the
        // product from overflowing int.
        clear.rgba.assign(size_t(clear.width) * size_t(clear.height) * 4, 0);
        box = sdl::surfaceFromImage(clear);
        if (!box) return nullptr;
    }
    auto* d = new Picture();
    impl_->adopt(d, box);
    auto* t = newTexture(w, h);
    t->handle = d;
    t->sourceText = text;
    t->sourceStyle = style;
    return t;
}

void SdlRenderer::destroyTextureHandle(Texture* texture) {
    Picture* d = pictureOf(texture);
    // The handle is set to null at the end, so a second call finds no picture and stops here.
    if (!d) return;
    // Only the renderer that made a texture is asked (Texture::madeBy).
    impl_->targets.forget(texture);
    // The copies and the texture go while the picture still exists, since the cache looks them up
    // by its address; the entry in owned goes before the delete so no dangling pointer stays
    // behind.
    impl_->dropGpu(d);
    impl_->owned.erase(d);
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
    auto* d = new Picture();
    d->tex = tex;
    // Owned from the start, unlike a decoded picture, because its texture already exists.
    impl_->own(d);
    d->isTarget = true;
    d->pw = widthPixels;
    d->ph = heightPixels;
    auto* t = newTexture(widthPixels, heightPixels);
    t->handle = d;
    // Start transparent, like a fresh texture.
    SDL_SetRenderTarget(impl_->r, tex);
    impl_->clearTarget(Color4B{0, 0, 0, 0});
    // Goes back to whatever target was bound, so a render target can be created in the middle of a
    // frame.
    impl_->bindTarget();
    return t;
}

// ------------------------------------------------------------------ frames and targets

void SdlRenderer::beginFrame() {
    // Pushes left over from the last frame are dropped, and the surface is bound before the clear
    // so that it is what gets cleared.
    impl_->targets.reset();
    impl_->bindTarget();
    impl_->clearTarget(clearColor_);
}

void SdlRenderer::endFrame() {
    // An offscreen surface has no window to present to.
    if (impl_->window) SDL_RenderPresent(impl_->r);
}

void SdlRenderer::pushTarget(Texture* target, bool clear, Color4B clearColor) {
    Picture* d = pictureOf(target);
    // The texture can be missing when resizeOffscreen could not make it again, and a target of
    // another renderer cannot be bound to this one.
    if (!d || !d->isTarget || !d->tex || d->owner != impl_.get()) {
        ENGINE_ASSERT(false, "pushTarget needs a render target");
        // The current entry is doubled, so drawing goes on where it was and the matching popTarget
        // comes back to the same place.
        impl_->targets.repeat();  // keep push/pop balanced
        return;
    }
    impl_->targets.push(target);
    impl_->bindTarget();
    if (clear) impl_->clearTarget(clearColor);
}

void SdlRenderer::popTarget() {
    if (!impl_->targets.pop()) {
        ENGINE_ASSERT(false, "popTarget without pushTarget");
        return;
    }
    // The entry below kept its own clip, and binding puts that back together with the target.
    impl_->bindTarget();
}

void SdlRenderer::setClip(const Rect& rect) {
    // The clip is stored in the current stack entry, so it belongs to that target and comes back
    // when a pushed one is popped.
    RenderTargetStack::Entry& e = impl_->targets.current();
    // An empty rectangle switches clipping off; it does not hide everything.
    if (rect.size.width <= 0 || rect.size.height <= 0) {
        e.hasClip = false;
    } else {
        const PixelMapping m = impl_->mapping();
        // Window y grows upwards and pixel y downwards, so maxY gives the top edge.
        const float x0 = m.pixelX(rect.minX()), y0 = m.pixelY(rect.maxY());
        const float x1 = m.pixelX(rect.maxX()), y1 = m.pixelY(rect.minY());
        int ix0 = int(std::lround(x0)), iy0 = int(std::lround(y0));
        e.clip = PixelRect{ix0, iy0, std::max(0, int(std::lround(x1)) - ix0), std::max(0, int(std::lround(y1)) - iy0)};
        e.hasClip = true;
        // A rectangle that has a size but rounds to no pixels, say 0.3 wide, must hide everything.
        // One pixel outside the target does that.
        if (e.clip.w == 0 || e.clip.h == 0) e.clip = PixelRect{-1, -1, 1, 1};  // clip everything away
    }
    impl_->bindClip();
}

// ------------------------------------------------------------------ drawing

void SdlRenderer::drawTriangles(Texture* texture, const Vertex* vertices, int vertexCount, const int* indices,
                                int indexCount, BlendMode blend) {
    Impl& impl = *impl_;
    if (!vertices || vertexCount <= 0 || !indices || indexCount < 3) return;
    Picture* d = nullptr;
    if (texture) {
        // Decoding comes before the blend mode is chosen, because only then is it known whether
        // the picture is opaque.
        if (!impl.ensureDecoded(texture)) return;
        d = pictureOf(texture);
    }
    // One bad index drops the whole draw. This has to come first, since the steps below look
    // vertices up by index without checking again.
    for (int i = 0; i < indexCount; ++i)
        if (indices[i] < 0 || indices[i] >= vertexCount) return;

    // A copy has a single tint for the whole picture, so differing vertex colours need the
    // triangles.
    const bool uniform = sameColor(vertices, vertexCount);
    const SDL_BlendMode mode = impl.blendModeFor(blend, d, uniform && vertices[0].color.a == 255);
    // Done before the fast path is tried, so that when drawAsCopy declines, the vertices are ready
    // for the triangles.
    impl.mapVertices(vertices, vertexCount);
    if (fastPath_ && d && uniform && vertexCount == 4 && indexCount == 6 &&
        impl.drawAsCopy(*d, vertices, indices, blend, mode))
        return;
    impl.drawAsGeometry(d, vertices, indices, indexCount, mode);
}

void SdlRenderer::drawSolidQuad(const Point corners[4], Color4B color) {
    if (color.a == 0) return;
    Impl& impl = *impl_;
    Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        v[i].x = corners[i].x;
        v[i].y = corners[i].y;
        v[i].color = color;
    }
    static const int idx[6] = {0, 1, 2, 0, 2, 3};
    impl.mapVertices(v, 4);
    // At full opacity blending would give the colour itself, so it is left out.
    const SDL_BlendMode mode = color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    SDL_SetRenderDrawBlendMode(impl.r, mode);
    if (std::optional<AxisQuad> axis = axisQuadOf(v, idx, impl.mapping())) {
        AxisQuad& q = *axis;
        // Cut to the target first: a stretched scene's quads overflow int.
        const float w = float(impl.targetWidth() + 1), h = float(impl.targetHeight() + 1);
        // Stops one pixel outside the target on each side, which changes nothing visible: on a
        // target 800 wide, an edge at 5,000,000,000 becomes 801 and fits an int.
        q.x0 = std::clamp(q.x0, -1.0f, w), q.x1 = std::clamp(q.x1, -1.0f, w);
        q.y0 = std::clamp(q.y0, -1.0f, h), q.y1 = std::clamp(q.y1, -1.0f, h);
        SDL_Rect r{int(std::lround(q.x0)), int(std::lround(q.y0)), 0, 0};
        r.w = int(std::lround(q.x1)) - r.x;
        r.h = int(std::lround(q.y1)) - r.y;
        SDL_SetRenderDrawColor(impl.r, color.r, color.g, color.b, color.a);
        SDL_RenderFillRect(impl.r, &r);
        return;
    }
    // Corners may come in either winding; a fan from corner 0 covers both.
    impl.drawAsGeometry(nullptr, v, idx, 6, mode);
}

// ------------------------------------------------------------------ read-back

Size SdlRenderer::surfacePixels() const { return Size(float(impl_->outW), float(impl_->outH)); }

// Reads the main surface even while a render target is pushed, and binds that target again
// afterwards. On failure the image is empty.
Image SdlRenderer::readSurface() {
    Image img;
    Impl& impl = *impl_;
    const bool onTarget = impl.targets.current().target != nullptr;
    if (onTarget) SDL_SetRenderTarget(impl.r, nullptr);
    img.width = impl.outW;
    img.height = impl.outH;
    // The cast comes first so the whole product is computed in size_t.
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
    if (onTarget) impl.bindTarget();
    return img;
}

Image SdlRenderer::readTexture(Texture* texture) {
    Impl& impl = *impl_;
    Image img;
    Picture* d = pictureOf(texture);
    if (!d) return img;
    if (!d->isTarget) {
        // An ordinary picture is read from its decoded pixels, so reading it makes no texture.
        if (!impl.ensureDecoded(texture)) return img;
        return sdl::imageFromSurface(d->pixels);
    }
    // A render target's content exists only in its SDL texture, so only the renderer owning it can
    // read it.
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
    // Runs after a failed read too, and restores both the target and the clip changed above.
    impl.bindTarget();
    return img;
}

bool SdlRenderer::savePng(const Image& image, const std::string& path) { return image::writePng(image, path); }

}  // namespace engine
