#include "LumoButtonImage.h"

#include "LumoKitUtil.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/Selectors.h"
#include "engine/scene/Sprite.h"

using namespace engine;
using lumo_detail::lowByte;

namespace {

// The item arrives with the reference from new. On failure that reference is released and the
// caller gets nullptr; on success it is left to the autorelease pool, so a caller that keeps the
// item must retain it.
LumoButtonImage* finish(LumoButtonImage* item, bool ok) {
    if (!ok) {
        item->release();
        return nullptr;
    }
    item->autorelease();
    return item;
}

}  // namespace

LumoButtonImage* LumoButtonImage::imageAdd(const char* normal, const char* selected) {
    // Four arguments select the target-and-selector overload, so these nulls are the target and
    // the selector, not a disabled picture.
    return imageAdd(normal, selected, nullptr, nullptr);
}

LumoButtonImage* LumoButtonImage::imageAdd(const char* normal, const char* selected, Ref* target,
                                           SelectorMenu selector) {
    auto* item = new LumoButtonImage();
    bool ok = item->initWithFiles(lumo_detail::text(normal, "LumoButtonImage::imageAdd"),
                                  lumo_detail::text(selected, "LumoButtonImage::imageAdd"), std::string(), target,
                                  selector);
    return finish(item, ok);
}

LumoButtonImage* LumoButtonImage::imageAdd(const char* normal, const char* selected, const char* disabled) {
    return imageAdd(normal, selected, disabled, nullptr, nullptr);
}

LumoButtonImage* LumoButtonImage::imageAdd(const char* normal, const char* selected, const char* disabled,
                                           Ref* target, SelectorMenu selector) {
    auto* item = new LumoButtonImage();
    bool ok = item->initWithFiles(lumo_detail::text(normal, "LumoButtonImage::imageAdd"),
                                  lumo_detail::text(selected, "LumoButtonImage::imageAdd"),
                                  lumo_detail::text(disabled, "LumoButtonImage::imageAdd"), target, selector);
    return finish(item, ok);
}

void LumoButtonImage::applyColor(float r, float g, float b) { setColor(Color3B{lowByte(r), lowByte(g), lowByte(b)}); }
void LumoButtonImage::applyEnabled(bool enabled) { setEnabled(enabled); }
void LumoButtonImage::changeNormalImage(const char* file) {
    setNormalImage(Sprite::create(lumo_detail::text(file, "LumoButtonImage::changeNormalImage")));
}
void LumoButtonImage::changeSelectedImage(const char* file) {
    setSelectedImage(Sprite::create(lumo_detail::text(file, "LumoButtonImage::changeSelectedImage")));
}

bool LumoButtonImage::fetchEnable() const { return isEnabled(); }
