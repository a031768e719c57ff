// A sprite uncovered by a percentage, as a bar or a clock hand.
#pragma once

#include <vector>

#include "engine/base/Geometry.h"
#include "engine/render/DrawTypes.h"
#include "engine/scene/Node.h"

namespace engine {

class Renderer;
class Sprite;

class ProgressTimer : public Node {
public:
    enum class Type { Radial, Bar };
    static ProgressTimer* create(Sprite* sprite);
    ~ProgressTimer() override;
    const char* className() const override { return "ProgressTimer"; }
    void setSprite(Sprite* sprite);  // retains
    Sprite* getSprite() const { return sprite_; }
    void setType(Type t) { type_ = t; }
    Type getType() const { return type_; }
    void setPercentage(float p);  // clamped 0..100
    float getPercentage() const { return percentage_; }
    void setReverseDirection(bool r) { reverse_ = r; }
    void setMidpoint(const Point& p) { midpoint_ = p; }
    const Point& getMidpoint() const { return midpoint_; }
    void setBarChangeRate(const Point& p) { barChangeRate_ = p; }
    const Point& getBarChangeRate() const { return barChangeRate_; }
    void draw(Renderer& r, const AffineTransform& toWindow, float opacity) override;

    // The shape draw() makes, in the timer's content space (points), with the
    // sprite's texture coordinates and colour; empty at 0 % or without a
    // sprite. Bar: one quad, the part of the picture the percentage uncovers
    // (grown from the midpoint along the change rate's axes). Radial: a fan
    // around the midpoint, clockwise from twelve o'clock (anticlockwise when
    // reversed).
    struct Geometry {
        std::vector<Vertex> vertices;
        std::vector<int> indices;  // triangles
    };
    Geometry geometry(float opacity = 1.0f) const;

private:
    Sprite* sprite_ = nullptr;
    Type type_ = Type::Radial;
    float percentage_ = 0;
    bool reverse_ = false;
    Point midpoint_{0.5f, 0.5f};
    Point barChangeRate_{1, 1};
};

}  // namespace engine
