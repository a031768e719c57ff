#include "LumoImage.h"

#include <cstdio>

#include "LumoKitUtil.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Node.h"
#include "engine/scene/SpriteFrame.h"

using namespace engine;
using lumo_detail::lowByte;

namespace {

// A LumoImage showing the whole texture, as the engine's sprite factory does.
LumoImage* newImageFromFile(LumoImage* image, const std::string& file) {
    Texture* texture = TextureCache::shared().addImage(file);
    Rect rect;
    // Without a texture the rectangle keeps its default and initWithTexture decides the outcome.
    if (texture) rect = Rect(0, 0, float(texture->width()), float(texture->height()));
    if (!image->initWithTexture(texture, rect)) {
        // Not in the autorelease pool yet, so the creation reference has to be dropped by hand.
        image->release();
        return nullptr;
    }
    image->autorelease();
    return image;
}

}  // namespace

LumoImage* LumoImage::imageAdd(Node* parent, const char* file, float x, float y) {
    LumoImage* image = imageAdd(file);
    if (!image) return nullptr;
    image->setPosition(x, y);
    if (parent) {
        parent->addChild(image);
    } else {
        // The unattached image is still returned; it outlives the autorelease pool only if the
        // caller retains or attaches it.
        Log::write(LogPriority::Warn, lumo_detail::kTag, "LumoImage::imageAdd: no parent for %s", image->getTexture() ? image->getTexture()->key.c_str() : "");
    }
    return image;
}

LumoImage* LumoImage::imageAdd(Node* parent, const char* file) { return imageAdd(parent, file, 0, 0); }

LumoImage* LumoImage::imageAdd(const char* file) {
    return newImageFromFile(new LumoImage(), lumo_detail::text(file, "LumoImage::imageAdd"));
}

LumoImage* LumoImage::imageAddWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return nullptr;
    auto* image = new LumoImage();
    if (!image->initWithTexture(frame->texture(), frame->rect())) {
        image->release();
        return nullptr;
    }
    image->autorelease();
    return image;
}

LumoImage* LumoImage::imageAddWithSpriteFrameName(const char* name) {
    std::string key = lumo_detail::text(name, "LumoImage::imageAddWithSpriteFrameName");
    SpriteFrame* frame = SpriteFrameCache::shared().find(key);
    char message[256];
    // snprintf cuts a long name so that the text and its terminator fit the 256 bytes.
    std::snprintf(message, sizeof message, "Invalid spriteFrameName: %s", key.c_str());
    ENGINE_ASSERT(frame != nullptr, message);
    return imageAddWithSpriteFrame(frame);
}

void LumoImage::applyFlipX(bool flip) { setFlipX(flip); }
void LumoImage::applyFlipY(bool flip) { setFlipY(flip); }
// Values wrap instead of clamping: 256 becomes 0, 300 becomes 44 and -1 becomes 255.
void LumoImage::applyColor(int r, int g, int b) { setColor(Color3B{lowByte(r), lowByte(g), lowByte(b)}); }
void LumoImage::imageChange(const char* file) {
    setTexture(TextureCache::shared().addImage(lumo_detail::text(file, "LumoImage::imageChange")));
}

