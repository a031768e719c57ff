// The GL view: the surface size in pixels, the design resolution in points
// and the policy that maps one onto the other. The renderer, the touch input
// and the director all read it.
#pragma once

#include "engine/base/Base.h"

namespace engine {

class GLView {
public:
    enum class Policy { ExactFit, ShowAll, NoBorder };
    static GLView& shared();
    void setFrameSize(float widthPixels, float heightPixels);
    Size frameSize() const { return frame_; }
    void setDesignResolutionSize(float width, float height, Policy policy);
    Size designResolutionSize() const { return design_; }
    Size visibleSize() const { return design_; }
    float scaleX() const;  // pixels per point
    float scaleY() const;
    // Surface pixels (origin top left) <-> window points (origin bottom left).
    Point surfaceToWindow(Point surfacePixels) const;
    Point windowToSurface(Point windowPoints) const;
    bool hasFrame() const { return frame_.width > 0 && frame_.height > 0; }
    void reset();

private:
    Size frame_;
    Size design_{480, 320};
    Policy policy_ = Policy::ExactFit;
};

}  // namespace engine
