// The drawing interface the scene graph talks to, the texture object and the
// texture cache. Backends (engine/render/sdl, engine/render/gles, the null
// renderer) implement Renderer; nothing in this header knows SDL or GL.
//
// Coordinates handed to the renderer are window points (origin bottom left);
// the renderer maps the window onto the current target (the surface, or a
// render texture) by the GL view's policy (PixelMapping.h).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/base/Base.h"
#include "engine/render/image/Image.h"  // Image, TextStyle, the picture bounds

namespace engine {

class Renderer;

// A texture goes back to the renderer that made it when it is released,
// whichever renderer is current then; a renderer that goes first frees what
// it holds for its textures still alive and leaves them empty (no handle, no
// renderer), safe to keep, draw (nothing shows) and release.
class Texture : public Ref {
public:
    Texture(int width, int height) : width_(width), height_(height) {}
    ~Texture() override;
    int width() const { return width_; }   // pixels
    int height() const { return height_; }
    Size contentSize() const { return Size(float(width_), float(height_)); }
    // Bytes of decoded pixels this texture holds (0 while not decoded).
    size_t byteSize() const { return size_t(width_) * size_t(height_) * 4; }
    // Owned by the backend; released through its renderer's destroyTextureHandle.
    void* handle = nullptr;
    // The renderer that made it; nullptr for a texture made by hand or one
    // whose renderer is gone.
    Renderer* madeBy() const { return renderer_; }
    std::string key;           // cache key (file name) when cached
    // What the pixels come from, so a renderer can make them again (after a
    // GL context loss): the picture's asset name, or the text and its style.
    // Render targets and textures from an Image have none (their owners redraw).
    std::string sourceFile;
    std::string sourceText;
    TextStyle sourceStyle;
    bool isPlaceholder = false;  // made for a missing file

private:
    friend class Renderer;
    int width_, height_;
    Renderer* renderer_ = nullptr;
};

enum class BlendMode {
    Alpha,          // src alpha, one minus src alpha (pictures with straight alpha)
    Premultiplied,  // one, one minus src alpha
    Additive,       // src alpha, one
    None,
};

struct Vertex {
    float x = 0, y = 0;  // window points
    float u = 0, v = 0;  // texture coordinates 0..1, v = 0 at the top row
    Color4B color;       // tint and opacity
};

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

// Where assets come from and where the game may write (nowhere until the host
// sets a directory: on a device the working directory is not the app's).
// Assets come from the source of engine/base/Assets.h: a directory
// ("Resources/" by default, set by the host) or the app package (a device).
class FileUtils {
public:
    // Makes the directory the asset source.
    static void setAssetsDir(const std::string& dir);
    static void setWritableDir(const std::string& dir);
    // The last directory set (also while a package is the source).
    static const std::string& assetsDir();
    static const std::string& writableDir();
    // Full path of an asset that is a plain file, or "" when it does not exist
    // or lives in the package (read it with readAsset).
    static std::string assetPath(const std::string& name);
    static bool assetExists(const std::string& name);
    // THE way to read an asset: its bytes by name, from whatever source is in
    // use. False (out emptied) when it is missing, damaged or beyond the
    // source's bound; the caller logs its "missing file" line.
    static bool readAsset(const std::string& name, std::vector<uint8_t>& out);
    static bool exists(const std::string& path);
};

// Textures by file name. A missing or undecodable picture logs one line
// "missing file: <name>" (tag "engine") and yields a 1 x 1 transparent
// placeholder texture cached under that name, so set-up goes on.
class TextureCache {
public:
    static TextureCache& shared();
    Texture* addImage(const std::string& fileName);
    Texture* find(const std::string& fileName) const;
    void removeAll();
    void removeUnused();  // textures only the cache holds
    void remove(const std::string& fileName);
    size_t count() const { return textures_.size(); }
    // Called with the file name each time addImage decodes a picture (not on
    // cache hits). For tests and tools; none by default.
    static void setDecodeObserver(std::function<void(const std::string& fileName)> observer);
    size_t byteSize() const;
    void dumpInfo() const;  // contents and memory use to the debug log

private:
    std::map<std::string, Texture*> textures_;
};

}  // namespace engine
