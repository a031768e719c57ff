// The GL view: surface size in pixels and the design resolution in points.
#include <algorithm>
#include <cmath>

#include "engine/base/GLView.h"

namespace engine {

namespace {
struct Fit {
    float scaleX, scaleY;    // pixels per point
    float offsetX, offsetY;  // surface pixels left/top of the design area
};

Fit fitOf(Size frame, Size design, GLView::Policy policy) {
    // Without a surface (or a design size) points and pixels are the same.
    if (frame.width <= 0 || frame.height <= 0 || design.width <= 0 || design.height <= 0) return {1, 1, 0, 0};
    float sx = frame.width / design.width;
    float sy = frame.height / design.height;
    if (policy == GLView::Policy::ShowAll) sx = sy = std::min(sx, sy);
    if (policy == GLView::Policy::NoBorder) sx = sy = std::max(sx, sy);
    return {sx, sy, (frame.width - design.width * sx) / 2, (frame.height - design.height * sy) / 2};
}

bool usable(float v) { return std::isfinite(v) && v > 0; }
}  // namespace

GLView& GLView::shared() {
    static GLView view;
    return view;
}

void GLView::setFrameSize(float widthPixels, float heightPixels) {
    if (!usable(widthPixels) || !usable(heightPixels)) {
        ENGINE_MISUSE("GL view: ignoring surface size %gx%g", double(widthPixels),
                   double(heightPixels));
        return;
    }
    frame_ = Size(widthPixels, heightPixels);
}

void GLView::setDesignResolutionSize(float width, float height, Policy policy) {
    if (!usable(width) || !usable(height)) {
        ENGINE_MISUSE("GL view: ignoring design resolution %gx%g", double(width),
                   double(height));
        return;
    }
    design_ = Size(width, height);
    policy_ = policy;
}

float GLView::scaleX() const { return fitOf(frame_, design_, policy_).scaleX; }
float GLView::scaleY() const { return fitOf(frame_, design_, policy_).scaleY; }

Point GLView::surfaceToWindow(Point p) const {
    const Fit f = fitOf(frame_, design_, policy_);
    // Exact fit: x * 480 / surfaceWidth, y flipped (surface rows run downwards).
    return Point((p.x - f.offsetX) / f.scaleX, design_.height - (p.y - f.offsetY) / f.scaleY);
}

Point GLView::windowToSurface(Point p) const {
    const Fit f = fitOf(frame_, design_, policy_);
    return Point(p.x * f.scaleX + f.offsetX, (design_.height - p.y) * f.scaleY + f.offsetY);
}

void GLView::reset() {
    frame_ = Size();
    design_ = Size(480, 320);
    policy_ = Policy::ExactFit;
}

}  // namespace engine
