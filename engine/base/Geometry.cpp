// Rectangles and affine transforms.
#include <algorithm>
#include <cmath>

#include "engine/base/Geometry.h"

namespace engine {

// A negative width or height puts max below min, so no point is inside.
bool Rect::containsPoint(const Point& p) const {
    return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
}

// Looks for a gap on either axis, so rects that only touch intersect: x 0..10 and x 10..20 do.
bool Rect::intersects(const Rect& o) const {
    return !(maxX() < o.minX() || o.maxX() < minX() || maxY() < o.minY() || o.maxY() < minY());
}

// All four corners are needed, since rotation or mirroring changes which are extreme: a quarter
// turn (a=0, b=1, c=-1, d=0) takes x 0..2, y 0..1 to x -1..0, y 0..2.
Rect AffineTransform::apply(const Rect& r) const {
    const Point corners[4] = {
        apply(Point(r.minX(), r.minY())), apply(Point(r.maxX(), r.minY())),
        apply(Point(r.minX(), r.maxY())), apply(Point(r.maxX(), r.maxY())),
    };
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Point& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

AffineTransform AffineTransform::concat(const AffineTransform& p) const {
    // p applied to (this applied to v).
    AffineTransform r;
    r.a = p.a * a + p.c * b;
    r.b = p.b * a + p.d * b;
    r.c = p.a * c + p.c * d;
    r.d = p.b * c + p.d * d;
    // The parent also maps this offset: tx 5 under a parent with scale 2 and tx 10 gives 20.
    r.tx = p.a * tx + p.c * ty + p.tx;
    r.ty = p.b * tx + p.d * ty + p.ty;
    return r;
}

AffineTransform AffineTransform::inverse() const {
    const double det = double(a) * d - double(b) * c;
    // A node scaled to zero has no inverse; identity keeps hit tests finite.
    if (det == 0.0 || !std::isfinite(det)) return identity();
    AffineTransform r;
    r.a = float(d / det);
    r.b = float(-b / det);
    r.c = float(-c / det);
    r.d = float(a / det);
    // Undoes the offset in the inverted axes: scale 2 with tx 10 gives det 4 and tx -20/4 = -5, so
    // 16 maps back to 3.
    r.tx = float((double(c) * ty - double(d) * tx) / det);
    r.ty = float((double(b) * tx - double(a) * ty) / det);
    return r;
}

}  // namespace engine
