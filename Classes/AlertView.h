// A pop-up with a title, a message and two buttons. Each button calls its
// callback on the listener (with the listener as the argument) and then
// removes the pop-up. The panel pops in with a short overshoot over a tinted
// backdrop that fades in.
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Selectors.h"
#include "engine/scene/Layer.h"

namespace engine {
class Menu;
class Sprite;
}  // namespace engine

class AlertView : public engine::Layer {
public:
    static constexpr const char* kFont = "angrybirdsregular";
    static constexpr int kBackdropZ = 1000;
    static constexpr int kPanelZ = 1001;

    // Autoreleased; the caller adds it to a scene. nullptr when set-up fails.
    static AlertView* create(const char* title, const char* message, const char* button1Text,
                             const char* button2Text, engine::Ref* listener, engine::SelectorMenu button1,
                             engine::SelectorMenu button2);

    void button1Callback(engine::Ref* sender);
    void button2Callback(engine::Ref* sender);
    void cleanUpCallback();  // removes the pop-up from its parent, with clean-up
    void blank();            // does nothing
    const char* className() const override { return "AlertView"; }

    // The pictures and labels, for whoever wants to restyle them.
    engine::Sprite* backdrop() const { return backdrop_; }
    engine::Sprite* panel() const { return panel_; }
    engine::Menu* buttons() const { return buttons_; }

protected:
    AlertView() = default;
    bool initAlert(const char* title, const char* message, const char* button1Text, const char* button2Text,
                   engine::Ref* listener, engine::SelectorMenu button1, engine::SelectorMenu button2);

private:
    void answer(engine::SelectorMenu callback);

    engine::Ref* listener_ = nullptr;  // not retained
    engine::SelectorMenu callback1_ = nullptr;
    engine::SelectorMenu callback2_ = nullptr;
    // Children, owned by the scene graph.
    engine::Sprite* backdrop_ = nullptr;
    engine::Sprite* panel_ = nullptr;
    engine::Menu* buttons_ = nullptr;
};
