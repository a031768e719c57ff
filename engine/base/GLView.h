// The GL view: the surface size in pixels, the design resolution in points
// and the policy that maps one onto the other. The renderers, the touch input
// and the director all read it, so a touch at a drawn thing's pixel lands on
// that thing's point whatever the policy.
#pragma once

#include "engine/base/Geometry.h"

namespace engine {

class GLView {
public:
    // ExactFit stretches the design area over the surface; ShowAll scales it
    // evenly to fit, centred between equal bars; NoBorder scales it evenly to
    // cover, centred, the overhang cut off.
    enum class Policy { ExactFit, ShowAll, NoBorder };

    // Where the design area lies in a surface: pixels per point, the surface
    // pixels left of and above it (each bar; the bars on either side are
    // equal, negative where NoBorder cuts), and its size in pixels: what a
    // picture of the whole window takes. ExactFit has no offsets, and its
    // area is the surface's size to the bit.
    struct Viewport {
        float scaleX = 1, scaleY = 1;
        float offsetX = 0, offsetY = 0;
        float widthPixels = 0, heightPixels = 0;
    };

    static GLView& shared();
    void setFrameSize(float widthPixels, float heightPixels);
    Size frameSize() const { return frame_; }
    void setDesignResolutionSize(float width, float height, Policy policy);
    Size designResolutionSize() const { return design_; }
    Size visibleSize() const { return design_; }
    // The policy on a surface of that many pixels: the frame's for touches; a
    // renderer passes its own surface, which is the frame whenever a host set
    // both. Without a surface, points and pixels are the same.
    Viewport viewportOn(Size surfacePixels) const;
    Viewport viewport() const { return viewportOn(frame_); }
    float scaleX() const { return viewport().scaleX; }  // pixels per point
    float scaleY() const { return viewport().scaleY; }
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
