// Layer wrapper of the Lumo kit. LumoLayer derives from the engine's colour
// layer so that both kinds the kit makes are real LumoLayer objects: a plain
// layer is a colour layer filled with transparent black (it draws nothing
// visible), a colour layer is filled with the colour given.
#pragma once

#include "LumoNodeKit.h"
#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"

class LumoLayer : public LumoNodeKit<engine::LayerColor> {
public:
    static LumoLayer* layerAdd(engine::Node* parent);
    // Window-sized, filled with (r, g, b, a), each 0..255 kept as a byte.
    static LumoLayer* layerAdd(engine::Node* parent, int r, int g, int b, int a);
    static LumoLayer* layerAdd(engine::Node* parent, int r, int g, int b, int a, float width, float height);

    void applyContentSize(float width, float height);

    bool checkHidden() const;  // fetchHidden under the layer's own name
    bool checkTouchEnabled() const;
    // World point carried into this layer's coordinates.
    engine::Point LumoconvertToNodeSpace(const engine::Point& world) const;

protected:
    LumoLayer() = default;
};
