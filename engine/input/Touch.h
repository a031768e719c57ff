// A touch: where a finger is, in surface pixels as a device delivers them
// (origin top left), and in window points through the GL view (origin bottom
// left).
#pragma once

#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class Touch : public Ref {
public:
    Touch(int id, Point surfacePixels) : id_(id), current_(surfacePixels), previous_(surfacePixels), start_(surfacePixels) {}
    int id() const { return id_; }
    // Window points (GL coordinates, origin bottom left).
    Point location() const;
    Point previousLocation() const;
    Point startLocation() const;
    // Surface pixels, as delivered.
    Point locationInView() const { return current_; }
    void moveTo(Point surfacePixels) { previous_ = current_; current_ = surfacePixels; }

private:
    int id_;
    Point current_, previous_, start_;
};

using TouchSet = std::vector<Touch*>;

enum class TouchPhase { Began, Moved, Ended, Cancelled };

}  // namespace engine
