// The SDL2 renderer: draws into a window's renderer or into an offscreen
// software surface (no display needed). Callers do not need SDL's headers.
//
// Mapping: window points (origin bottom left) go to target pixels through the
// GL view's viewport on this renderer's surface (PixelMapping.h): its pixels
// per point, and on the surface its bars (ShowAll), y flipped against the
// target's height. Render targets take the scale from their own corner.
//
// Speed: an axis-aligned, unrotated textured quad is drawn with a plain copy
// from a copy of the picture scaled once to the destination size (kept while
// that size stays the same); everything else goes through SDL_RenderGeometry.
// Pictures without transparent pixels are drawn without blending; large
// scaled copies with clear and solid parts (frames, overlays) are drawn in
// runs of tiles, the clear runs left out and the solid ones copied. Pictures
// are decoded (engine/render/image) when first drawn or read, and a
// picture's own texture is made only when something draws it unscaled. Text
// comes from the same unit's FreeType rasteriser.
//
// Beside the renderer proper: SdlPicture.h (what a texture keeps, pictures to
// SDL surfaces), ScaledCopyCache.h and TriangleCut.h; which quads are
// rectangles (engine/render's AxisQuad.h) and the target stack
// (RenderTargetStack.h) are shared with the GL renderer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/render/DrawTypes.h"
#include "engine/render/RendererInterface.h"
#include "engine/render/image/Image.h"

struct SDL_Window;
struct SDL_Renderer;

namespace engine {

class Texture;

class SdlRenderer : public Renderer {
public:
    // A software target of widthPixels x heightPixels. Returns nullptr (and logs
    // one line) when SDL cannot make it.
    static std::unique_ptr<SdlRenderer> createOffscreen(int widthPixels, int heightPixels);
    // Draws into the window (hardware renderer when there is one, software
    // otherwise). Returns nullptr (and logs) on failure.
    static std::unique_ptr<SdlRenderer> createForWindow(SDL_Window* window);
    ~SdlRenderer() override;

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

    void drawTriangles(Texture* texture, const Vertex* vertices, int vertexCount,
                       const int* indices, int indexCount, BlendMode blend) override;
    void drawSolidQuad(const Point corners[4], Color4B color) override;
    void setClip(const Rect& windowRect) override;

    Size surfacePixels() const override;
    Image readSurface() override;
    Image readTexture(Texture* texture) override;
    bool savePng(const Image& image, const std::string& path) override;

    // The window changed size (desktop host): the picture is stretched over
    // the new output size.
    void updateOutputSize();
    // An offscreen target made anew at another size (the headless host's
    // renderer initialisation with a new surface). Pictures are uploaded
    // again when next drawn; render targets start transparent. False (the
    // old target kept) for a window renderer or when SDL cannot make it.
    bool resizeOffscreen(int widthPixels, int heightPixels);
    // Colour beginFrame clears to (opaque black by default).
    void setClearColor(Color4B color) { clearColor_ = color; }
    // Off: every quad goes through SDL_RenderGeometry (for comparisons).
    void setFastPathEnabled(bool on) { fastPath_ = on; }
    // Bytes of pixels all scaled copies may hold together (0: twelve
    // full-surface copies, at least 64 MB). Past it the least recently drawn
    // copies go; they are made again when drawn again.
    void setScaledCopyBudget(size_t bytes);
    size_t scaledCopyBytes() const;
    SDL_Renderer* sdlRenderer() const;

    // image::defaultFontPath().
    static const std::string& defaultFontPath();

    struct Impl;

private:
    SdlRenderer();
    std::unique_ptr<Impl> impl_;
    Color4B clearColor_{0, 0, 0, 255};
    bool fastPath_ = true;
};

}  // namespace engine
