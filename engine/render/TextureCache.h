// Textures by picture file name, decoded once.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>

namespace engine {


class Texture;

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
