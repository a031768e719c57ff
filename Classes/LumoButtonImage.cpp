#include "LumoButtonImage.h"

#include "LumoKitUtil.h"

using namespace engine;
using lumo_detail::lowByte;

namespace {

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

void LumoButtonImage::applyPosition(float x, float y) { setPosition(x, y); }
void LumoButtonImage::applyPosition(Node* node) {
    if (node) setPosition(node->getPosition());
}
void LumoButtonImage::applyPositionX(float x) { setPositionX(x); }
void LumoButtonImage::applyPositionY(float y) { setPositionY(y); }
void LumoButtonImage::applyScale(float s) { setScale(s); }
void LumoButtonImage::applyScaleX(float s) { setScaleX(s); }
void LumoButtonImage::applyScaleY(float s) { setScaleY(s); }
void LumoButtonImage::applyHidden(bool hidden) { setVisible(!hidden); }
void LumoButtonImage::applyAlpha(float alpha) { setOpacity(lowByte(alpha)); }
void LumoButtonImage::applyTag(int tag) { setTag(tag); }
void LumoButtonImage::applyAnchorPoint(float x, float y) { setAnchorPoint(Point(x, y)); }
void LumoButtonImage::applyColor(float r, float g, float b) { setColor(Color3B{lowByte(r), lowByte(g), lowByte(b)}); }
void LumoButtonImage::applyIgnoreAnchorePoint(bool flag) { setIgnoreAnchorPointForPosition(flag); }
void LumoButtonImage::applyReorder(Node* child, int z) {
    if (child && child->getParent() == this) reorderChild(child, z);
}
void LumoButtonImage::applyAction(Action* action) {
    if (action) runAction(action);
}
void LumoButtonImage::applyEnabled(bool enabled) { setEnabled(enabled); }
void LumoButtonImage::addObject(Node* child) {
    if (child) addChild(child);
}
void LumoButtonImage::changeNormalImage(const char* file) {
    setNormalImage(Sprite::create(lumo_detail::text(file, "LumoButtonImage::changeNormalImage")));
}
void LumoButtonImage::changeSelectedImage(const char* file) {
    setSelectedImage(Sprite::create(lumo_detail::text(file, "LumoButtonImage::changeSelectedImage")));
}

Point LumoButtonImage::fetchPosition() const { return getPosition(); }
float LumoButtonImage::fetchPositionX() const { return getPositionX(); }
float LumoButtonImage::fetchPositionY() const { return getPositionY(); }
float LumoButtonImage::fetchScale() const { return getScale(); }
float LumoButtonImage::fetchScaleX() const { return getScaleX(); }
float LumoButtonImage::fetchScaleY() const { return getScaleY(); }
float LumoButtonImage::fetchAlpha() const { return float(getOpacity()); }
int LumoButtonImage::fetchTag() const { return getTag(); }
bool LumoButtonImage::fetchHidden() const { return !isVisible(); }
bool LumoButtonImage::fetchEnable() const { return isEnabled(); }
int LumoButtonImage::fetchRunAction() const { return int(numberOfRunningActions()); }
float LumoButtonImage::fetchWidth() const { return getContentSize().width; }
float LumoButtonImage::fetchHeight() const { return getContentSize().height; }
bool LumoButtonImage::fetchIgnoreAnchorePoint() const { return isIgnoreAnchorPointForPosition(); }
