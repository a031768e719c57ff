// Layer wrapper of the Lumo kit. LumoLayer derives from the engine's colour
// layer so that both kinds the kit makes are real LumoLayer objects: a plain
// layer is a colour layer filled with transparent black (it draws nothing
// visible), a colour layer is filled with the colour given.
#pragma once

#include "engine/actions/Actions.h"
#include "engine/scene/Scene.h"

class LumoLayer : public engine::LayerColor {
public:
    static LumoLayer* layerAdd(engine::Node* parent);
    // Window-sized, filled with (r, g, b, a), each 0..255 kept as a byte.
    static LumoLayer* layerAdd(engine::Node* parent, int r, int g, int b, int a);
    static LumoLayer* layerAdd(engine::Node* parent, int r, int g, int b, int a, float width, float height);

    void applyPosition(float x, float y);
    void applyPositionX(float x);
    void applyPositionY(float y);
    void applyRotation(float degrees);
    void applyScale(float s);
    void applyScaleX(float s);
    void applyScaleY(float s);
    void applyHidden(bool hidden);
    void applyTag(int tag);
    void applyAnchorPoint(float x, float y);
    void applyContentSize(float width, float height);
    void applyReorder(engine::Node* child, int z);
    void applyAction(engine::Action* action);

    engine::Point fetchPosition() const;
    float fetchPositionX() const;
    float fetchPositionY() const;
    float fetchScale() const;
    float fetchScaleX() const;
    float fetchScaleY() const;
    float fetchRotation() const;
    int fetchTag() const;
    bool checkHidden() const;
    bool checkTouchEnabled() const;
    int fetchRunAction() const;
    // World point carried into this layer's coordinates.
    engine::Point LumoconvertToNodeSpace(const engine::Point& world) const;

protected:
    LumoLayer() = default;
};
