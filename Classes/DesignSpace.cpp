/*
 * Turns design coordinates into window positions and scales. The window size is read afresh on
 * each call, so results follow a resized window, but nodes already placed keep their old values.
 */
#include "DesignSpace.h"

#include "engine/base/Geometry.h"
#include "engine/director/Director.h"
#include "engine/scene/Node.h"

namespace design_space {

namespace {
engine::Size winSize() { return engine::Director::shared().getWinSize(); }
}  // namespace

engine::Point at(float x, float y) {
    const engine::Size w = winSize();
    return engine::Point(w.width * x / 1024.0f, w.height * y / 768.0f);
}

float fullScaleX() { return winSize().width / 1024.0f; }

float fullScaleY() { return winSize().height / 768.0f; }

// A 1280 x 768 window gives (1.25 + 1.0) / 2 = 1.125.
float meanScale() { return (fullScaleX() + fullScaleY()) / 2.0f; }

void applyFullScreenScale(engine::Node* node) {
    node->setScaleX(fullScaleX());
    node->setScaleY(fullScaleY());
}

}  // namespace design_space
