// Screens are laid out in a 1024 x 768 design space stretched over the
// window: a design point (x, y) sits at (W x / 1024, H y / 768), a full-screen
// picture takes the scale W/1024 by H/768, other nodes the mean of the two.
#pragma once

#include "engine/base/Geometry.h"

namespace engine {
class Node;
}  // namespace engine

namespace design_space {

engine::Point at(float x, float y);  // window point of a design point
float fullScaleX();                  // W / 1024
float fullScaleY();                  // H / 768
float meanScale();                   // (W / 1024 + H / 768) / 2
void applyFullScreenScale(engine::Node* node);

}  // namespace design_space
