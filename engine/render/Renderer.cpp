#include "engine/render/RendererInterface.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "engine/base/Assets.h"
#include "engine/base/FileUtils.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/Texture.h"
#include "engine/render/image/Image.h"

namespace engine {

// ------------------------------------------------------------------ renderer

namespace {
Renderer* gRenderer = nullptr;
}  // namespace

// Until a host installs a backend, drawing goes nowhere instead of crashing.
Renderer& fallbackRenderer() {
    static NullRenderer* r = new NullRenderer();  // never destroyed (engine/README.md, "Lifetimes")
    return *r;
}

Renderer& renderer() { return gRenderer ? *gRenderer : fallbackRenderer(); }
Renderer* rendererOrNull() { return gRenderer; }
// Passing nullptr brings the fallback back. Cached textures are left as they are.
void setRenderer(Renderer* r) { gRenderer = r; }

Texture::~Texture() {
    if (renderer_) renderer_->textureGone(this);
}

Texture* Renderer::newTexture(int width, int height) {
    auto* t = new Texture(width, height);
    t->renderer_ = this;
    made_.insert(t);
    return t;
}

void Renderer::textureGone(Texture* texture) {
    made_.erase(texture);
    if (texture->handle) destroyTextureHandle(texture);
}

void Renderer::releaseTextures() {
    const std::unordered_set<Texture*> live = std::move(made_);
    made_.clear();
    for (Texture* t : live) {
        if (t->handle) destroyTextureHandle(t);
        t->handle = nullptr;
        t->renderer_ = nullptr;
    }
}

Renderer::~Renderer() {
    // A backend that did not release its textures first leaves their
    // handles' memory behind, but never a texture pointing at a dead renderer.
    for (Texture* t : made_) {
        t->handle = nullptr;
        t->renderer_ = nullptr;
    }
}

// ------------------------------------------------------------------ pictures

bool readPngSize(const std::string& path, int& width, int& height) {
    // 33 bytes are the 8-byte PNG signature plus the whole IHDR chunk: length 4, type 4, data 13,
    // checksum 4. A shorter file is judged by the count actually read.
    uint8_t header[33];
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    const size_t got = std::fread(header, 1, sizeof header, f);
    std::fclose(f);
    return image::readPngSize(header, got, width, height);
}

Texture* Renderer::createTextureFromFile(const std::string& name) {
    std::vector<uint8_t> bytes;
    int w = 0, h = 0;
    if (!FileUtils::readAsset(name, bytes) || !image::readPngSize(bytes.data(), bytes.size(), w, h)) return nullptr;
    return createTextureFromPng(name, std::move(bytes), w, h);
}

}  // namespace engine
