#include "ResultScreen.h"

#include "engine/director/Director.h"
#include "engine/input/Input.h"

namespace result_screen {

namespace {

engine::Size winSize() { return engine::Director::shared().getWinSize(); }

float meanScale() {
    const engine::Size w = winSize();
    return (w.width / 1024.0f + w.height / 768.0f) / 2.0f;
}

LumoImage* addFullScreen(engine::Layer* layer, const char* file, float designX, float designY) {
    const engine::Size w = winSize();
    LumoImage* image = LumoImage::imageAdd(layer, file, w.width * designX / 1024.0f, w.height * designY / 768.0f);
    image->applyScaleX(w.width / 1024.0f);
    image->applyScaleY(w.height / 768.0f);
    return image;
}

}  // namespace

Panel addPanel(engine::Layer* layer, const char* titlePicture, const char* titleText) {
    const engine::Size w = winSize();
    Panel panel;
    panel.background = addFullScreen(layer, "PauseScreen_bg.png", 512, 384);
    panel.frame = addFullScreen(layer, "Pauseframe.png", 512, 384);
    panel.title = addFullScreen(layer, titlePicture, 512, 484);
    panel.title->applyHidden(false);
    // The picture carries the title; the label is never shown.
    panel.titleLabel = engine::Label::create(titleText, "GROBOLD.ttf", 70);
    panel.titleLabel->setPosition(w.width * 512.0f / 1024.0f, w.height * 484.0f / 768.0f);
    panel.titleLabel->setColor(engine::Color3B{239, 198, 8});
    panel.titleLabel->setVisible(false);
    layer->addChild(panel.titleLabel);
    return panel;
}

LumoImage* addButton(engine::Layer* layer, const char* file, float designX, float designY) {
    const engine::Size w = winSize();
    LumoImage* button = LumoImage::imageAdd(layer, file, w.width * designX / 1024.0f, w.height * designY / 768.0f);
    button->applyScale(meanScale());
    return button;
}

bool touchPoint(const engine::Layer* layer, const engine::TouchSet& touches, engine::Point* out) {
    if (touches.empty()) return false;
    *out = layer->convertToNodeSpace(engine::Director::shared().convertToGL(touches.front()->locationInView()));
    return true;
}

bool hits(LumoImage* button, const engine::Point& p) { return button && button->boundingBox().containsPoint(p); }

}  // namespace result_screen
