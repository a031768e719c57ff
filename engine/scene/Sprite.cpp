// Sprite frames, the sprite-frame cache and sprites.
#include <algorithm>
#include <cmath>

#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/render/DrawTypes.h"
#include "engine/render/RendererInterface.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"

namespace engine {

// ------------------------------------------------------------------ frames

SpriteFrame* SpriteFrame::create(Texture* texture, const Rect& rectPixels) {
    // Provides texture regions as frames, a cache that finds them by name, and sprites that draw
    // one region as a quad. The sprite factories go through initWithTexture(), which sets texture,
    // rectangle and size, and then finishCreate(), which hands out an autoreleased sprite or null.
    // Frames and sprites retain their texture and the cache retains its frames, so a sprite keeps
    // its picture after the cache is emptied.
    auto* frame = new SpriteFrame(texture, rectPixels);
    frame->autorelease();
    return frame;
}

SpriteFrame::SpriteFrame(Texture* texture, const Rect& rect) : texture_(texture), rect_(rect) {
    if (texture_) texture_->retain();
}

SpriteFrame::~SpriteFrame() {
    if (texture_) texture_->release();
}

SpriteFrameCache& SpriteFrameCache::shared() {
    // Allocated once and never deleted, so the cache stays usable while other static objects are
    // destroyed at exit.
    static SpriteFrameCache* cache = new SpriteFrameCache();
    return *cache;
}

void SpriteFrameCache::addFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    // Retaining first matters when the same frame is added again under its name: the release below
    // then can't drop its last reference.
    frame->retain();
    auto it = frames_.find(name);
    if (it != frames_.end()) {
        it->second->release();
        it->second = frame;
    } else {
        frames_[name] = frame;
    }
}

SpriteFrame* SpriteFrameCache::find(const std::string& name) const {
    auto it = frames_.find(name);
    // The pointer is borrowed from the cache; a caller that keeps it past a replacement or
    // removeAll() must retain it.
    return it == frames_.end() ? nullptr : it->second;
}

void SpriteFrameCache::removeAll() {
    // The map is moved aside first, so the cache is already empty while the frames are being
    // released.
    auto frames = std::move(frames_);
    frames_.clear();
    for (auto& [name, frame] : frames) frame->release();
}

// ------------------------------------------------------------------ sprite

namespace {
Sprite* finishCreate(Sprite* sprite, bool ok) {
    if (!ok) {
        // The sprite isn't in the autorelease pool yet, so it is deleted directly.
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}
}  // namespace

Sprite* Sprite::create(const std::string& fileName) {
    Texture* tex = TextureCache::shared().addImage(fileName);
    auto* sprite = new Sprite();
    return finishCreate(sprite, sprite->initWithTexture(tex, Rect(0, 0, float(tex->width()), float(tex->height()))));
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    auto* sprite = new Sprite();
    // A null texture still yields a sprite, with an empty rectangle; draw() skips it until a
    // texture is set.
    Rect rect = texture ? Rect(0, 0, float(texture->width()), float(texture->height())) : Rect();
    return finishCreate(sprite, sprite->initWithTexture(texture, rect));
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return nullptr;
    auto* sprite = new Sprite();
    return finishCreate(sprite, sprite->initWithTexture(frame->texture(), frame->rect()));
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::shared().find(name);
    if (!frame) {
        ENGINE_MISUSE("sprite frame not found: %s", name.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(frame);
}

Sprite::Sprite() { anchor_ = Point(0.5f, 0.5f); }

Sprite::~Sprite() {
    if (texture_) texture_->release();
}

bool Sprite::initWithTexture(Texture* texture, const Rect& rectPixels) {
    if (!init()) return false;
    setTexture(texture);
    setTextureRect(rectPixels);
    return true;
}

void Sprite::setTexture(Texture* texture) {
    if (texture == texture_) return;
    // Same order as in the frame cache: retain the new one, then release the old. The rectangle is
    // left alone, so a texture with another layout needs setTextureRect() too.
    if (texture) texture->retain();
    if (texture_) texture_->release();
    texture_ = texture;
}

void Sprite::setTextureRect(const Rect& rectPixels) {
    textureRect_ = rectPixels;
    // One texture pixel becomes one unit of content size, replacing any size set before. A caller
    // wanting another size must set it afterwards, as RenderTexture::create() does.
    setContentSize(rectPixels.size);
}

void Sprite::setDisplayFrame(SpriteFrame* frame) {
    if (!frame) return;
    setTexture(frame->texture());
    setTextureRect(frame->rect());
}

void Sprite::draw(Renderer& r, const AffineTransform& toWindow, float opacity) {
    if (!texture_ || opacity <= 0) return;
    float w = contentSize_.width, h = contentSize_.height;
    if (w <= 0 || h <= 0) return;
    float tw = float(texture_->width()), th = float(texture_->height());
    if (tw <= 0 || th <= 0) return;
    // Pixels become fractions of the texture: a rectangle from x 32 to 96 in a texture 256 wide
    // gives 0.125 to 0.375.
    float u0 = textureRect_.minX() / tw, u1 = textureRect_.maxX() / tw;
    float vTop = textureRect_.minY() / th, vBottom = textureRect_.maxY() / th;
    // Flipping swaps texture coordinates only, so the quad keeps its place and size.
    if (flipX_) std::swap(u0, u1);
    if (flipY_) std::swap(vTop, vBottom);
    // Only the upper end needs limiting, since zero and below returned early. An opacity of 0.5
    // gives 127.5, rounded to 128.
    Color4B c{color_.r, color_.g, color_.b, static_cast<uint8_t>(std::lround(std::min(1.0f, opacity) * 255.0f))};
    // bottom-left, bottom-right, top-left, top-right
    Vertex v[4];
    // The corners come from the content size, not the rectangle, so the picture stretches when the
    // two differ.
    const Point local[4] = {Point(0, 0), Point(w, 0), Point(0, h), Point(w, h)};
    const float us[4] = {u0, u1, u0, u1};
    // Node space has y up while texture rows run down, so the two lower corners take vBottom.
    const float vs[4] = {vBottom, vBottom, vTop, vTop};
    for (int i = 0; i < 4; ++i) {
        Point p = toWindow.apply(local[i]);
        v[i].x = p.x;
        v[i].y = p.y;
        v[i].u = us[i];
        v[i].v = vs[i];
        v[i].color = c;
    }
    static const int kIndices[6] = {0, 1, 2, 2, 1, 3};
    r.drawTriangles(texture_, v, 4, kIndices, 6, blend_);
}

}  // namespace engine
