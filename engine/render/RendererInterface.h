// The drawing interface the scene graph talks to. Backends (engine/render/sdl,
// engine/render/gles, the null renderer) implement Renderer; nothing in this
// header knows SDL or GL.
//
// Coordinates handed to the renderer are window points (origin bottom left);
// the renderer maps the window onto the current target (the surface, or a
// render texture) by the GL view's policy (PixelMapping.h).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/render/DrawTypes.h"
#include "engine/render/image/Image.h"

namespace engine {

class Texture;

class Renderer {
public:
    // Textures of this renderer still alive are left empty (see Texture).
    virtual ~Renderer();
    Renderer() = default;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    // How many textures this renderer made are alive.
    size_t liveTextures() const { return made_.size(); }

    // Textures. createTextureFromPng takes a PNG's bytes whose size
    // image::readPngSize has accepted (width x height pixels) and the asset
    // name they were read from (kept in Texture::sourceFile); the renderer may
    // decode at once or when the picture is first drawn or read. A picture
    // that then proves undecodable logs one line naming it and draws nothing.
    virtual Texture* createTextureFromPng(const std::string& name, std::vector<uint8_t> bytes, int width,
                                          int height) = 0;
    // The asset (name or absolute path) read with FileUtils::readAsset and
    // sized; nullptr (and no log: the cache logs) when it is missing, no PNG
    // or beyond the picture bounds.
    Texture* createTextureFromFile(const std::string& name);
    virtual Texture* createTextureFromImage(const Image& image) = 0;
    // Text in a texture of measureText's size in points, rasterised by
    // image::rasterizeText at the renderer's pixels per point (the text and
    // style kept in Texture::sourceText and sourceStyle).
    virtual Texture* createTextureFromText(const std::string& text, const TextStyle& style) = 0;
    // Size a text would take, without making a texture.
    virtual Size measureText(const std::string& text, const TextStyle& style) = 0;
    virtual void destroyTextureHandle(Texture* texture) = 0;
    // A texture that can be drawn into (render-to-texture). Size in pixels.
    virtual Texture* createRenderTarget(int widthPixels, int heightPixels) = 0;

    // Frames. beginFrame clears the surface; endFrame presents it.
    virtual void beginFrame() = 0;
    virtual void endFrame() = 0;
    // Drawing goes into target (until popTarget) mapped by the window size in
    // points; clear with the colour first when asked.
    virtual void pushTarget(Texture* target, bool clear, Color4B clearColor) = 0;
    virtual void popTarget() = 0;

    virtual void drawTriangles(Texture* texture, const Vertex* vertices, int vertexCount,
                               const int* indices, int indexCount, BlendMode blend) = 0;
    // Solid rectangle in window points, already transformed: the 4 corners in
    // order around it (content bottom-left, bottom-right, top-right, top-left).
    virtual void drawSolidQuad(const Point corners[4], Color4B color) = 0;
    // Clip to a rectangle in window points (axis aligned); empty rect = none.
    virtual void setClip(const Rect& windowRect) = 0;

    // The surface the renderer presents to, in pixels.
    virtual Size surfacePixels() const = 0;
    // Pixels of the surface as last drawn, rows top to bottom.
    virtual Image readSurface() = 0;
    virtual Image readTexture(Texture* texture) = 0;
    // Writes the picture with image::writePng (atomically).
    virtual bool savePng(const Image& image, const std::string& path) = 0;

protected:
    // Every texture a backend hands out is made here, so that it comes back
    // to this renderer's destroyTextureHandle when released.
    Texture* newTexture(int width, int height);
    // First thing in a backend's destructor (while destroyTextureHandle still
    // works): every live texture gives its handle back and is left empty.
    void releaseTextures();

private:
    friend class Texture;
    void textureGone(Texture* texture);
    std::unordered_set<Texture*> made_;
};

// Reads the pixel size from a PNG file's IHDR chunk, without decoding. False
// when the file is missing, too short, not a PNG or beyond the picture bounds
// (kMaxTextureSide, kMaxTexturePixels).
bool readPngSize(const std::string& path, int& width, int& height);

// The renderer in use: the one the host set, else the fallback.
Renderer& renderer();
Renderer* rendererOrNull();     // the one the host set, or nullptr
void setRenderer(Renderer* r);  // not owned
// A null renderer (NullRenderer.h) for drawing before, or without, a host's:
// never destroyed, like every engine singleton.
Renderer& fallbackRenderer();

}  // namespace engine
