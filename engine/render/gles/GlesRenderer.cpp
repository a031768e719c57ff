// OpenGL ES 2.0 implementation of the renderer. See GlesRenderer.h for the
// mapping, batching, sources and filtering.
#include "engine/render/gles/GlesRenderer.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "engine/render/PixelMapping.h"
#include "engine/render/RenderTargetStack.h"

namespace engine {

namespace {

constexpr const char* kTag = "engine";

void* eglContextQuery() { return reinterpret_cast<void*>(eglGetCurrentContext()); }

const char* kVertexShader = R"(
attribute vec2 aPos;
attribute vec2 aUv;
attribute vec4 aColor;
uniform vec4 uMap;
varying vec2 vUv;
varying vec4 vColor;
void main() {
    gl_Position = vec4(aPos * uMap.xy + uMap.zw, 0.0, 1.0);
    vUv = aUv;
    vColor = aColor;
}
)";

const char* kFragmentShader = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D uTex;
varying vec2 vUv;
varying vec4 vColor;
void main() {
    gl_FragColor = texture2D(uTex, vUv) * vColor;
}
)";

// One vertex as the GPU reads it: window points, texture coordinates, colour.
struct GVertex {
    float x, y, u, v;
    uint8_t r, g, b, a;
};

// Where a texture's pixels come from when GL needs them (again).
enum class Source : uint8_t { File, Image, Text, Target, White };

// Backend data behind Texture::handle.
struct TexData {
    void* owner = nullptr;  // the renderer's Impl; nullptr once it is gone
    Source source = Source::Image;
    std::string path;       // File
    Image image;            // Image (kept: it is the only source)
    std::string text;       // Text
    TextStyle style;
    float textScale = 1;
    int pw = 0, ph = 0;     // pixel size of the GL texture
    GLuint tex = 0;         // 0: not made in the current context
    GLuint fbo = 0;         // render targets
    GLint filter = GL_NEAREST;
    bool failed = false;    // the source gave nothing; logged once
};

TexData* dataOf(Texture* t) { return t ? static_cast<TexData*>(t->handle) : nullptr; }

GLuint compile(GLenum kind, const char* source) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = {0};
        glGetShaderInfoLog(s, sizeof log - 1, nullptr, log);
        Log::write(LogPriority::Error, kTag, "GL shader does not compile: %s", log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

struct GlesRenderer::Impl {
    PictureSource* pictures = nullptr;
    ContextQuery query = eglContextQuery;
    void* context = nullptr;  // the context our GL names live in
    int outW = 0, outH = 0;

    // GL objects of the current context (0: not made yet).
    GLuint program = 0, vbo = 0, ibo = 0;
    GLint locPos = -1, locUv = -1, locColor = -1, locMap = -1, locTex = -1;
    bool broken = false;  // the program could not be made; logged once
    Texture* white = nullptr;

    RenderTargetStack targets;
    bool levelBound = false;  // framebuffer, viewport and scissor match targets.current()

    // The batch waiting to go out.
    std::vector<GVertex> verts;
    std::vector<uint16_t> idx;
    GLuint batchTex = 0;
    BlendMode batchBlend = BlendMode::Alpha;
    GLint batchFilter = GL_NEAREST;
    TexData* batchData = nullptr;
    // Blend state last set in GL (-1 unknown).
    int glBlend = -1;

    Stats stats;
    std::unordered_set<TexData*> owned;
    bool loggedNoContext = false;

    ~Impl() {
        // Our names belong to the context we made them in; delete them only
        // while it is still current.
        const bool live = context && query() == context;
        for (TexData* d : owned) {
            if (live) releaseGl(d);
            d->owner = nullptr;
            d->tex = d->fbo = 0;
        }
        owned.clear();
        if (live) {
            if (program) glDeleteProgram(program);
            if (vbo) glDeleteBuffers(1, &vbo);
            if (ibo) glDeleteBuffers(1, &ibo);
        }
    }

    PixelMapping mapping() const {
        return PixelMapping::of(Size(float(outW), float(outH)), targets.current().target != nullptr, targetHeight());
    }
    int targetWidth() const {
        TexData* d = dataOf(targets.current().target);
        return d ? d->pw : outW;
    }
    int targetHeight() const {
        TexData* d = dataOf(targets.current().target);
        return d ? d->ph : outH;
    }

    // ------------------------------------------------------------ context

    // True when GL may be used now. A context other than ours means ours is
    // gone: every name is forgotten and made again on use.
    bool ready() {
        void* now = query();
        if (!now) {
            if (!loggedNoContext) {
                loggedNoContext = true;
                Log::write(LogPriority::Error, kTag, "GL renderer: no current context, nothing is drawn");
            }
            return false;
        }
        loggedNoContext = false;
        if (now != context) forgetContext(now);
        return makeProgram();
    }

    void forgetContext(void* now) {
        if (context) ++stats.contextsLost;
        context = now;
        for (TexData* d : owned) d->tex = d->fbo = 0;
        program = vbo = ibo = 0;
        broken = false;
        glBlend = -1;
        levelBound = false;
        verts.clear();
        idx.clear();
        batchData = nullptr;
    }

    // The same context can come back after the surface did (a later
    // nativeInit); a context made anew after ours died may even reuse its
    // address. Our white texture tells which: a new context does not know it.
    void checkContextAfterInit() {
        void* now = query();
        if (!now) return;
        if (now == context && white) {
            TexData* w = dataOf(white);
            if (w && w->tex && glIsTexture(w->tex) == GL_FALSE) forgetContext(now);
        }
        ready();
    }

    bool makeProgram() {
        if (program) return true;
        if (broken) return false;
        GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
        GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
        if (!vs || !fs) {
            if (vs) glDeleteShader(vs);
            if (fs) glDeleteShader(fs);
            broken = true;
            return false;
        }
        GLuint p = glCreateProgram();
        glAttachShader(p, vs);
        glAttachShader(p, fs);
        glLinkProgram(p);
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint ok = 0;
        glGetProgramiv(p, GL_LINK_STATUS, &ok);
        if (!ok) {
            char log[512] = {0};
            glGetProgramInfoLog(p, sizeof log - 1, nullptr, log);
            Log::write(LogPriority::Error, kTag, "GL program does not link: %s", log);
            glDeleteProgram(p);
            broken = true;
            return false;
        }
        program = p;
        locPos = glGetAttribLocation(p, "aPos");
        locUv = glGetAttribLocation(p, "aUv");
        locColor = glGetAttribLocation(p, "aColor");
        locMap = glGetUniformLocation(p, "uMap");
        locTex = glGetUniformLocation(p, "uTex");
        glGenBuffers(1, &vbo);
        glGenBuffers(1, &ibo);
        glUseProgram(p);
        glUniform1i(locTex, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        glEnableVertexAttribArray(GLuint(locPos));
        glEnableVertexAttribArray(GLuint(locUv));
        glEnableVertexAttribArray(GLuint(locColor));
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DITHER);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        return true;
    }

    // ------------------------------------------------------------ textures

    void own(TexData* d) {
        d->owner = this;
        owned.insert(d);
    }

    void releaseGl(TexData* d) {
        if (d->fbo) glDeleteFramebuffers(1, &d->fbo);
        if (d->tex) glDeleteTextures(1, &d->tex);
        d->fbo = d->tex = 0;
    }

    void upload(TexData* d, int w, int h, const uint8_t* pixels) {
        glGenTextures(1, &d->tex);
        glBindTexture(GL_TEXTURE_2D, d->tex);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        d->filter = GL_NEAREST;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        if (pixels) stats.uploadedBytes += uint64_t(w) * uint64_t(h) * 4;
    }

    bool fits(int w, int h) const {
        GLint most = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &most);
        return w > 0 && h > 0 && w <= most && h <= most;
    }

    // The GL texture, made from its source when this context has none.
    GLuint ensure(TexData* d) {
        if (!d || d->owner != this) return 0;
        if (d->tex) return d->tex;
        if (d->failed) return 0;
        // Making it rebinds the texture and maybe the framebuffer; the batch
        // binds what it needs when it goes out.
        switch (d->source) {
            case Source::File: {
                Image img;
                if (!pictures || !pictures->decodeFile(d->path, img) || img.width != d->pw || img.height != d->ph) {
                    Log::write(LogPriority::Error, kTag, "undecodable picture: %s", d->path.c_str());
                    d->failed = true;
                    return 0;
                }
                if (!fits(img.width, img.height)) break;
                upload(d, img.width, img.height, img.rgba.data());
                break;
            }
            case Source::Image:
                if (!fits(d->image.width, d->image.height)) break;
                upload(d, d->image.width, d->image.height, d->image.rgba.data());
                break;
            case Source::Text: {
                Image img = rasterize(d->text, d->style, d->textScale, d->pw, d->ph);
                upload(d, img.width, img.height, img.rgba.data());
                break;
            }
            case Source::White: {
                const uint8_t px[4] = {255, 255, 255, 255};
                upload(d, 1, 1, px);
                break;
            }
            case Source::Target: {
                if (!fits(d->pw, d->ph)) break;
                upload(d, d->pw, d->ph, nullptr);
                glGenFramebuffers(1, &d->fbo);
                glBindFramebuffer(GL_FRAMEBUFFER, d->fbo);
                glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, d->tex, 0);
                if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
                    Log::write(LogPriority::Error, kTag, "GL render target %dx%d is incomplete", d->pw, d->ph);
                    releaseGl(d);
                    d->failed = true;
                    levelBound = false;
                    return 0;
                }
                // Start transparent, like a fresh texture.
                glDisable(GL_SCISSOR_TEST);
                glClearColor(0, 0, 0, 0);
                glClear(GL_COLOR_BUFFER_BIT);
                levelBound = false;
                break;
            }
        }
        if (!d->tex) {
            Log::write(LogPriority::Error, kTag, "picture %dx%d is larger than GL textures may be", d->pw, d->ph);
            d->failed = true;
        }
        return d->tex;
    }

    // The text's pixels in the w x h pixels its texture was made with. The
    // picture source lays the text out in its box already; a picture a pixel
    // off that size (rounding) is copied in from the top left.
    Image rasterize(const std::string& text, const TextStyle& style, float scale, int w, int h) {
        Image ink = pictures && !text.empty() ? pictures->rasterizeText(text, style, scale) : Image{};
        const bool whole = ink.width > 0 && ink.height > 0 && ink.rgba.size() >= size_t(ink.width) * ink.height * 4;
        if (whole && ink.width == w && ink.height == h) return ink;
        Image box;
        box.width = w;
        box.height = h;
        box.rgba.assign(size_t(w) * size_t(h) * 4, 0);
        if (!whole) return box;
        const int cols = std::min(w, ink.width);
        for (int y = 0; y < std::min(h, ink.height); ++y)
            std::memcpy(&box.rgba[size_t(y) * w * 4], &ink.rgba[size_t(y) * ink.width * 4], size_t(cols) * 4);
        return box;
    }

    // ------------------------------------------------------------ targets

    void bindLevel() {
        if (levelBound) return;
        const RenderTargetStack::Entry& l = targets.current();
        TexData* d = dataOf(l.target);
        GLuint fbo = d ? d->fbo : 0;
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        const int tw = targetWidth(), th = targetHeight();
        glViewport(0, 0, tw, th);
        if (l.hasClip) {
            glEnable(GL_SCISSOR_TEST);
            // Render targets are upside down: their row 0 is the top.
            const int y = d ? l.clip.y : th - (l.clip.y + l.clip.h);
            glScissor(l.clip.x, y, std::max(0, l.clip.w), std::max(0, l.clip.h));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        // Window points to clip space: the mapping's pixels over the target,
        // (x * sx + ox) / tw * 2 - 1; y from the bottom the same, flipped for
        // targets (their pixels start at the top, without bars).
        const PixelMapping m = mapping();
        const float mx = 2 * m.scaleX / float(tw), my = 2 * m.scaleY / float(th);
        const float bx = 2 * m.offsetX / float(tw) - 1.0f, by = 2 * m.offsetY / float(th) - 1.0f;
        glUniform4f(locMap, mx, d ? -my : my, bx, d ? 1.0f : by);
        levelBound = true;
    }

    void clearTarget(Color4B c) {
        glDisable(GL_SCISSOR_TEST);
        glClearColor(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        levelBound = false;
    }

    // ------------------------------------------------------------ batches

    void setBlend(BlendMode b) {
        if (glBlend == int(b)) return;
        glBlend = int(b);
        // The software renderer's modes: alpha and additive keep the target's
        // alpha as SDL's blending does.
        switch (b) {
            case BlendMode::Alpha:
                glEnable(GL_BLEND);
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                break;
            case BlendMode::Premultiplied:
                glEnable(GL_BLEND);
                glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                break;
            case BlendMode::Additive:
                glEnable(GL_BLEND);
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
                break;
            case BlendMode::None:
                glDisable(GL_BLEND);
                break;
        }
    }

    void flush() {
        if (idx.empty()) return;
        if (!program) {
            verts.clear();
            idx.clear();
            return;
        }
        bindLevel();
        setBlend(batchBlend);
        glBindTexture(GL_TEXTURE_2D, batchTex);
        if (batchData && batchData->filter != batchFilter) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, batchFilter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, batchFilter);
            batchData->filter = batchFilter;
        }
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(GVertex)), verts.data(), GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint16_t)), idx.data(), GL_STREAM_DRAW);
        const GLsizei stride = sizeof(GVertex);
        glVertexAttribPointer(GLuint(locPos), 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
        glVertexAttribPointer(GLuint(locUv), 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8));
        glVertexAttribPointer(GLuint(locColor), 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(16));
        glDrawElements(GL_TRIANGLES, GLsizei(idx.size()), GL_UNSIGNED_SHORT, nullptr);
        ++stats.drawCalls;
        verts.clear();
        idx.clear();
    }

    // Room for the triangles in the batch of this texture, blend and filter.
    void join(TexData* d, GLuint tex, BlendMode blend, GLint filter, size_t vertexCount) {
        const bool same = !idx.empty() && batchTex == tex && batchBlend == blend && batchFilter == filter;
        if (!same || verts.size() + vertexCount > 65535) flush();
        batchTex = tex;
        batchData = d;
        batchBlend = blend;
        batchFilter = filter;
    }

    void checkErrors(const char* where) {
        int count = 0;
        GLenum first = GL_NO_ERROR;
        for (GLenum e; (e = glGetError()) != GL_NO_ERROR && count < 64; ++count)
            if (first == GL_NO_ERROR) first = e;
        if (count) {
            stats.glErrors += count;
            Log::write(LogPriority::Error, kTag, "GL error 0x%04x at %s", unsigned(first), where);
        }
    }

    // Rows of a w x h read of the bound framebuffer.
    Image readBound(int w, int h, bool flipRows) {
        Image img;
        img.width = w;
        img.height = h;
        img.rgba.resize(size_t(w) * size_t(h) * 4);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
        if (flipRows) {
            const size_t row = size_t(w) * 4;
            std::vector<uint8_t> tmp(row);
            for (int y = 0; y < h / 2; ++y) {
                uint8_t* a = img.rgba.data() + size_t(y) * row;
                uint8_t* b = img.rgba.data() + size_t(h - 1 - y) * row;
                std::memcpy(tmp.data(), a, row);
                std::memcpy(a, b, row);
                std::memcpy(b, tmp.data(), row);
            }
        }
        return img;
    }
};

// ------------------------------------------------------------------ creation

GlesRenderer::GlesRenderer() : impl_(std::make_unique<Impl>()) {}

GlesRenderer::~GlesRenderer() {
    releaseTextures();
    if (impl_->white) {
        Texture* w = impl_->white;
        impl_->white = nullptr;
        TexData* d = dataOf(w);
        if (d) {
            impl_->owned.erase(d);
            if (d->tex && impl_->context && impl_->query() == impl_->context) impl_->releaseGl(d);
            delete d;
            w->handle = nullptr;
        }
        w->release();
    }
}

std::unique_ptr<GlesRenderer> GlesRenderer::create(int widthPixels, int heightPixels, PictureSource* pictures,
                                                   ContextQuery query) {
    if (widthPixels <= 0 || heightPixels <= 0 || widthPixels > kMaxTextureSide || heightPixels > kMaxTextureSide) {
        Log::write(LogPriority::Error, kTag, "bad GL surface size %dx%d", widthPixels, heightPixels);
        return nullptr;
    }
    ContextQuery q = query ? query : eglContextQuery;
    if (!q()) {
        Log::write(LogPriority::Error, kTag, "GL renderer: no current context");
        return nullptr;
    }
    std::unique_ptr<GlesRenderer> out(new GlesRenderer());
    Impl& impl = *out->impl_;
    impl.pictures = pictures;
    impl.query = q;
    impl.outW = widthPixels;
    impl.outH = heightPixels;
    if (!impl.ready()) {
        Log::write(LogPriority::Error, kTag, "GL renderer: cannot make its program");
        return nullptr;
    }
    auto* d = new TexData();
    d->source = Source::White;
    d->pw = d->ph = 1;
    impl.own(d);
    impl.white = new Texture(1, 1);
    impl.white->handle = d;
    impl.ensure(d);
    impl.checkErrors("start");
    return out;
}

void GlesRenderer::surfaceCreated(int widthPixels, int heightPixels) {
    setSurfacePixels(widthPixels, heightPixels);
    impl_->checkContextAfterInit();
}

void GlesRenderer::setSurfacePixels(int widthPixels, int heightPixels) {
    if (widthPixels <= 0 || heightPixels <= 0 || widthPixels > kMaxTextureSide || heightPixels > kMaxTextureSide) {
        Log::write(LogPriority::Error, kTag, "bad GL surface size %dx%d (kept %dx%d)", widthPixels, heightPixels,
                   impl_->outW, impl_->outH);
        return;
    }
    impl_->flush();
    impl_->outW = widthPixels;
    impl_->outH = heightPixels;
    impl_->levelBound = false;
}

Size GlesRenderer::surfacePixels() const { return Size(float(impl_->outW), float(impl_->outH)); }

const GlesRenderer::Stats& GlesRenderer::frameStats() const { return impl_->stats; }

// ------------------------------------------------------------------ textures

Texture* GlesRenderer::createTextureFromPng(const std::string& name, std::vector<uint8_t> bytes, int width,
                                            int height) {
    (void)bytes;  // read again by name when first drawn (and after a context loss)
    if (width <= 0 || height <= 0 || width > kMaxTextureSide || height > kMaxTextureSide) return nullptr;
    // Decoded when first drawn: headless runs never pay for it.
    auto* d = new TexData();
    d->source = Source::File;
    d->path = name;
    d->pw = width;
    d->ph = height;
    impl_->own(d);
    auto* t = newTexture(width, height);
    t->handle = d;
    t->sourceFile = name;
    return t;
}

Texture* GlesRenderer::createTextureFromImage(const Image& image) {
    if (image.width <= 0 || image.height <= 0 || image.width > kMaxTextureSide || image.height > kMaxTextureSide ||
        image.rgba.size() < size_t(image.width) * size_t(image.height) * 4) {
        Log::write(LogPriority::Error, kTag, "bad image %dx%d for a texture", image.width, image.height);
        return nullptr;
    }
    auto* d = new TexData();
    d->source = Source::Image;
    d->image = image;
    d->pw = image.width;
    d->ph = image.height;
    impl_->own(d);
    auto* t = newTexture(image.width, image.height);
    t->handle = d;
    return t;
}

Size GlesRenderer::measureText(const std::string& text, const TextStyle& style) {
    if (impl_->pictures) return impl_->pictures->measureText(text, style);
    if (style.dimensions.width > 0 && style.dimensions.height > 0)
        return Size(std::ceil(style.dimensions.width), std::ceil(style.dimensions.height));
    return Size(std::ceil(style.size * 0.6f * float(text.size())), std::ceil(style.size * 1.2f));
}

Texture* GlesRenderer::createTextureFromText(const std::string& text, const TextStyle& style) {
    const float scale = impl_->mapping().textScale();
    Size pts = measureText(text, style);
    const int w = std::clamp(int(pts.width), 1, kMaxTextureSide), h = std::clamp(int(pts.height), 1, kMaxTextureSide);
    auto* d = new TexData();
    d->source = Source::Text;
    d->text = text;
    d->style = style;
    d->textScale = scale;
    d->pw = std::clamp(int(std::lround(float(w) * scale)), 1, kMaxTextureSide);
    d->ph = std::clamp(int(std::lround(float(h) * scale)), 1, kMaxTextureSide);
    impl_->own(d);
    auto* t = newTexture(w, h);
    t->handle = d;
    return t;
}

void GlesRenderer::destroyTextureHandle(Texture* texture) {
    TexData* d = dataOf(texture);
    if (!d) return;
    impl_->targets.forget(texture);
    // The texture may come from an earlier renderer (tests make several).
    if (auto* owner = static_cast<Impl*>(d->owner)) {
        if (owner->batchData == d) owner->flush();
        // Delete only in the context the names were made in.
        if (owner->context && owner->query() == owner->context) owner->releaseGl(d);
        owner->owned.erase(d);
        if (owner->targets.current().target == nullptr) owner->levelBound = false;
    }
    delete d;
    texture->handle = nullptr;
}

Texture* GlesRenderer::createRenderTarget(int widthPixels, int heightPixels) {
    if (widthPixels <= 0 || heightPixels <= 0 || widthPixels > kMaxTextureSide || heightPixels > kMaxTextureSide) {
        Log::write(LogPriority::Error, kTag, "bad render target size %dx%d", widthPixels, heightPixels);
        return nullptr;
    }
    auto* d = new TexData();
    d->source = Source::Target;
    d->pw = widthPixels;
    d->ph = heightPixels;
    impl_->own(d);
    auto* t = newTexture(widthPixels, heightPixels);
    t->handle = d;
    return t;
}

// ------------------------------------------------------------------ frames and targets

void GlesRenderer::beginFrame() {
    Impl& impl = *impl_;
    impl.stats.drawCalls = 0;
    impl.stats.uploadedBytes = 0;
    impl.verts.clear();
    impl.idx.clear();
    impl.targets.reset();
    impl.levelBound = false;
    if (!impl.ready()) return;
    impl.bindLevel();
    impl.clearTarget(clearColor_);
}

void GlesRenderer::endFrame() {
    Impl& impl = *impl_;
    if (!impl.ready()) return;
    impl.flush();
    impl.checkErrors("frame end");
    if (present_) present_();
}

void GlesRenderer::pushTarget(Texture* target, bool clear, Color4B clearColor) {
    Impl& impl = *impl_;
    TexData* d = dataOf(target);
    if (!d || d->source != Source::Target || d->owner != &impl) {
        ENGINE_ASSERT(false, "pushTarget needs a render target");
        impl.targets.repeat();  // keep push/pop balanced
        return;
    }
    if (!impl.ready()) {
        impl.targets.push(target);
        return;
    }
    impl.flush();
    impl.ensure(d);
    impl.targets.push(target);
    impl.levelBound = false;
    if (!d->fbo) return;  // no framebuffer: the level draws nowhere rather than on the surface
    impl.bindLevel();
    if (clear) impl.clearTarget(clearColor);
}

void GlesRenderer::popTarget() {
    Impl& impl = *impl_;
    if (impl.ready()) impl.flush();
    if (!impl.targets.pop()) {
        ENGINE_ASSERT(false, "popTarget without pushTarget");
        return;
    }
    impl.levelBound = false;
}

void GlesRenderer::setClip(const Rect& rect) {
    Impl& impl = *impl_;
    RenderTargetStack::Entry& l = impl.targets.current();
    TexData* d = dataOf(l.target);
    if (l.target && (!d || !d->fbo)) return;  // a target that could not be made draws nothing anyway
    RenderTargetStack::Entry next = l;
    if (rect.size.width <= 0 || rect.size.height <= 0) {
        next.hasClip = false;
    } else {
        // The software renderer's pixel rectangle, rounded the same way.
        const PixelMapping m = impl.mapping();
        const float x0 = m.pixelX(rect.minX()), y0 = m.pixelY(rect.maxY());
        const float x1 = m.pixelX(rect.maxX()), y1 = m.pixelY(rect.minY());
        const int ix0 = int(std::lround(x0)), iy0 = int(std::lround(y0));
        next.clip = PixelRect{ix0, iy0, std::max(0, int(std::lround(x1)) - ix0), std::max(0, int(std::lround(y1)) - iy0)};
        next.hasClip = true;
    }
    // The director sets "no clip" every frame: unchanged, the batch goes on.
    if (next.hasClip == l.hasClip && (!next.hasClip || next.clip == l.clip)) return;
    if (impl.ready()) impl.flush();
    l = next;
    impl.levelBound = false;
}

// ------------------------------------------------------------------ drawing

namespace {

// A uniformly tinted quad whose corners lie on an axis-aligned rectangle in
// target pixels, with the texture's axes along the rectangle's (no quarter
// turn). The software renderer copies such quads to whole pixels, and
// averages them when they are smaller than three quarters of their picture.
struct AxisQuad {
    bool axis = false;
    bool reduced = false;
    float u0 = 0, v0 = 0;        // texture coordinates at the top-left corner
    float stepU = 1, stepV = 1;  // the fixed-point step against the exact one
};

AxisQuad axisQuad(const float* px, const float* py, const Vertex* v, int vertexCount, int indexCount, int pw, int ph) {
    AxisQuad q;
    if (vertexCount != 4 || indexCount != 6) return q;
    constexpr float eps = 0.01f;
    const float minX = std::min({px[0], px[1], px[2], px[3]}), maxX = std::max({px[0], px[1], px[2], px[3]});
    const float minY = std::min({py[0], py[1], py[2], py[3]}), maxY = std::max({py[0], py[1], py[2], py[3]});
    if (maxX - minX < eps || maxY - minY < eps) return q;
    float minU = v[0].u, maxU = v[0].u, minV = v[0].v, maxV = v[0].v;
    for (int i = 0; i < 4; ++i) {
        const bool onX = std::fabs(px[i] - minX) < eps || std::fabs(px[i] - maxX) < eps;
        const bool onY = std::fabs(py[i] - minY) < eps || std::fabs(py[i] - maxY) < eps;
        if (!onX || !onY) return q;
        if (v[i].color.r != v[0].color.r || v[i].color.g != v[0].color.g || v[i].color.b != v[0].color.b ||
            v[i].color.a != v[0].color.a)
            return q;
        minU = std::min(minU, v[i].u), maxU = std::max(maxU, v[i].u);
        minV = std::min(minV, v[i].v), maxV = std::max(maxV, v[i].v);
    }
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j) {
            if ((std::fabs(px[i] - px[j]) < eps) != (std::fabs(v[i].u - v[j].u) < 1e-5f)) return q;
            if ((std::fabs(py[i] - py[j]) < eps) != (std::fabs(v[i].v - v[j].v) < 1e-5f)) return q;
        }
    q.axis = true;
    const float srcW = (maxU - minU) * float(pw), srcH = (maxV - minV) * float(ph);
    q.reduced = (maxX - minX) * 4 < srcW * 3 || (maxY - minY) * 4 < srcH * 3;
    for (int i = 0; i < 4; ++i) {
        if (std::fabs(px[i] - minX) < eps) q.u0 = v[i].u;
        if (std::fabs(py[i] - minY) < eps) q.v0 = v[i].v;
    }
    // The software renderer steps src / dst in 16.16 fixed point, truncated.
    const long dstW = std::lround(maxX) - std::lround(minX), dstH = std::lround(maxY) - std::lround(minY);
    const long sw = std::lround(srcW), sh = std::lround(srcH);
    if (dstW > 0 && dstH > 0 && sw > 0 && sh > 0 && std::fabs(srcW - float(sw)) < 0.01f &&
        std::fabs(srcH - float(sh)) < 0.01f) {
        const double incX = double((int64_t(sw) << 16) / dstW), incY = double((int64_t(sh) << 16) / dstH);
        q.stepU = float(incX * double(dstW) / 65536.0 / double(sw));
        q.stepV = float(incY * double(dstH) / 65536.0 / double(sh));
    }
    return q;
}

}  // namespace

void GlesRenderer::drawTriangles(Texture* texture, const Vertex* vertices, int vertexCount, const int* indices,
                                 int indexCount, BlendMode blend) {
    Impl& impl = *impl_;
    if (!vertices || vertexCount <= 0 || !indices || indexCount < 3 || vertexCount > 65535) return;
    for (int i = 0; i < indexCount; ++i)
        if (indices[i] < 0 || indices[i] >= vertexCount) return;
    if (!impl.ready()) return;
    const RenderTargetStack::Entry& l = impl.targets.current();
    if (l.target && !dataOf(l.target)->fbo) return;
    TexData* d = texture ? dataOf(texture) : dataOf(impl.white);
    const GLuint tex = impl.ensure(d);
    if (!tex) return;
    // Target pixels (origin top left), as the software renderer maps them.
    const PixelMapping m = impl.mapping();
    float px[4] = {0, 0, 0, 0}, py[4] = {0, 0, 0, 0};
    if (vertexCount == 4)
        for (int i = 0; i < 4; ++i) px[i] = m.pixelX(vertices[i].x), py[i] = m.pixelY(vertices[i].y);
    const AxisQuad q = axisQuad(px, py, vertices, vertexCount, indexCount, d->pw, d->ph);
    const GLint filter = texture && q.reduced ? GL_LINEAR : GL_NEAREST;
    impl.join(d, tex, blend, filter, size_t(vertexCount));
    const uint16_t base = uint16_t(impl.verts.size());
    for (int i = 0; i < vertexCount; ++i) {
        const Vertex& v = vertices[i];
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) {
            impl.verts.resize(base);  // no finite place: nothing of it is drawn
            return;
        }
        float x = v.x, y = v.y, u = texture ? v.u : 0.5f, tv = texture ? v.v : 0.5f;
        const float vx = m.pixelX(v.x), vy = m.pixelY(v.y);
        if (std::fabs(vx) < 1e7f && std::fabs(vy) < 1e7f) {
            if (q.axis) {
                // Corners on whole pixels, as the software renderer copies them.
                x = m.pointX(float(std::lround(vx)));
                y = m.pointY(float(std::lround(vy)));
                if (texture && !q.reduced) {
                    // Nearest texels stepped in 16.16 fixed point, as the
                    // software renderer enlarges: the same texel at ties.
                    u = q.u0 + (u - q.u0) * q.stepU;
                    tv = q.v0 + (tv - q.v0) * q.stepV;
                }
            } else {
                // The software renderer's triangles start from whole pixels
                // and whole texels (its vertices are cut to integers): the
                // same triangles cover the same pixels and sample alike.
                x = m.pointX(std::trunc(vx));
                y = m.pointY(std::trunc(vy));
                if (texture) {
                    u = std::trunc(v.u * float(d->pw)) / float(d->pw);
                    tv = std::trunc(v.v * float(d->ph)) / float(d->ph);
                }
            }
        }
        impl.verts.push_back(GVertex{x, y, u, tv, v.color.r, v.color.g, v.color.b,
                                     v.color.a});
    }
    for (int i = 0; i < indexCount - indexCount % 3; ++i) impl.idx.push_back(uint16_t(base + indices[i]));
}

void GlesRenderer::drawSolidQuad(const Point corners[4], Color4B color) {
    if (color.a == 0) return;
    Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        v[i].x = corners[i].x;
        v[i].y = corners[i].y;
        v[i].color = color;
    }
    static const int idx[6] = {0, 1, 2, 0, 2, 3};
    // Opaque fills replace what is under them, as the software renderer's do.
    drawTriangles(nullptr, v, 4, idx, 6, color.a == 255 ? BlendMode::None : BlendMode::Alpha);
}

// ------------------------------------------------------------------ read-back

Image GlesRenderer::readSurface() {
    Impl& impl = *impl_;
    if (!impl.ready() || impl.outW <= 0 || impl.outH <= 0) return Image{};
    impl.flush();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    impl.levelBound = false;
    Image img = impl.readBound(impl.outW, impl.outH, true);  // GL's rows run bottom up
    impl.checkErrors("surface read-back");
    return img;
}

Image GlesRenderer::readTexture(Texture* texture) {
    Impl& impl = *impl_;
    TexData* d = dataOf(texture);
    if (!d || d->owner != &impl) return Image{};
    if (d->source == Source::Image) return d->image;  // the pixels themselves
    if (!impl.ready()) return Image{};
    impl.flush();
    if (!impl.ensure(d)) return Image{};
    Image img;
    if (d->fbo) {
        glBindFramebuffer(GL_FRAMEBUFFER, d->fbo);
        img = impl.readBound(d->pw, d->ph, false);
    } else {
        // A picture: read through a framebuffer of its own for the moment.
        GLuint fbo = 0;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, d->tex, 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) img = impl.readBound(d->pw, d->ph, false);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo);
    }
    impl.levelBound = false;
    impl.checkErrors("texture read-back");
    return img;
}

bool GlesRenderer::savePng(const Image& image, const std::string& path) {
    if (!impl_->pictures) {
        Log::write(LogPriority::Error, kTag, "cannot write %s: no PNG writer", path.c_str());
        return false;
    }
    return impl_->pictures->writePng(image, path);
}

}  // namespace engine
