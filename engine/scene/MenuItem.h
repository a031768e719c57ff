// Menu items: a node that calls back when activated, and the one shown by
// pictures.
#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/Selectors.h"
#include "engine/scene/Node.h"

namespace engine {


class Sprite;

class MenuItem : public Node {
public:
    static MenuItem* create(Ref* target, SelectorMenu selector);
    MenuItem();
    const char* className() const override { return "MenuItem"; }
    void setTarget(Ref* target, SelectorMenu selector) { target_ = target; selector_ = selector; }
    virtual void activate();  // calls the callback with this item, when enabled
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    bool isSelected() const { return selected_; }
    virtual void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    Rect rect() const;  // bounding box in the menu's space

protected:
    Ref* target_ = nullptr;  // not retained
    SelectorMenu selector_ = nullptr;
    bool selected_ = false;
    bool enabled_ = true;
};

// Shows the normal picture, the selected one while held, the disabled one
// (when given) while disabled.
class MenuItemImage : public MenuItem {
public:
    static MenuItemImage* create(const std::string& normal, const std::string& selected);
    static MenuItemImage* create(const std::string& normal, const std::string& selected, Ref* target, SelectorMenu selector);
    static MenuItemImage* create(const std::string& normal, const std::string& selected, const std::string& disabled);
    static MenuItemImage* create(const std::string& normal, const std::string& selected, const std::string& disabled,
                                 Ref* target, SelectorMenu selector);
    bool initWithFiles(const std::string& normal, const std::string& selected, const std::string& disabled,
                       Ref* target, SelectorMenu selector);
    const char* className() const override { return "MenuItemImage"; }
    void setNormalImage(Sprite* sprite);
    void setSelectedImage(Sprite* sprite);
    void setDisabledImage(Sprite* sprite);
    Sprite* getNormalImage() const { return normal_; }
    Sprite* getSelectedImage() const { return selectedImage_; }
    Sprite* getDisabledImage() const { return disabled_; }
    void selected() override;
    void unselected() override;
    void setEnabled(bool on) override;

private:
    void updateImagesVisibility();
    Sprite* normal_ = nullptr;
    Sprite* selectedImage_ = nullptr;
    Sprite* disabled_ = nullptr;
};

}  // namespace engine
