// Menu items, image menu items and menus.
#include "engine/base/Array.h"
#include "engine/base/GLView.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/base/Selectors.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace engine {

// ------------------------------------------------------------------ item

MenuItem* MenuItem::create(Ref* target, SelectorMenu selector) {
    // The returned item is autoreleased, so a caller that wants to keep it must retain it or add
    // it to a parent.
    auto* item = createAutoreleased<MenuItem>();
    item->setTarget(target, selector);
    return item;
}

MenuItem::MenuItem() {
    // The anchor sits in the middle, so an item's position names its centre. The aligning methods
    // of Menu count on this when they place an item at the middle of its slot.
    anchor_ = Point(0.5f, 0.5f);
    // Without this, Node::visitChildren would hand the pictures under an item an opacity of 1, and
    // fading the item would not fade them.
    cascadeOpacity_ = true;
}

void MenuItem::activate() {
    // An item built without a target and selector is legal: it still selects and unselects, and
    // activating it does nothing.
    if (!enabled_ || !target_ || !selector_) return;
    // The callback may remove this item (or its whole menu) from the tree.
    retain();
    (target_->*selector_)(this);
    release();
}

Rect MenuItem::rect() const { return boundingBox(); }

// ------------------------------------------------------------------ image item

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected) {
    return create(normal, selected, "", nullptr, nullptr);
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected, Ref* target,
                                     SelectorMenu selector) {
    return create(normal, selected, "", target, selector);
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected,
                                     const std::string& disabled) {
    return create(normal, selected, disabled, nullptr, nullptr);
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected,
                                     const std::string& disabled, Ref* target, SelectorMenu selector) {
    // The item is autoreleased only after it has initialised, so a failed one can be deleted here
    // directly with no pool still pointing at it.
    auto* item = new MenuItemImage();
    if (!item->initWithFiles(normal, selected, disabled, target, selector)) {
        delete item;
        return nullptr;
    }
    item->autorelease();
    return item;
}

bool MenuItemImage::initWithFiles(const std::string& normal, const std::string& selected,
                                  const std::string& disabled, Ref* target, SelectorMenu selector) {
    if (!init()) return false;
    if (normal.empty()) {
        ENGINE_MISUSE("MenuItemImage: no normal picture");
        return false;
    }
    setTarget(target, selector);
    setNormalImage(Sprite::create(normal));
    if (!selected.empty()) setSelectedImage(Sprite::create(selected));
    if (!disabled.empty()) setDisabledImage(Sprite::create(disabled));
    // Only the normal picture is essential. If its sprite could not be made the whole item fails,
    // while a missing selected or disabled picture just leaves that slot null.
    return normal_ != nullptr;
}

namespace {
// Pictures sit with their bottom-left corner at the item's origin.
void replaceImage(MenuItem* item, Sprite*& slot, Sprite* sprite, int zOrder) {
    // Setting the same sprite again must stop here: further down it would be added a second time
    // and then removed as the old picture.
    if (sprite == slot) return;
    if (sprite) {
        sprite->setAnchorPoint(Point(0, 0));
        sprite->setPosition(Point(0, 0));
        item->addChild(sprite, zOrder);
    }
    // The slot is a plain pointer and the child list holds the reference, so the old sprite may be
    // freed here. The slot is overwritten straight after and must not be read in between.
    if (slot) item->removeChild(slot, true);
    slot = sprite;
}
}  // namespace

void MenuItemImage::setNormalImage(Sprite* sprite) {
    replaceImage(this, normal_, sprite, 0);
    // The item's touch box follows the normal picture alone. Clearing that picture with null keeps
    // the last size.
    if (normal_) setContentSize(normal_->getContentSize());
    updateImagesVisibility();
}

void MenuItemImage::setSelectedImage(Sprite* sprite) {
    replaceImage(this, selectedImage_, sprite, 0);
    updateImagesVisibility();
}

void MenuItemImage::setDisabledImage(Sprite* sprite) {
    replaceImage(this, disabled_, sprite, 0);
    updateImagesVisibility();
}

void MenuItemImage::selected() {
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemImage::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemImage::setEnabled(bool on) {
    MenuItem::setEnabled(on);
    updateImagesVisibility();
}

void MenuItemImage::updateImagesVisibility() {
    // The normal picture is the fallback for every state. A disabled item without a disabled
    // picture shows it, and so does a held item without a selected one.
    Sprite* shown = normal_;
    if (!enabled_) {
        if (disabled_) shown = disabled_;
    } else if (selected_ && selectedImage_) {
        // The same picture for both states: keep showing the normal one.
        bool samePicture = selectedImage_->getTexture() == (normal_ ? normal_->getTexture() : nullptr);
        if (!samePicture) shown = selectedImage_;
    }
    for (Sprite* s : {normal_, selectedImage_, disabled_})
        if (s) s->setVisible(s == shown);
}

// ------------------------------------------------------------------ menu

Menu* Menu::create() { return createWithArray(nullptr); }

Menu* Menu::createWithItem(MenuItem* item) {
    Array* items = Array::create();
    items->add(item);
    return createWithArray(items);
}

Menu* Menu::createWithArray(Array* items) {
    auto* menu = new Menu();
    if (!menu->initWithArray(items)) {
        delete menu;
        return nullptr;
    }
    menu->autorelease();
    return menu;
}

bool Menu::initWithArray(Array* items) {
    if (!Layer::init()) return false;
    Size win = GLView::shared().designResolutionSize();
    setPosition(Point(win.width / 2, win.height / 2));
    cascadeOpacity_ = true;
    if (items) {
        // Entries that are not menu items are skipped without a message, and a null array gives an
        // empty menu.
        for (Ref* object : items->items())
            if (auto* item = dynamic_cast<MenuItem*>(object)) addChild(item);
    }
    state_ = State::Waiting;
    selectedItem_ = nullptr;
    enabled_ = true;
    setTouchEnabled(true);
    return true;
}

// Any node may sit in a menu; only menu items take touches.
void Menu::addChild(Node* child, int zOrder, int tag) { Layer::addChild(child, zOrder, tag); }

void Menu::registerWithTouchDispatcher() {
    // Layer inherits both a single-touch and a multi-touch handler; the cast picks the
    // single-touch side, so the menu follows one finger at a time.
    TouchDispatcher::shared().addSingleHandler(static_cast<SingleTouchHandler*>(this), TouchDispatcher::kMenuPriority,
                                               true);
}

MenuItem* Menu::selectedStillHeld() const {
    if (!selectedItem_) return nullptr;
    // An item moved to another parent counts as gone too, since only this menu's own children are
    // compared.
    for (Node* child : getChildren())
        if (child == selectedItem_) return selectedItem_;
    return nullptr;
}

bool Menu::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

MenuItem* Menu::itemForTouch(Touch* touch) const {
    if (!touch) return nullptr;
    Point location = touch->location();
    // Children come in rising z-order and the first hit is returned, so where two items overlap,
    // the one drawn first takes the touch.
    for (Node* child : getChildren()) {
        auto* item = dynamic_cast<MenuItem*>(child);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        // Hit test in the item's parent space against the item's box there.
        Point local = item->getParent()->convertToNodeSpace(location);
        if (item->rect().containsPoint(local)) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch) {
    // A second finger is refused while the first is tracked, which keeps selectedItem_ tied to one
    // touch. A refused touch leaves state_ at Waiting.
    if (state_ != State::Waiting || !enabled_ || !isVisibleInTree()) return false;
    selectedItem_ = itemForTouch(touch);
    if (!selectedItem_) return false;
    state_ = State::Tracking;
    selectedItem_->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch) {
    ENGINE_ASSERT(state_ == State::Tracking, "[Menu onTouchMoved] -- invalid state");
    // This comes before any use of the old item, because the item may have been freed since the
    // last event. If it is gone, the pointer becomes null and is never called.
    selectedItem_ = selectedStillHeld();
    MenuItem* item = itemForTouch(touch);
    // Sliding from item A into a gap unselects A and leaves nothing selected while tracking goes
    // on; sliding on to B then selects B. An item disabled under the finger is no longer found by
    // itemForTouch, so it is unselected as well.
    if (item == selectedItem_) return;
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = item;
    if (selectedItem_) selectedItem_->selected();
}

void Menu::onTouchEnded(Touch*) {
    ENGINE_ASSERT(state_ == State::Tracking, "[Menu onTouchEnded] -- invalid state");
    // The item's callback may tear this menu down; stay alive until we return.
    retain();
    MenuItem* item = selectedStillHeld();
    // The state is reset before the callback runs. If the callback removes the menu, onExit finds
    // it Waiting and has nothing left to undo.
    selectedItem_ = nullptr;
    state_ = State::Waiting;
    if (item) {
        // The item is used again after its callback returns, so it needs a reference of its own
        // here; the one taken inside activate has ended by then.
        item->retain();
        item->unselected();
        item->activate();
        item->release();
    }
    release();
}

void Menu::onTouchCancelled(Touch*) {
    ENGINE_ASSERT(state_ == State::Tracking, "[Menu onTouchCancelled] -- invalid state");
    // A cancelled touch only takes the highlight away; the callback is not run.
    if (MenuItem* item = selectedStillHeld()) item->unselected();
    selectedItem_ = nullptr;
    state_ = State::Waiting;
}

void Menu::onExit() {
    // A menu that leaves the stage in mid-touch must go back to Waiting, or onTouchBegan would
    // refuse every touch once it is shown again.
    if (state_ == State::Tracking) {
        if (MenuItem* item = selectedStillHeld()) item->unselected();
        selectedItem_ = nullptr;
        state_ = State::Waiting;
    }
    Layer::onExit();
}

// ------------------------------------------------------------------ alignment

void Menu::alignItemsHorizontally() { alignItemsHorizontallyWithPadding(5); }
void Menu::alignItemsVertically() { alignItemsVerticallyWithPadding(5); }

// Lays the children out in one row centred on x = 0, counting hidden ones and ones that are not
// items. Widths 100 and 50 with padding 5 make a total of 155, so x starts at -77.5 and the
// centres land at -27.5 and 52.5.
void Menu::alignItemsHorizontallyWithPadding(float padding) {
    const auto& children = getChildren();
    if (children.empty()) return;
    // The loop adds one gap per child, one more than there are gaps between them; starting at
    // minus one gap evens that out.
    float total = -padding;
    for (Node* child : children) total += child->getContentSize().width * child->getScaleX() + padding;
    float x = -total / 2;
    for (Node* child : children) {
        float w = child->getContentSize().width * child->getScaleX();
        child->setPosition(Point(x + w / 2, 0));
        x += w + padding;
    }
}

// The same layout as a column, going down from the top, so the first child is the highest. Heights
// 40 and 20 with padding 5 total 65: y starts at 32.5 and the centres land at 12.5 and -22.5.
void Menu::alignItemsVerticallyWithPadding(float padding) {
    const auto& children = getChildren();
    if (children.empty()) return;
    float total = -padding;
    for (Node* child : children) total += child->getContentSize().height * child->getScaleY() + padding;
    float y = total / 2;
    for (Node* child : children) {
        float h = child->getContentSize().height * child->getScaleY();
        child->setPosition(Point(0, y - h / 2));
        y -= h + padding;
    }
}

}  // namespace engine
