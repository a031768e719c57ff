// The GL view: surface size in pixels, the design resolution in points and
// the policy between them.
#include <algorithm>
#include <cmath>

#include "engine/base/GLView.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"

namespace engine {

namespace {
bool usable(float v) { return std::isfinite(v) && v > 0; }
}  // namespace

GLView& GLView::shared() {
    static GLView* view = new GLView();  // never destroyed (engine/README.md, "Lifetimes")
    return *view;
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

GLView::Viewport GLView::viewportOn(Size surface) const {
    if (surface.width <= 0 || surface.height <= 0 || design_.width <= 0 || design_.height <= 0) return Viewport{};
    float sx = surface.width / design_.width;
    float sy = surface.height / design_.height;
    // The design area is the surface: no rounding left over as an offset.
    if (policy_ == Policy::ExactFit) return Viewport{sx, sy, 0, 0, surface.width, surface.height};
    if (policy_ == Policy::ShowAll) sx = sy = std::min(sx, sy);
    if (policy_ == Policy::NoBorder) sx = sy = std::max(sx, sy);
    const float w = design_.width * sx, h = design_.height * sy;
    return Viewport{sx, sy, (surface.width - w) / 2, (surface.height - h) / 2, w, h};
}

Point GLView::surfaceToWindow(Point p) const {
    const Viewport f = viewport();
    // Exact fit: x * 480 / surfaceWidth, y flipped (surface rows run downwards).
    return Point((p.x - f.offsetX) / f.scaleX, design_.height - (p.y - f.offsetY) / f.scaleY);
}

Point GLView::windowToSurface(Point p) const {
    const Viewport f = viewport();
    return Point(p.x * f.scaleX + f.offsetX, (design_.height - p.y) * f.scaleY + f.offsetY);
}

void GLView::reset() {
    frame_ = Size();
    design_ = Size(480, 320);
    policy_ = Policy::ExactFit;
}

}  // namespace engine
