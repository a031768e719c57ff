// A renderer that draws nothing. Unit tests and pure-logic headless runs use
// it: textures get their real sizes (PNG sizes are read from the file header,
// without decoding), text is measured approximately, every draw call is counted
// and may be recorded, and surfaces read back blank.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/render/DrawTypes.h"
#include "engine/render/RendererInterface.h"
#include "engine/render/image/Image.h"

namespace engine {

class Texture;

class NullRenderer : public Renderer {
public:
    explicit NullRenderer(Size surfacePixels = Size(480, 320));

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

    Size surfacePixels() const override { return surface_; }
    void setSurfacePixels(Size s) { surface_ = s; }
    Image readSurface() override;
    Image readTexture(Texture* texture) override;
    // Writes a valid, uncompressed PNG.
    bool savePng(const Image& image, const std::string& path) override;

    // What was asked of the renderer, for tests.
    struct Stats {
        int frames = 0;
        int triangleCalls = 0;
        int solidQuads = 0;
        int pushes = 0;
        int pops = 0;
        int texturesCreated = 0;
    };
    struct DrawRecord {
        Texture* texture = nullptr;  // not retained; compare only
        std::vector<Vertex> vertices;
        std::vector<int> indices;
        BlendMode blend = BlendMode::Alpha;
        int targetDepth = 0;  // 0 = the surface
    };
    struct QuadRecord {
        Point corners[4];
        Color4B color;
        int targetDepth = 0;
    };
    const Stats& stats() const { return stats_; }
    void setRecording(bool on) { recording_ = on; }
    const std::vector<DrawRecord>& draws() const { return draws_; }
    const std::vector<QuadRecord>& quads() const { return quads_; }
    void clearRecords();
    int targetDepth() const { return int(targets_.size()); }

    // Approximate metrics used by measureText.
    static constexpr float kAdvancePerEm = 0.6f;
    static constexpr float kLineHeightPerEm = 1.25f;

private:
    Size surface_;
    Stats stats_;
    bool recording_ = false;
    std::vector<DrawRecord> draws_;
    std::vector<QuadRecord> quads_;
    std::vector<Texture*> targets_;
};

}  // namespace engine
