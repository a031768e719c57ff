#include "engine/render/Renderer.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "engine/base/Assets.h"
#include "engine/render/NullRenderer.h"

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

// ------------------------------------------------------------------ files

bool readPngSize(const std::string& path, int& width, int& height) {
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

namespace {
// Never destroyed, as every engine-wide value (engine/README.md, "Lifetimes").
std::string& assetsDirRef() {
    static auto* dir = new std::string("Resources/");
    return *dir;
}
std::string& writableDirRef() {
    static auto* dir = new std::string();  // none until the host gives one
    return *dir;
}
std::string withSlash(const std::string& dir) {
    if (dir.empty() || dir.back() == '/') return dir;
    return dir + "/";
}
}  // namespace

void FileUtils::setAssetsDir(const std::string& dir) {
    assetsDirRef() = withSlash(dir);
    assets::setSource(std::make_unique<DirectoryAssetSource>(assetsDirRef()));
}
void FileUtils::setWritableDir(const std::string& dir) { writableDirRef() = withSlash(dir); }
const std::string& FileUtils::assetsDir() { return assetsDirRef(); }
const std::string& FileUtils::writableDir() { return writableDirRef(); }

bool FileUtils::exists(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string FileUtils::assetPath(const std::string& name) { return assets::source()->filePath(name); }

bool FileUtils::assetExists(const std::string& name) { return assets::source()->exists(name); }

bool FileUtils::readAsset(const std::string& name, std::vector<uint8_t>& out) {
    return assets::source()->read(name, out) == AssetSource::Status::Ok;
}

// ------------------------------------------------------------------ texture cache

TextureCache& TextureCache::shared() {
    static TextureCache* cache = new TextureCache();
    return *cache;
}

namespace {
std::function<void(const std::string&)>& decodeObserver() {
    static std::function<void(const std::string&)> observer;
    return observer;
}
}  // namespace

void TextureCache::setDecodeObserver(std::function<void(const std::string& fileName)> observer) {
    decodeObserver() = std::move(observer);
}

Texture* TextureCache::addImage(const std::string& fileName) {
    auto it = textures_.find(fileName);
    if (it != textures_.end()) return it->second;
    if (decodeObserver()) decodeObserver()(fileName);
    // Pictures beyond the bounds are refused here, from the header, before
    // any decoder allocates.
    Texture* tex = renderer().createTextureFromFile(fileName);
    if (!tex) {
        // Cached under the name, so the line appears once per missing file.
        Log::write(kBadInputSeverity, kEngineTag, "missing file: %s", fileName.c_str());
        Image blank;
        blank.width = blank.height = 1;
        blank.rgba.assign(4, 0);
        tex = renderer().createTextureFromImage(blank);
        if (!tex) tex = new Texture(1, 1);
        tex->isPlaceholder = true;
    }
    tex->key = fileName;
    textures_[fileName] = tex;  // the cache keeps the creation reference
    return tex;
}

Texture* TextureCache::find(const std::string& fileName) const {
    auto it = textures_.find(fileName);
    return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::removeAll() {
    auto textures = std::move(textures_);
    textures_.clear();
    for (auto& [name, tex] : textures) tex->release();
}

void TextureCache::removeUnused() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second->retainCount() == 1) {
            Texture* tex = it->second;
            it = textures_.erase(it);
            tex->release();
        } else {
            ++it;
        }
    }
}

void TextureCache::remove(const std::string& fileName) {
    auto it = textures_.find(fileName);
    if (it == textures_.end()) return;
    Texture* tex = it->second;
    textures_.erase(it);
    tex->release();
}

size_t TextureCache::byteSize() const {
    size_t total = 0;
    for (auto& [name, tex] : textures_) total += tex->byteSize();
    return total;
}

void TextureCache::dumpInfo() const {
    for (auto& [name, tex] : textures_)
        ENGINE_LOG("\"%s\" rc=%u %d x %d = %zu KB%s", name.c_str(), tex->retainCount(), tex->width(), tex->height(),
                   tex->byteSize() / 1024, tex->isPlaceholder ? " (placeholder)" : "");
    ENGINE_LOG("TextureCache: %zu textures, %zu KB", textures_.size(), byteSize() / 1024);
}

}  // namespace engine
