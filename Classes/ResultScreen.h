// What the level-completed and level-failed screens share: the framed panel
// they are drawn on, their buttons (plain sprites hit-tested by bounding box)
// and the level scene of a number. Each screen is its own class; this is only
// their common building.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/input/Touch.h"

namespace engine {
class Label;
class Layer;
}  // namespace engine

class LumoImage;

namespace result_screen {

// Background, frame, title picture and the invisible title label, in that
// order, as every result screen draws them.
struct Panel {
    LumoImage* background = nullptr;
    LumoImage* frame = nullptr;
    LumoImage* title = nullptr;
    engine::Label* titleLabel = nullptr;
};
Panel addPanel(engine::Layer* layer, const char* titlePicture, const char* titleText);

// A button picture at a design point, at the mean scale.
LumoImage* addButton(engine::Layer* layer, const char* file, float designX, float designY);

// The touch of the set in the layer's space, where its buttons' boxes are;
// false for an empty set. Under the banner squeeze the scene is drawn shorter,
// so the GL point alone would miss buttons where they are drawn.
bool touchPoint(const engine::Layer* layer, const engine::TouchSet& touches, engine::Point* out);

bool hits(LumoImage* button, const engine::Point& p);

}  // namespace result_screen
