// Window points (origin bottom left) to a target's pixels (origin top left),
// the one mapping every renderer draws and clips with. On the surface the GL
// view's viewport places the design area: its scale, centred between the bars
// of ShowAll. A render target stands for the window from its own corner, so
// only the scale applies there. With ExactFit this is x * surface width /
// design width, and y flipped against the target's height, to the bit.
#pragma once

#include <algorithm>

#include "engine/base/GLView.h"
#include "engine/base/Geometry.h"

namespace engine {

struct PixelMapping {
    float scaleX = 1, scaleY = 1;    // pixels per point
    float offsetX = 0, offsetY = 0;  // the left bar; the bottom bar, equal to the top one
    float height = 0;                // the target's height in pixels

    // For a renderer whose surface is surfacePixels, drawing into the surface
    // or into a render target targetHeight pixels high.
    static PixelMapping of(Size surfacePixels, bool renderTarget, int targetHeight) {
        const GLView::Viewport v = GLView::shared().viewportOn(surfacePixels);
        if (renderTarget) return PixelMapping{v.scaleX, v.scaleY, 0, 0, float(targetHeight)};
        return PixelMapping{v.scaleX, v.scaleY, v.offsetX, v.offsetY, float(targetHeight)};
    }
    // The renderers' text is rasterised this fine (never coarser than a pixel a point).
    float textScale() const { return std::max(1.0f, std::max(scaleX, scaleY)); }

    float pixelX(float x) const { return x * scaleX + offsetX; }
    float pixelY(float y) const { return height - offsetY - y * scaleY; }
    float pointX(float px) const { return (px - offsetX) / scaleX; }
    float pointY(float py) const { return (height - offsetY - py) / scaleY; }
};

}  // namespace engine
