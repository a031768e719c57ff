/*
 * Turns design-space coordinates into scaled pictures on the caller's layer and tells whether a
 * touch landed on one of them. A screen adds its panel before its buttons, so that the buttons are
 * drawn on top, and later passes each touch set through touchPoint and the resulting point through
 * hits. No state is kept here between calls.
 */
#include "ResultScreen.h"

#include "DesignSpace.h"
#include "LumoImage.h"
#include "engine/base/Geometry.h"
#include "engine/input/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"

namespace result_screen {

namespace {

LumoImage* addFullScreen(engine::Layer* layer, const char* file, float designX, float designY) {
    const engine::Point at = design_space::at(designX, designY);
    LumoImage* image = LumoImage::imageAdd(layer, file, at.x, at.y);
    image->applyScaleX(design_space::fullScaleX());
    image->applyScaleY(design_space::fullScaleY());
    return image;
}

}  // namespace

Panel addPanel(engine::Layer* layer, const char* titlePicture, const char* titleText) {
    Panel panel;
    panel.background = addFullScreen(layer, "PauseScreen_bg.png", 512, 384);
    panel.frame = addFullScreen(layer, "Pauseframe.png", 512, 384);
    panel.title = addFullScreen(layer, titlePicture, 512, 484);
    panel.title->applyHidden(false);
    // The picture carries the title; the label is never shown.
    panel.titleLabel = engine::Label::create(titleText, "GROBOLD.ttf", 70);
    panel.titleLabel->setPosition(design_space::at(512, 484));
    panel.titleLabel->setColor(engine::Color3B{239, 198, 8});
    panel.titleLabel->setVisible(false);
    layer->addChild(panel.titleLabel);
    return panel;
}

LumoImage* addButton(engine::Layer* layer, const char* file, float designX, float designY) {
    const engine::Point at = design_space::at(designX, designY);
    LumoImage* button = LumoImage::imageAdd(layer, file, at.x, at.y);
    button->applyScale(design_space::meanScale());
    return button;
}

// Only the first touch of the set counts. For an empty set *out is left as it was, so the result
// must be checked before the point is used.
bool touchPoint(const engine::Layer* layer, const engine::TouchSet& touches, engine::Point* out) {
    if (touches.empty()) return false;
    *out = layer->convertToNodeSpace(touches.front()->location());
    return true;
}

// p must be in the space of the button's parent, as touchPoint delivers it for buttons added
// straight to the layer. A null button is simply not hit.
bool hits(LumoImage* button, const engine::Point& p) { return button && button->boundingBox().containsPoint(p); }

}  // namespace result_screen
