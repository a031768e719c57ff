// The OpenGL ES 2.0 renderer: the device's, and the desktop window's where a
// GL context can be made. Only ES 2.0 calls and GLSL ES 1.00, so the same code
// builds for Android and for Mesa. No SDL and no host code in here.
//
// Mapping: as the software renderer, window points go to target pixels
// through the GL view's viewport on the surface (PixelMapping.h), y flipped
// against the target's height.
// The surface is framebuffer 0 (origin bottom left); render targets are
// framebuffer objects drawn upside down, so that their row 0 is the picture's
// top row, as in every other texture, and glReadPixels returns them top first.
//
// Batching: a frame's draws are kept as commands (target, clear, draw) and
// go to GL at its end, or at a read-back, after one upload of all its
// vertices. Every draw is of quads, indexed by one static index buffer (a
// lone triangle is a quad with a corner twice); consecutive draws with the
// same texture, blend and filter are one draw call.
//
// Fill: an opaque picture at full opacity is drawn without blending, as the
// software renderer draws it; an axis-aligned quad of a picture with
// transparent parts under alpha or additive blending is cut to the parts of
// it that show (PictureCover.h), found once when the picture is uploaded.
//
// Limits: render targets are made at once in the first pixel format the
// context can draw into, or refused (nullptr, so callers draw without);
// one larger than the context's texture, renderbuffer or viewport limits
// gets as many pixels as they allow, in the same shape, and the window maps
// onto them.
//
// Textures are made in GL when first drawn or read, from their source: a file
// (decoded again when needed), an image (kept), a text (rasterised again), or
// nothing for a render target (made transparent). So a new context after a
// loss costs nothing until the next frame, which re-makes what it draws; a
// steady frame uploads nothing.
//
// Filtering follows the software renderer: nearest texels, except an
// axis-aligned quad drawn at less than three quarters of its picture's size,
// which is filtered linearly. No mipmaps; every texture clamps to its edge, so
// pictures of any size work in ES 2.0.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/render/DrawTypes.h"
#include "engine/render/RendererInterface.h"
#include "engine/render/image/Image.h"
#include "engine/render/image/PictureSource.h"

namespace engine {

class Texture;

class GlesRenderer : public Renderer {
public:
    // An opaque id of the context current on this thread (nullptr: none).
    using ContextQuery = void* (*)();

    // For the GL context current on this thread, drawing to a surface of
    // widthPixels x heightPixels (framebuffer 0). nullptr (and one log line)
    // when no context is current or the sizes are bad. The context query
    // defaults to eglGetCurrentContext.
    static std::unique_ptr<GlesRenderer> create(int widthPixels, int heightPixels, PictureSource* pictures,
                                                ContextQuery query = nullptr);
    ~GlesRenderer() override;

    Texture* createTextureFromPng(const std::string& name, std::vector<uint8_t> bytes, int width, int height) override;
    Texture* createTextureFromImage(const Image& image) override;
    Texture* createTextureFromText(const std::string& text, const TextStyle& style) override;
    Size measureText(const std::string& text, const TextStyle& style) override;
    void destroyTextureHandle(Texture* texture) override;
    Texture* createRenderTarget(int widthPixels, int heightPixels) override;

    void beginFrame() override;
    void endFrame() override;
    void pushTarget(Texture* target, bool clear, Color4B clearColor) override;
    void popTarget() override;

    void drawTriangles(Texture* texture, const Vertex* vertices, int vertexCount, const int* indices,
                       int indexCount, BlendMode blend) override;
    void drawSolidQuad(const Point corners[4], Color4B color) override;
    void setClip(const Rect& windowRect) override;

    Size surfacePixels() const override;
    Image readSurface() override;
    Image readTexture(Texture* texture) override;
    bool savePng(const Image& image, const std::string& path) override;

    // The renderer initialisation again (nativeInit, a re-made window): the
    // surface may have a new size, and the current context may be a new one,
    // even at the old one's address: it is told by our program, which is in
    // use in our context from the start and never in a new one.
    // A new context means every GL name of ours died with the old one: they
    // are forgotten (never deleted in the new context) and re-made from their
    // sources as they are drawn. The same context keeps everything. Before
    // names are deleted (a texture released) the same test is made.
    void surfaceCreated(int widthPixels, int heightPixels);
    void setSurfacePixels(int widthPixels, int heightPixels);
    // Colour beginFrame clears to (opaque black by default).
    void setClearColor(Color4B color) { clearColor_ = color; }
    // Called at the end of every frame once it is drawn (a window's buffer
    // swap); none by default (a pbuffer, or a phone where Java swaps).
    void setPresent(std::function<void()> present) { present_ = std::move(present); }
    // Something that must live as long as the renderer (its context, its
    // picture source), released after it.
    void keepAlive(std::shared_ptr<void> object) { kept_.push_back(std::move(object)); }

    struct Stats {
        int drawCalls = 0;              // glDrawElements calls
        uint64_t uploadedBytes = 0;     // texture pixels sent with glTexImage2D
        int bufferUploads = 0;          // vertex buffer uploads (glBufferData)
        double blendedPixels = 0;       // pixels filled with blending on
        double opaquePixels = 0;        // pixels filled with blending off
        int contextsLost = 0;           // new contexts seen (cumulative)
        int glErrors = 0;               // errors found at frame ends (cumulative)
    };
    // Since the last beginFrame, except the cumulative ones.
    const Stats& frameStats() const;

    struct Impl;

private:
    GlesRenderer();
    std::vector<std::shared_ptr<void>> kept_;  // declared first, so released last
    std::unique_ptr<Impl> impl_;
    Color4B clearColor_{0, 0, 0, 255};
    std::function<void()> present_;
};

}  // namespace engine
