/*
 * Keeps one texture per file name and owns one reference to each. addImage answers from the map or
 * loads through the current renderer, and stores failures as placeholders, so it does not return
 * null. Callers borrow the pointer and must retain it to keep it past a removal. Nothing here
 * locks.
 */
#include "engine/base/Log.h"
#include "engine/render/RendererInterface.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/render/image/Image.h"

namespace engine {

TextureCache& TextureCache::shared() {
    // Never deleted, so no static destructor releases textures at exit, when their renderer may
    // already be gone.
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
    // Told before the load, so the observer hears of missing pictures too, but not again while the
    // name stays cached.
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
        // If even the blank is refused, a texture made by hand, with no renderer or handle, takes
        // its place.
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
    // The map is emptied before any release, so code run by a texture's destruction finds the
    // cache already empty and cannot disturb this loop.
    auto textures = std::move(textures_);
    textures_.clear();
    for (auto& [name, tex] : textures) tex->release();
}

void TextureCache::removeUnused() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A count of 1 is the cache's own reference. erase supplies the next iterator, since the
        // erased one must not be advanced.
        if (it->second->retainCount() == 1) {
            Texture* tex = it->second;
            it = textures_.erase(it);
            tex->release();
        } else {
            ++it;
        }
    }
}

// Holders of the texture keep it, but the next addImage of this name loads a second one.
void TextureCache::remove(const std::string& fileName) {
    auto it = textures_.find(fileName);
    if (it == textures_.end()) return;
    Texture* tex = it->second;
    textures_.erase(it);
    tex->release();
}

size_t TextureCache::byteSize() const {
    size_t total = 0;
    // Worked out from the dimensions at four bytes a pixel: 256 x 256 adds 262144.
    for (auto& [name, tex] : textures_) total += tex->byteSize();
    return total;
}

void TextureCache::dumpInfo() const {
    // KB is rounded down, so a 1 x 1 placeholder of 4 bytes prints as 0 KB.
    for (auto& [name, tex] : textures_)
        ENGINE_LOG("\"%s\" rc=%u %d x %d = %zu KB%s", name.c_str(), tex->retainCount(), tex->width(), tex->height(),
                   tex->byteSize() / 1024, tex->isPlaceholder ? " (placeholder)" : "");
    ENGINE_LOG("TextureCache: %zu textures, %zu KB", textures_.size(), byteSize() / 1024);
}

}  // namespace engine
