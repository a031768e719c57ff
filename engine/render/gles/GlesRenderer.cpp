// OpenGL ES 2.0 implementation of the renderer. See GlesRenderer.h for the
// mapping, batching, sources, filtering and context changes.
#include "engine/render/gles/GlesRenderer.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <unordered_set>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/render/AxisQuad.h"
#include "engine/render/DrawTypes.h"
#include "engine/render/PixelMapping.h"
#include "engine/render/RenderTargetStack.h"
#include "engine/render/Texture.h"
#include "engine/render/gles/PictureCover.h"
#include "engine/render/image/Image.h"

namespace engine {

namespace {

constexpr const char* kTag = "engine";

// Quads a draw call may take: the static index buffer's, whose indices are 16 bits.
constexpr int kMaxQuads = 16384;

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

// Pixel formats a render target is tried in, best first: ES 2.0 promises
// none of them renderable as a texture, so the framebuffer decides.
constexpr GLenum kTargetTypes[] = {GL_UNSIGNED_BYTE, GL_UNSIGNED_SHORT_4_4_4_4, GL_UNSIGNED_SHORT_5_5_5_1};

// Backend data behind Texture::handle.
struct TexData {
    void* owner = nullptr;  // the renderer's Impl; nullptr once it is gone
    Source source = Source::Image;
    std::string path;       // File
    Image image;            // Image (kept: it is the only source)
    std::string text;       // Text
    TextStyle style;
    float textScale = 1;
    int w = 0, h = 0;       // the Texture's size in pixels
    int pw = 0, ph = 0;     // the GL texture's: a render target's may be fewer (the GPU's limits)
    GLuint tex = 0;         // 0: not made in the current context
    GLuint fbo = 0;         // render targets
    GLenum pixelType = GL_UNSIGNED_BYTE;  // render targets: the format their framebuffer took
    GLint filter = GL_NEAREST;
    bool failed = false;    // the source gave nothing; logged once
    bool queued = false;    // drawn by a command not yet sent to GL
    gles::PictureCover cover;  // pictures: where they show, found at the first upload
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

// What a frame asks of GL, kept in order until the frame's end (or a
// read-back) sends it after one upload of the frame's vertices.
struct Command {
    enum Kind : uint8_t { Bind, Clear, Draw } kind = Draw;
    // Bind: the framebuffer, viewport, scissor, mapping and dithering of a target.
    GLuint fbo = 0;
    int viewW = 0, viewH = 0;
    bool scissor = false, dither = false;
    int sx = 0, sy = 0, sw = 0, sh = 0;
    float map[4] = {0, 0, 0, 0};
    // Clear.
    Color4B color;
    // Draw: quads [first, first + quads) of the frame's vertices (four each).
    GLuint tex = 0;
    TexData* data = nullptr;
    GLint filter = GL_NEAREST;
    BlendMode blend = BlendMode::Alpha;
    uint32_t first = 0, quads = 0;
    GLuint into = 0;    // the framebuffer drawn into
    double fill = 0;    // pixels it fills (the frame's figures)
};

// Pixels a quad fills (its two triangles, 0-1-2 and 0-2-3), at most the
// part of its bounding box inside bounds.
double quadFill(const float* px, const float* py, float bx0, float by0, float bx1, float by1) {
    auto tri = [&](int a, int b, int c) {
        return std::fabs((px[b] - px[a]) * (py[c] - py[a]) - (px[c] - px[a]) * (py[b] - py[a])) * 0.5;
    };
    const double area = tri(0, 1, 2) + tri(0, 2, 3);
    const float x0 = std::min({px[0], px[1], px[2], px[3]}), x1 = std::max({px[0], px[1], px[2], px[3]});
    const float y0 = std::min({py[0], py[1], py[2], py[3]}), y1 = std::max({py[0], py[1], py[2], py[3]});
    const double box = double(x1 - x0) * double(y1 - y0);
    if (box <= 0) return 0;
    const double inside = double(std::max(0.0f, std::min(x1, bx1) - std::max(x0, bx0))) *
                          double(std::max(0.0f, std::min(y1, by1) - std::max(y0, by0)));
    return area * std::min(1.0, inside / box);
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
    // The context's limits (0: not asked yet) and whether its surface has
    // fewer than 8 bits a channel (RGB565: dithered).
    int maxTexture = 0, maxTargetW = 0, maxTargetH = 0;
    bool surfaceLowBits = false;

    RenderTargetStack targets;
    bool levelBound = false;  // a Bind for targets.current() is in the commands

    // The frame's commands and vertices, waiting to go out.
    std::vector<Command> commands;
    std::vector<GVertex> verts;
    std::vector<GVertex> scratch;
    // GL state last set (-1 unknown).
    int glBlend = -1, glDither = -1;

    bool inFrame = false, verifiedInFrame = false;

    Stats stats;
    std::unordered_set<TexData*> owned;
    bool loggedNoContext = false;

    ~Impl() {
        // Our names belong to the context we made them in; delete them only
        // while it is still current.
        const bool live = stillOurs();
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

    TexData* currentTarget() const { return dataOf(targets.current().target); }

    // A render target stands for the window from its corner; one the GPU
    // could not make at full size maps the window onto its fewer pixels.
    PixelMapping mapping() const {
        TexData* d = currentTarget();
        PixelMapping m = PixelMapping::of(Size(float(outW), float(outH)), d != nullptr, d ? d->ph : outH);
        if (d && d->w > 0 && d->h > 0 && (d->pw != d->w || d->ph != d->h)) {
            m.scaleX *= float(d->pw) / float(d->w);
            m.scaleY *= float(d->ph) / float(d->h);
        }
        return m;
    }
    int targetWidth() const {
        TexData* d = currentTarget();
        return d ? d->pw : outW;
    }
    int targetHeight() const {
        TexData* d = currentTarget();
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
        for (TexData* d : owned) {
            d->tex = d->fbo = 0;
            d->queued = false;
        }
        program = vbo = ibo = 0;
        broken = false;
        glBlend = glDither = -1;
        maxTexture = maxTargetW = maxTargetH = 0;
        levelBound = false;
        verifiedInFrame = false;
        commands.clear();
        verts.clear();
    }

    // Whether the current context is the one our names live in. A context
    // made anew may have the dead one's address (the same thread, a freed
    // block handed back), so the address alone cannot tell: our program is
    // made as soon as the renderer is ready and stays in use in its context
    // for good, while a new context has no such program in use.
    bool stillOurs() {
        if (!context || !program || query() != context) return false;
        if (glIsProgram(program) != GL_TRUE) return false;
        GLint inUse = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &inUse);
        return GLuint(inUse) == program;
    }

    // Before GL names are deleted: a context that is not ours any more
    // (found now) keeps its own names. Asked once a frame at most.
    bool mayDelete() {
        if (!context || query() != context) return false;
        if (inFrame && verifiedInFrame) return true;
        if (!stillOurs()) {
            forgetContext(context);
            return false;
        }
        verifiedInFrame = inFrame;
        return true;
    }

    // The renderer initialisation again: the same context keeps everything.
    void checkContextAfterInit() {
        void* now = query();
        if (!now) return;
        if (now == context && !stillOurs()) forgetContext(now);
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
        // Every draw is of quads: one index buffer for all of them, sent once.
        std::vector<uint16_t> quadIndices(size_t(kMaxQuads) * 6);
        for (int q = 0; q < kMaxQuads; ++q) {
            const uint16_t b = uint16_t(q * 4);
            const uint16_t six[6] = {b, uint16_t(b + 1), uint16_t(b + 2), b, uint16_t(b + 2), uint16_t(b + 3)};
            std::memcpy(&quadIndices[size_t(q) * 6], six, sizeof six);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(quadIndices.size() * sizeof(uint16_t)), quadIndices.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(GLuint(locPos));
        glEnableVertexAttribArray(GLuint(locUv));
        glEnableVertexAttribArray(GLuint(locColor));
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        // What this context can make: textures, and targets as large as a
        // texture, a renderbuffer and a viewport may all be.
        GLint most = 0, renderbuffer = 0, viewport[2] = {0, 0};
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &most);
        glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
        glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
        maxTexture = std::clamp(int(most), 1, kMaxTextureSide);
        const int target = renderbuffer > 0 ? std::min(maxTexture, int(renderbuffer)) : maxTexture;
        maxTargetW = viewport[0] > 0 ? std::min(target, int(viewport[0])) : target;
        maxTargetH = viewport[1] > 0 ? std::min(target, int(viewport[1])) : target;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        GLint bits[3] = {8, 8, 8};
        glGetIntegerv(GL_RED_BITS, &bits[0]);
        glGetIntegerv(GL_GREEN_BITS, &bits[1]);
        glGetIntegerv(GL_BLUE_BITS, &bits[2]);
        surfaceLowBits = bits[0] < 8 || bits[1] < 8 || bits[2] < 8;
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

    void upload(TexData* d, int w, int h, const uint8_t* pixels, GLenum type = GL_UNSIGNED_BYTE) {
        glGenTextures(1, &d->tex);
        glBindTexture(GL_TEXTURE_2D, d->tex);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        d->filter = GL_NEAREST;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, type, pixels);
        if (pixels) stats.uploadedBytes += uint64_t(w) * uint64_t(h) * 4;
    }

    bool fits(int w, int h) const { return w > 0 && h > 0 && w <= maxTexture && h <= maxTexture; }

    // A render target's pixels: its Texture's size, or as near as this
    // context's limits allow with the same shape.
    void fitTarget(TexData* d) const {
        d->pw = d->w;
        d->ph = d->h;
        if (maxTargetW <= 0 || maxTargetH <= 0 || (d->w <= maxTargetW && d->h <= maxTargetH)) return;
        const double s = std::min(double(maxTargetW) / d->w, double(maxTargetH) / d->h);
        d->pw = std::clamp(int(std::floor(d->w * s)), 1, maxTargetW);
        d->ph = std::clamp(int(std::floor(d->h * s)), 1, maxTargetH);
    }

    // A picture's pixels go to GL; where it shows is found the first time.
    void uploadPicture(TexData* d, const Image& img) {
        if (d->cover.empty()) d->cover = gles::PictureCover::of(img.rgba.data(), img.width, img.height);
        upload(d, img.width, img.height, img.rgba.data());
    }

    // The GL texture, made from its source when this context has none.
    GLuint ensure(TexData* d) {
        if (!d || d->owner != this) return 0;
        if (d->tex) return d->tex;
        if (d->failed) return 0;
        // Making it rebinds the texture and maybe the framebuffer; the
        // commands bind what they need when they go out.
        switch (d->source) {
            case Source::File: {
                Image img;
                if (!pictures || !pictures->decodeFile(d->path, img) || img.width != d->pw || img.height != d->ph) {
                    Log::write(kBadInputSeverity, kTag, "undecodable picture: %s", d->path.c_str());
                    d->failed = true;
                    return 0;
                }
                if (!fits(img.width, img.height)) break;
                uploadPicture(d, img);
                break;
            }
            case Source::Image:
                if (!fits(d->image.width, d->image.height)) break;
                uploadPicture(d, d->image);
                break;
            case Source::Text: {
                if (!fits(d->pw, d->ph)) break;
                uploadPicture(d, rasterize(d->text, d->style, d->textScale, d->pw, d->ph));
                break;
            }
            case Source::White: {
                const uint8_t px[4] = {255, 255, 255, 255};
                upload(d, 1, 1, px);
                break;
            }
            case Source::Target:
                return makeTarget(d);
        }
        if (!d->tex) {
            Log::write(kBadInputSeverity, kTag, "picture %s%s%dx%d is larger than this GPU's textures (%d)",
                       d->path.c_str(), d->path.empty() ? "" : " ", d->pw, d->ph, maxTexture);
            d->failed = true;
        }
        return d->tex;
    }

    // A framebuffer on a texture of the target's pixels, in the first format
    // the context can draw into; none (0, one line) when it takes none.
    GLuint makeTarget(TexData* d) {
        fitTarget(d);
        levelBound = false;
        for (GLenum type : kTargetTypes) {
            upload(d, d->pw, d->ph, nullptr, type);
            glGenFramebuffers(1, &d->fbo);
            glBindFramebuffer(GL_FRAMEBUFFER, d->fbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, d->tex, 0);
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
                d->pixelType = type;
                // Start transparent, like a fresh texture.
                glDisable(GL_SCISSOR_TEST);
                glClearColor(0, 0, 0, 0);
                glClear(GL_COLOR_BUFFER_BIT);
                return d->tex;
            }
            releaseGl(d);
        }
        glGetError();  // a refused format may leave its error behind
        ENGINE_LOG("GL render target %dx%d: no format this context can draw into", d->pw, d->ph);
        d->failed = true;
        return 0;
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

    // ------------------------------------------------------------ commands

    // The current target's framebuffer, viewport, clip and mapping, for the
    // draws that follow.
    void bindLevel() {
        if (levelBound) return;
        const RenderTargetStack::Entry& l = targets.current();
        TexData* d = dataOf(l.target);
        Command c;
        c.kind = Command::Bind;
        c.fbo = d ? d->fbo : 0;
        const int tw = targetWidth(), th = targetHeight();
        c.viewW = tw;
        c.viewH = th;
        if (l.hasClip) {
            c.scissor = true;
            // Render targets are upside down: their row 0 is the top.
            const PixelRect& r = l.clip;
            c.sx = r.x;
            c.sy = d ? r.y : th - (r.y + r.h);
            c.sw = std::max(0, r.w);
            c.sh = std::max(0, r.h);
        }
        // Window points to clip space: the mapping's pixels over the target,
        // (x * sx + ox) / tw * 2 - 1; y from the bottom the same, flipped for
        // targets (their pixels start at the top, without bars).
        const PixelMapping m = mapping();
        const float mx = 2 * m.scaleX / float(tw), my = 2 * m.scaleY / float(th);
        const float bx = 2 * m.offsetX / float(tw) - 1.0f, by = 2 * m.offsetY / float(th) - 1.0f;
        c.map[0] = mx;
        c.map[1] = d ? -my : my;
        c.map[2] = bx;
        c.map[3] = d ? 1.0f : by;
        // Dithering hides the bands of a surface or target with fewer than 8
        // bits a channel; with 8 it is off, so pictures are exact everywhere.
        c.dither = d ? d->pixelType != GL_UNSIGNED_BYTE : surfaceLowBits;
        commands.push_back(c);
        levelBound = true;
    }

    void clearTarget(Color4B color) {
        bindLevel();
        Command c;
        c.kind = Command::Clear;
        c.color = color;
        commands.push_back(c);
        levelBound = false;  // the clear takes the scissor off
    }

    // The draw the next quads go into: the last one when it has this
    // texture, blend and filter and room left.
    void join(TexData* d, GLuint tex, BlendMode blend, GLint filter) {
        if (commands.empty()) levelBound = false;
        bindLevel();
        Command& last = commands.back();
        if (last.kind == Command::Draw && last.tex == tex && last.blend == blend && last.filter == filter &&
            last.quads < uint32_t(kMaxQuads) && last.first + last.quads == uint32_t(verts.size() / 4))
            return;
        Command c;
        c.kind = Command::Draw;
        c.tex = tex;
        c.data = d;
        c.blend = blend;
        c.filter = filter;
        c.first = uint32_t(verts.size() / 4);
        TexData* t = currentTarget();
        c.into = t ? t->fbo : 0;
        commands.push_back(c);
        d->queued = true;
    }

    // One quad (corners in order around it) into the current draw.
    void addQuad(const GVertex& a, const GVertex& b, const GVertex& c, const GVertex& e) {
        Command& last = commands.back();
        if (last.quads >= uint32_t(kMaxQuads)) {
            Command next = last;
            next.first = uint32_t(verts.size() / 4);
            next.quads = 0;
            commands.push_back(next);
        }
        verts.push_back(a);
        verts.push_back(b);
        verts.push_back(c);
        verts.push_back(e);
        ++commands.back().quads;
    }

    void countFill(BlendMode blend, const float* px, const float* py) {
        const RenderTargetStack::Entry& l = targets.current();
        float bx0 = 0, by0 = 0, bx1 = float(targetWidth()), by1 = float(targetHeight());
        if (l.hasClip) {
            bx0 = std::max(bx0, float(l.clip.x));
            by0 = std::max(by0, float(l.clip.y));
            bx1 = std::min(bx1, float(l.clip.x + l.clip.w));
            by1 = std::min(by1, float(l.clip.y + l.clip.h));
        }
        const double fill = quadFill(px, py, bx0, by0, bx1, by1);
        if (blend == BlendMode::None) stats.opaquePixels += fill;
        else stats.blendedPixels += fill;
        commands.back().fill += fill;
    }

    // An opaque quad is about to cover the whole current target: what was
    // drawn into it before is hidden and need not be filled, back to the
    // last draw that read the target's picture (that one saw it as it was).
    void dropHidden() {
        TexData* t = currentTarget();
        const GLuint into = t ? t->fbo : 0, picture = t ? t->tex : 0;
        for (auto c = commands.rbegin(); c != commands.rend(); ++c) {
            if (c->kind != Command::Draw || !c->quads) continue;
            if (picture && c->tex == picture) break;
            if (c->into != into) continue;
            (c->blend == BlendMode::None ? stats.opaquePixels : stats.blendedPixels) -= c->fill;
            c->quads = 0;
            c->fill = 0;
        }
    }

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

    // Everything the frame asked so far goes to GL: the vertices in one
    // upload, then the commands in order.
    void execute() {
        if (commands.empty() || !program) {
            commands.clear();
            verts.clear();
            levelBound = false;
            return;
        }
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        if (!verts.empty()) {
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(GVertex)), verts.data(), GL_STREAM_DRAW);
            ++stats.bufferUploads;
        }
        const GLsizei stride = sizeof(GVertex);
        bool texKnown = false;
        GLuint bound = 0;
        for (const Command& c : commands) {
            switch (c.kind) {
                case Command::Bind:
                    glBindFramebuffer(GL_FRAMEBUFFER, c.fbo);
                    glViewport(0, 0, c.viewW, c.viewH);
                    if (c.scissor) {
                        glEnable(GL_SCISSOR_TEST);
                        glScissor(c.sx, c.sy, c.sw, c.sh);
                    } else {
                        glDisable(GL_SCISSOR_TEST);
                    }
                    glUniform4f(locMap, c.map[0], c.map[1], c.map[2], c.map[3]);
                    if (glDither != int(c.dither)) {
                        glDither = int(c.dither);
                        if (c.dither) glEnable(GL_DITHER);
                        else glDisable(GL_DITHER);
                    }
                    break;
                case Command::Clear:
                    glDisable(GL_SCISSOR_TEST);
                    glClearColor(c.color.r / 255.0f, c.color.g / 255.0f, c.color.b / 255.0f, c.color.a / 255.0f);
                    glClear(GL_COLOR_BUFFER_BIT);
                    break;
                case Command::Draw: {
                    if (!c.quads) break;
                    setBlend(c.blend);
                    if (!texKnown || bound != c.tex) {
                        glBindTexture(GL_TEXTURE_2D, c.tex);
                        bound = c.tex;
                        texKnown = true;
                    }
                    if (c.data && c.data->filter != c.filter) {
                        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, c.filter);
                        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, c.filter);
                        c.data->filter = c.filter;
                    }
                    const size_t at = size_t(c.first) * 4 * sizeof(GVertex);
                    glVertexAttribPointer(GLuint(locPos), 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(at));
                    glVertexAttribPointer(GLuint(locUv), 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(at + 8));
                    glVertexAttribPointer(GLuint(locColor), 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                                          reinterpret_cast<void*>(at + 16));
                    glDrawElements(GL_TRIANGLES, GLsizei(c.quads * 6), GL_UNSIGNED_SHORT, nullptr);
                    ++stats.drawCalls;
                    break;
                }
            }
        }
        for (const Command& c : commands)
            if (c.data) c.data->queued = false;
        commands.clear();
        verts.clear();
        levelBound = false;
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
            if (d->tex && impl_->stillOurs()) impl_->releaseGl(d);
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
    d->w = d->h = d->pw = d->ph = 1;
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
    d->w = d->pw = width;
    d->h = d->ph = height;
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
    d->w = d->pw = image.width;
    d->h = d->ph = image.height;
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
    d->w = w;
    d->h = h;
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
    // A texture goes back to the renderer that made it, so the owner is this
    // one's, unless the data was orphaned when its renderer went.
    if (auto* owner = static_cast<Impl*>(d->owner)) {
        // Delete only in the context the names were made in, once what the
        // frame drew with them has gone out.
        if ((d->tex || d->fbo) && owner->mayDelete()) {
            if (d->queued) owner->execute();
            owner->releaseGl(d);
        }
        owner->owned.erase(d);
        owner->levelBound = false;
    }
    delete d;
    texture->handle = nullptr;
}

Texture* GlesRenderer::createRenderTarget(int widthPixels, int heightPixels) {
    if (widthPixels <= 0 || heightPixels <= 0 || widthPixels > kMaxTextureSide || heightPixels > kMaxTextureSide) {
        Log::write(LogPriority::Error, kTag, "bad render target size %dx%d", widthPixels, heightPixels);
        return nullptr;
    }
    Impl& impl = *impl_;
    auto* d = new TexData();
    d->source = Source::Target;
    d->w = widthPixels;
    d->h = heightPixels;
    impl.fitTarget(d);
    impl.own(d);
    // Made at once where a context is current: a target it cannot draw into
    // is refused, so the caller draws without one.
    if (impl.ready() && !impl.ensure(d)) {
        impl.owned.erase(d);
        delete d;
        return nullptr;
    }
    auto* t = newTexture(widthPixels, heightPixels);
    t->handle = d;
    return t;
}

// ------------------------------------------------------------------ frames and targets

void GlesRenderer::beginFrame() {
    Impl& impl = *impl_;
    // What was drawn outside a frame (into a target) goes out first.
    if (!impl.commands.empty() && impl.ready()) impl.execute();
    impl.stats.drawCalls = 0;
    impl.stats.uploadedBytes = 0;
    impl.stats.bufferUploads = 0;
    impl.stats.blendedPixels = impl.stats.opaquePixels = 0;
    impl.commands.clear();
    impl.verts.clear();
    impl.targets.reset();
    impl.levelBound = false;
    impl.inFrame = true;
    impl.verifiedInFrame = false;
    if (!impl.ready()) return;
    impl.clearTarget(clearColor_);
}

void GlesRenderer::endFrame() {
    Impl& impl = *impl_;
    impl.inFrame = false;
    impl.verifiedInFrame = false;
    if (!impl.ready()) return;
    impl.execute();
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
    impl.ensure(d);
    impl.targets.push(target);
    impl.levelBound = false;
    if (!d->fbo) return;  // no framebuffer: the level draws nowhere rather than on the surface
    if (clear) impl.clearTarget(clearColor);
}

void GlesRenderer::popTarget() {
    Impl& impl = *impl_;
    if (!impl.targets.pop()) {
        ENGINE_ASSERT(false, "popTarget without pushTarget");
        return;
    }
    impl.levelBound = false;
    // Drawn into a target outside a frame: done now, as it would be at a frame's end.
    if (!impl.inFrame && impl.targets.current().target == nullptr && impl.ready()) impl.execute();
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
    l = next;
    impl.levelBound = false;
}

// ------------------------------------------------------------------ drawing

namespace {

// A quad the software renderer copies to whole pixels: a rectangle of them
// (AxisQuad.h), uniformly tinted, whose texture coordinates span its picture
// in both axes (the copy needs texels to scale; a quad without, as a fill
// drawn through drawTriangles, goes through its triangles there). It
// averages the copy when it is smaller than three quarters of its picture,
// and steps through the texels in 16.16 fixed point.
struct CopiedQuad {
    std::optional<AxisQuad> rect;
    bool reduced = false;
    float stepU = 1, stepV = 1;  // the fixed-point step against the exact one
};

CopiedQuad copiedQuad(const Vertex* v, int vertexCount, const int* idx, int indexCount, const PixelMapping& m, int pw,
                      int ph) {
    CopiedQuad c;
    if (vertexCount != 4 || indexCount != 6 || !sameColor(v, 4)) return c;
    const std::optional<AxisQuad> q = axisQuadOf(v, idx, m);
    if (!q || !q->spansTexture()) return c;
    c.rect = q;
    const AxisQuad::Texels t = q->texelsIn(pw, ph);
    const float srcW = t.x1 - t.x0, srcH = t.y1 - t.y0;
    c.reduced = (q->x1 - q->x0) * 4 < srcW * 3 || (q->y1 - q->y0) * 4 < srcH * 3;
    // The software renderer steps src / dst in 16.16 fixed point, truncated.
    const long dstW = std::lround(q->x1) - std::lround(q->x0), dstH = std::lround(q->y1) - std::lround(q->y0);
    const long sw = std::lround(srcW), sh = std::lround(srcH);
    if (dstW > 0 && dstH > 0 && sw > 0 && sh > 0 && std::fabs(srcW - float(sw)) < 0.01f &&
        std::fabs(srcH - float(sh)) < 0.01f) {
        const double incX = double((int64_t(sw) << 16) / dstW), incY = double((int64_t(sh) << 16) / dstH);
        c.stepU = float(incX * double(dstW) / 65536.0 / double(sw));
        c.stepV = float(incY * double(dstH) / 65536.0 / double(sh));
    }
    return c;
}

}  // namespace

void GlesRenderer::drawTriangles(Texture* texture, const Vertex* vertices, int vertexCount, const int* indices,
                                 int indexCount, BlendMode blend) {
    Impl& impl = *impl_;
    if (!vertices || vertexCount <= 0 || !indices || indexCount < 3 || vertexCount > 65535) return;
    for (int i = 0; i < indexCount; ++i)
        if (indices[i] < 0 || indices[i] >= vertexCount) return;
    bool fullOpacity = true;
    for (int i = 0; i < vertexCount; ++i) {
        if (!std::isfinite(vertices[i].x) || !std::isfinite(vertices[i].y)) return;  // no finite place: nothing drawn
        fullOpacity &= vertices[i].color.a == 255;
    }
    if (!impl.ready()) return;
    const RenderTargetStack::Entry& l = impl.targets.current();
    if (l.target && !dataOf(l.target)->fbo) return;
    TexData* d = texture ? dataOf(texture) : dataOf(impl.white);
    const GLuint tex = impl.ensure(d);
    if (!tex) return;
    // Target pixels (origin top left), as the software renderer maps them.
    const PixelMapping m = impl.mapping();
    const CopiedQuad q = copiedQuad(vertices, vertexCount, indices, indexCount, m, d->pw, d->ph);
    const GLint filter = texture && q.reduced ? GL_LINEAR : GL_NEAREST;
    // An opaque picture at full opacity replaces what is under it, as in
    // the software renderer: no blending, so a tile GPU may drop what it hides.
    const bool alphaLike = blend == BlendMode::Alpha || blend == BlendMode::Premultiplied;
    const BlendMode mode = texture && alphaLike && fullOpacity && d->cover.opaque() ? BlendMode::None : blend;

    std::vector<GVertex>& g = impl.scratch;
    g.resize(size_t(vertexCount));
    float sx[4] = {0, 0, 0, 0}, sy[4] = {0, 0, 0, 0};
    bool onPixels = q.rect.has_value();
    for (int i = 0; i < vertexCount; ++i) {
        const Vertex& v = vertices[i];
        float x = v.x, y = v.y, u = texture ? v.u : 0.5f, tv = texture ? v.v : 0.5f;
        const float vx = m.pixelX(v.x), vy = m.pixelY(v.y);
        if (std::fabs(vx) < 1e7f && std::fabs(vy) < 1e7f) {
            if (q.rect) {
                // Corners on the rectangle's whole pixels, as the software
                // renderer copies it.
                const AxisQuad& r = *q.rect;
                sx[i] = float(std::lround(r.corner[i] & AxisQuad::kRight ? r.x1 : r.x0));
                sy[i] = float(std::lround(r.corner[i] & AxisQuad::kBottom ? r.y1 : r.y0));
                x = m.pointX(sx[i]);
                y = m.pointY(sy[i]);
                if (texture && !q.reduced) {
                    // Nearest texels stepped in 16.16 fixed point, as the
                    // software renderer enlarges: the same texel at ties.
                    u = r.u0 + (u - r.u0) * q.stepU;
                    tv = r.v0 + (tv - r.v0) * q.stepV;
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
        } else {
            onPixels = false;
        }
        g[size_t(i)] = GVertex{x, y, u, tv, v.color.r, v.color.g, v.color.b, v.color.a};
    }

    // Opaque over the whole target, unclipped: what it hides is not drawn.
    if (onPixels && mode == BlendMode::None && !l.hasClip) {
        const float x0 = std::min({sx[0], sx[1], sx[2], sx[3]}), x1 = std::max({sx[0], sx[1], sx[2], sx[3]});
        const float y0 = std::min({sy[0], sy[1], sy[2], sy[3]}), y1 = std::max({sy[0], sy[1], sy[2], sy[3]});
        if (x0 <= 0 && y0 <= 0 && x1 >= float(impl.targetWidth()) && y1 >= float(impl.targetHeight())) impl.dropHidden();
    }

    // An axis-aligned quad of a picture with transparent parts, blended so
    // that those parts change nothing: only the rectangles that show are filled.
    if (onPixels && texture && (blend == BlendMode::Alpha || blend == BlendMode::Additive) && mode != BlendMode::None &&
        !d->cover.empty() && !d->cover.uniform()) {
        const float x0 = std::min({sx[0], sx[1], sx[2], sx[3]}), x1 = std::max({sx[0], sx[1], sx[2], sx[3]});
        const float y0 = std::min({sy[0], sy[1], sy[2], sy[3]}), y1 = std::max({sy[0], sy[1], sy[2], sy[3]});
        float uLeft = 0, uRight = 0, vTop = 0, vBottom = 0;
        for (int i = 0; i < 4; ++i) {
            if (sx[i] == x0) uLeft = g[size_t(i)].u;
            if (sx[i] == x1) uRight = g[size_t(i)].u;
            if (sy[i] == y0) vTop = g[size_t(i)].v;
            if (sy[i] == y1) vBottom = g[size_t(i)].v;
        }
        const std::vector<gles::PictureCover::Piece> pieces =
            d->cover.cut(int(x0), int(y0), int(x1), int(y1), uLeft * float(d->pw), vTop * float(d->ph),
                         uRight * float(d->pw), vBottom * float(d->ph), false);
        if (!pieces.empty()) {
            impl.join(d, tex, mode, filter);
            const GVertex& c = g[0];
            // The quad's own texture coordinates at a pixel line: the GPU
            // interpolates a piece exactly as it would the whole quad.
            auto corner = [&](int X, int Y) {
                const float u = uLeft + (float(X) - x0) / (x1 - x0) * (uRight - uLeft);
                const float v = vTop + (float(Y) - y0) / (y1 - y0) * (vBottom - vTop);
                return GVertex{m.pointX(float(X)), m.pointY(float(Y)), u, v, c.r, c.g, c.b, c.a};
            };
            for (const gles::PictureCover::Piece& p : pieces) {
                if (p.kind == gles::PictureCover::Transparent) continue;
                impl.addQuad(corner(p.x0, p.y0), corner(p.x1, p.y0), corner(p.x1, p.y1), corner(p.x0, p.y1));
                const float fx[4] = {float(p.x0), float(p.x1), float(p.x1), float(p.x0)};
                const float fy[4] = {float(p.y0), float(p.y0), float(p.y1), float(p.y1)};
                impl.countFill(mode, fx, fy);
            }
            return;
        }
    }

    // Triangles in quads for the static index buffer: two that share an
    // edge make one, a lone one a quad with its last corner twice (the
    // second triangle has no area and fills nothing).
    impl.join(d, tex, mode, filter);
    const int triangles = indexCount / 3;
    auto distinct = [](const int* t) { return t[0] != t[1] && t[1] != t[2] && t[0] != t[2]; };
    for (int t = 0; t < triangles;) {
        const int* a = indices + 3 * t;
        int corners[4] = {a[0], a[1], a[2], a[2]};
        int step = 1;
        if (t + 1 < triangles && distinct(a) && distinct(a + 3)) {
            const int* b = a + 3;
            int shared[2] = {-1, -1}, ownA = -1, ownB = -1, n = 0;
            for (int i = 0; i < 3; ++i) {
                const bool inB = a[i] == b[0] || a[i] == b[1] || a[i] == b[2];
                if (inB && n < 2) shared[n++] = a[i];
                else if (!inB) ownA = a[i];
                const bool inA = b[i] == a[0] || b[i] == a[1] || b[i] == a[2];
                if (!inA) ownB = b[i];
            }
            if (n == 2 && ownA >= 0 && ownB >= 0) {
                corners[0] = shared[0], corners[1] = ownA, corners[2] = shared[1], corners[3] = ownB;
                step = 2;
            }
        }
        impl.addQuad(g[size_t(corners[0])], g[size_t(corners[1])], g[size_t(corners[2])], g[size_t(corners[3])]);
        float fx[4], fy[4];
        for (int i = 0; i < 4; ++i) {
            fx[i] = m.pixelX(vertices[corners[i]].x);
            fy[i] = m.pixelY(vertices[corners[i]].y);
        }
        impl.countFill(mode, fx, fy);
        t += step;
    }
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
    impl.execute();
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
    impl.execute();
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
