/*
 * Does a renderer's bookkeeping without producing pixels. Creation calls check or work out a size
 * and hand out a Texture whose handle stays null, while frame, target and draw calls raise
 * counters in stats_. pushTarget and popTarget keep a stack whose depth is stamped on recorded
 * draws. The counters run whether or not recording is on, and clearRecords leaves them and the
 * stack alone.
 */
#include "engine/render/NullRenderer.h"

#include "engine/base/Files.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/render/DrawTypes.h"
#include "engine/render/Texture.h"
#include "engine/render/image/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace engine {

namespace {

// Code points of a UTF-8 string (continuation bytes are not counted).
size_t codePoints(const std::string& s, size_t begin, size_t end) {
    // Malformed UTF-8 is not rejected. For example, the bytes C3 A9 count once, because A9 & C0 is
    // 80.
    size_t n = 0;
    for (size_t i = begin; i < end; ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

NullRenderer::NullRenderer(Size surfacePixels) : surface_(surfacePixels) {}

// The bytes are dropped unread, so a picture with a valid size but a damaged body still gets a
// texture here.
Texture* NullRenderer::createTextureFromPng(const std::string& name, std::vector<uint8_t>, int width, int height) {
    if (!image::sizeAllowed(width, height)) return nullptr;
    ++stats_.texturesCreated;
    auto* t = newTexture(width, height);
    t->sourceFile = name;
    return t;
}

Texture* NullRenderer::createTextureFromImage(const Image& image) {
    if (!image::sizeAllowed(image.width, image.height)) return nullptr;
    ++stats_.texturesCreated;
    return newTexture(image.width, image.height);
}

Texture* NullRenderer::createTextureFromText(const std::string& text, const TextStyle& style) {
    Size s = measureText(text, style);
    ++stats_.texturesCreated;
    // Points are taken as pixels, rounded up. Empty text measures 0 wide, so the floor of 1 keeps
    // the texture from having no area.
    auto* t = newTexture(std::max(1, int(std::ceil(s.width))), std::max(1, int(std::ceil(s.height))));
    t->sourceText = text;
    t->sourceStyle = style;
    return t;
}

Size NullRenderer::measureText(const std::string& text, const TextStyle& style) {
    float size = style.size > 0 ? style.size : 12;
    float advance = size * kAdvancePerEm, lineHeight = std::ceil(size * kLineHeightPerEm);
    // Lines split at '\n'; with a width given, long lines wrap by whole
    // characters (good enough for layout tests, which only need monotony).
    size_t perLine = 0;
    // At least one character a line: a perLine of 0 means no wrapping below, so a very narrow box
    // would otherwise stop wrapping.
    if (style.dimensions.width > 0) perLine = std::max<size_t>(1, size_t(style.dimensions.width / advance));
    size_t lines = 0, widest = 0, begin = 0;
    while (true) {
        size_t end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        size_t n = codePoints(text, begin, end);
        if (perLine > 0 && n > perLine) {
            lines += (n + perLine - 1) / perLine;
            widest = std::max(widest, perLine);
        } else {
            lines += 1;
            widest = std::max(widest, n);
        }
        // Tested after the line is counted, so empty text is one line high and a trailing newline
        // adds a blank line.
        if (end == text.size()) break;
        begin = end + 1;
    }
    return Size(std::ceil(float(widest) * advance), float(lines) * lineHeight);
}

// Nothing to free: the base class calls this only for textures with a handle, and none is set
// here.
void NullRenderer::destroyTextureHandle(Texture* texture) { texture->handle = nullptr; }

Texture* NullRenderer::createRenderTarget(int widthPixels, int heightPixels) {
    if (widthPixels <= 0 || heightPixels <= 0 || widthPixels > kMaxTextureSide || heightPixels > kMaxTextureSide)
        return nullptr;
    ++stats_.texturesCreated;
    return newTexture(widthPixels, heightPixels);
}

// The target stack is not reset, so a push left open still counts in the next frame's targetDepth.
void NullRenderer::beginFrame() { ++stats_.frames; }
void NullRenderer::endFrame() {}

void NullRenderer::pushTarget(Texture* target, bool, Color4B) {
    ++stats_.pushes;
    targets_.push_back(target);
}

void NullRenderer::popTarget() {
    // Counted before the check, so a stray pop shows up as more pops than pushes.
    ++stats_.pops;
    if (targets_.empty()) {
        ENGINE_MISUSE("popTarget without pushTarget");
        return;
    }
    targets_.pop_back();
}

void NullRenderer::drawTriangles(Texture* texture, const Vertex* vertices, int vertexCount, const int* indices,
                                 int indexCount, BlendMode blend) {
    ++stats_.triangleCalls;
    if (!recording_) return;
    DrawRecord rec;
    rec.texture = texture;
    // The arrays are copied, so the caller may reuse its buffers. A negative count records an
    // empty list instead of forming a reversed range.
    rec.vertices.assign(vertices, vertices + std::max(0, vertexCount));
    rec.indices.assign(indices, indices + std::max(0, indexCount));
    rec.blend = blend;
    rec.targetDepth = targetDepth();
    draws_.push_back(std::move(rec));
}

void NullRenderer::drawSolidQuad(const Point corners[4], Color4B color) {
    ++stats_.solidQuads;
    if (!recording_) return;
    QuadRecord rec;
    std::copy(corners, corners + 4, rec.corners);
    rec.color = color;
    rec.targetDepth = targetDepth();
    quads_.push_back(rec);
}

void NullRenderer::setClip(const Rect&) {}

void NullRenderer::clearRecords() {
    draws_.clear();
    quads_.clear();
}

Image NullRenderer::readSurface() {
    Image img;
    img.width = int(surface_.width);
    img.height = int(surface_.height);
    // Four zero bytes a pixel: transparent black. Widening before the multiplication keeps the
    // product out of int.
    img.rgba.assign(size_t(img.width) * size_t(img.height) * 4, 0);
    return img;
}

Image NullRenderer::readTexture(Texture* texture) {
    Image img;
    if (!texture) return img;
    img.width = texture->width();
    img.height = texture->height();
    img.rgba.assign(size_t(img.width) * size_t(img.height) * 4, 0);
    return img;
}

bool NullRenderer::savePng(const Image& image, const std::string& path) {
    // The buffer must match the size exactly, so the writer is not handed a picture with too few
    // or too many bytes.
    if (image.width <= 0 || image.height <= 0 || image.rgba.size() != size_t(image.width) * size_t(image.height) * 4) {
        ENGINE_MISUSE("savePng: bad image %dx%d for %s", image.width, image.height, path.c_str());
        return false;
    }
    return image::writePng(image, path);
}

}  // namespace engine
