// Triangles cut for SDL's filler, and drawn.
#include "engine/render/sdl/TriangleCut.h"

#include <algorithm>
#include <cmath>

namespace engine::sdlcut {

namespace {

// Keeps triangles within what SDL can fill by testing them and, where they fail, cutting them
// along a grid of tiles and drawing the pieces. drawableAsIs gives the verdict; drawCut does the
// work, with cutTriangles clipping each triangle to the tiles it touches and appending plain
// vertex triples. The measure behind both is a triangle's area times its largest texel coordinate,
// which also sets the tile size. Positions are worked out in double and turned back to float when
// a piece is written. Pieces too small in the picture to be mapped are filled with one texel's
// colour.
double largestTexel(const SDL_Vertex& v, int tw, int th) {
    return std::max({1.0, std::fabs(double(v.tex_coord.x)) * tw, std::fabs(double(v.tex_coord.y)) * th});
}

// From the cross product of two sides, without its sign, so either winding gives the same value.
double twiceArea(double ax, double ay, double bx, double by, double cx, double cy) {
    return std::fabs((bx - ax) * (cy - ay) - (cx - ax) * (by - ay));
}

bool finite(const SDL_Vertex& v) { return std::isfinite(v.position.x) && std::isfinite(v.position.y); }

struct P {
    double x, y;
};

// A vertex of a triangle being clipped, and what the polygon edge from it to
// the next vertex lies on: one of the triangle's own edges (0..2) or a tile
// line (-1).
struct ClipVertex {
    P p;
    int edge;
};

// Where the triangle's edge (a, b) crosses the line x = at (vertical) or
// y = at, from the edge's ends taken in one fixed order, so the triangle on
// the other side of the edge finds the same point.
P crossEdge(P a, P b, bool vertical, double at) {
    if (b.x < a.x || (b.x == a.x && b.y < a.y)) std::swap(a, b);
    if (vertical) {
        const double t = (at - a.x) / (b.x - a.x);
        return P{at, a.y + (b.y - a.y) * t};
    }
    const double t = (at - a.y) / (b.y - a.y);
    return P{a.x + (b.x - a.x) * t, at};
}

// Sutherland-Hodgman against one tile line. keepGreater: the inside is
// coordinate >= at.
void clipAgainst(std::vector<ClipVertex>& poly, std::vector<ClipVertex>& out, const P corner[3], bool vertical,
                 double at, bool keepGreater) {
    out.clear();
    const size_t n = poly.size();
    auto inside = [&](const P& p) {
        const double c = vertical ? p.x : p.y;
        // A point exactly on the line is inside for the tiles on both sides of it, so adjoining
        // pieces share it.
        return keepGreater ? c >= at : c <= at;
    };
    for (size_t i = 0; i < n; ++i) {
        const ClipVertex& cur = poly[i];
        const ClipVertex& next = poly[(i + 1) % n];
        const bool inCur = inside(cur.p), inNext = inside(next.p);
        if (inCur) out.push_back(cur);
        // Both ends inside: the current point is already kept. Both outside: nothing of this edge
        // remains.
        if (inCur == inNext) continue;
        P cut;
        if (cur.edge >= 0) {
            cut = crossEdge(corner[cur.edge], corner[(cur.edge + 1) % 3], vertical, at);
        } else if (vertical) {
            cut = P{at, cur.p.y};  // along a horizontal tile line
        } else {
            // cutTriangles clips against the vertical lines first, so an edge of -1 crossing a
            // horizontal line runs along a vertical one and keeps its x.
            cut = P{cur.p.x, at};
        }
        // Leaving: the polygon goes on along the tile line; entering: along
        // the rest of the current edge.
        out.push_back(ClipVertex{cut, inCur ? -1 : cur.edge});
    }
    // The result goes back into poly; the old polygon becomes the scratch buffer, and its memory
    // is used again by the next call.
    poly.swap(out);
}

}  // namespace

// For legs of 100 and 50 pixels, twice the area is 5000. With a 64 x 32 picture shown whole the
// largest texel coordinate is 64, and the product is 320000. Without a picture the texel factor is
// 1, leaving the area alone.
double areaTexelProduct(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, int texWidth, int texHeight) {
    const double area = twiceArea(a.position.x, a.position.y, b.position.x, b.position.y, c.position.x, c.position.y);
    const double texel = std::max({largestTexel(a, texWidth, texHeight), largestTexel(b, texWidth, texHeight),
                                   largestTexel(c, texWidth, texHeight)});
    return area * texel;
}

bool withinReach(const SDL_Vertex* verts, const int* indices, int indexCount) {
    for (int i = 0; i < indexCount; ++i) {
        const SDL_FPoint& p = verts[indices[i]].position;
        // Written as a negated "less than" so that NaN, which fails any comparison, counts as out
        // of reach.
        if (!(std::fabs(p.x) < kSafeCoordinate && std::fabs(p.y) < kSafeCoordinate)) return false;
    }
    return true;
}

bool safeAsIs(const SDL_Vertex* verts, const int* indices, int indexCount, int texWidth, int texHeight) {
    // Coordinates are tested first, so the products below are taken from bounded positions.
    if (!withinReach(verts, indices, indexCount)) return false;
    for (int i = 0; i + 2 < indexCount; i += 3) {
        const SDL_Vertex& a = verts[indices[i]];
        const SDL_Vertex& b = verts[indices[i + 1]];
        const SDL_Vertex& c = verts[indices[i + 2]];
        if (!(areaTexelProduct(a, b, c, texWidth, texHeight) <= kAreaTexelLimit)) return false;
    }
    return true;
}

int tileSide(double texel) {
    // A piece inside an s x s tile has twice its area at most 2 s^2.
    const double s = std::sqrt(kAreaTexelLimit / (2.0 * std::max(1.0, texel)));
    // Larger texel coordinates give smaller tiles: four times the texel halves the side. The cast
    // rounds down, towards the smaller tile. The lower bound of 4 keeps the number of tiles in
    // check, the upper one caps the side when there is little or no picture.
    return std::clamp(int(s), 4, 4096);
}

// Appends to out without clearing it, three vertices to a piece, in the order of the input
// triangles so that overlapping ones still paint in the same order.
void cutTriangles(const SDL_Vertex* verts, const int* indices, int indexCount, const CutBox& box,
                  std::vector<SDL_Vertex>& out) {
    std::vector<ClipVertex> poly, scratch;
    for (int t = 0; t + 2 < indexCount; t += 3) {
        const SDL_Vertex* tri[3] = {&verts[indices[t]], &verts[indices[t + 1]], &verts[indices[t + 2]]};
        if (!finite(*tri[0]) || !finite(*tri[1]) || !finite(*tri[2])) continue;
        const P corner[3] = {{tri[0]->position.x, tri[0]->position.y},
                             {tri[1]->position.x, tri[1]->position.y},
                             {tri[2]->position.x, tri[2]->position.y}};
        const double area = (corner[1].x - corner[0].x) * (corner[2].y - corner[0].y) -
                            (corner[2].x - corner[0].x) * (corner[1].y - corner[0].y);
        // Area keeps its sign here, as attributes divides by it and the sign makes either winding
        // work. Flat triangles would divide by zero and cover nothing, so they are left out.
        if (!(std::fabs(area) > 0) || !std::isfinite(area)) continue;

        double texel = 1;
        // The range of picture coordinates at the corners, used as limits for the interpolated
        // ones.
        float u0 = tri[0]->tex_coord.x, u1 = u0, v0 = tri[0]->tex_coord.y, v1 = v0;
        for (const SDL_Vertex* v : tri) {
            texel = std::max(texel, largestTexel(*v, box.texWidth, box.texHeight));
            u0 = std::min(u0, v->tex_coord.x), u1 = std::max(u1, v->tex_coord.x);
            v0 = std::min(v0, v->tex_coord.y), v1 = std::max(v1, v->tex_coord.y);
        }
        const double side = tileSide(texel);

        // The triangle's bounds are cut to the box before tiles are counted, so a huge triangle
        // costs no more tiles than the box holds.
        const double minX = std::max<double>(box.x0, std::min({corner[0].x, corner[1].x, corner[2].x}));
        const double maxX = std::min<double>(box.x1, std::max({corner[0].x, corner[1].x, corner[2].x}));
        const double minY = std::max<double>(box.y0, std::min({corner[0].y, corner[1].y, corner[2].y}));
        const double maxY = std::min<double>(box.y1, std::max({corner[0].y, corner[1].y, corner[2].y}));
        if (!(minX < maxX && minY < maxY)) continue;
        // Tiles on a grid fixed to the box, so neighbours cut on the same lines.
        const int tx0 = int(std::floor((minX - box.x0) / side)), tx1 = int(std::ceil((maxX - box.x0) / side));
        // With the box starting at -1 and tiles of 100, a span from 150 to 420 gives tiles 1 up to
        // but not including 5; the first covers 99 to 199, the last 399 to 499.
        const int ty0 = int(std::floor((minY - box.y0) / side)), ty1 = int(std::ceil((maxY - box.y0) / side));

        // Attributes from the triangle's own affine map, in double.
        auto attributes = [&](const P& p) {
            // Weights of the three corners at p. For corners (0, 0), (10, 0), (0, 10) and p = (2,
            // 3), area is 100 and the weights come out as 0.5, 0.2 and 0.3.
            const double w0 = ((corner[1].x - p.x) * (corner[2].y - p.y) - (corner[2].x - p.x) * (corner[1].y - p.y)) / area;
            const double w1 = ((corner[2].x - p.x) * (corner[0].y - p.y) - (corner[0].x - p.x) * (corner[2].y - p.y)) / area;
            const double w2 = 1.0 - w0 - w1;
            auto mix = [&](double a, double b, double c) { return a * w0 + b * w1 + c * w2; };
            auto mix8 = [&](Uint8 a, Uint8 b, Uint8 c) {
                return Uint8(std::clamp(std::lround(mix(a, b, c)), 0L, 255L));
            };
            SDL_Vertex v;
            v.position = SDL_FPoint{float(p.x), float(p.y)};
            v.color = SDL_Color{mix8(tri[0]->color.r, tri[1]->color.r, tri[2]->color.r),
                                mix8(tri[0]->color.g, tri[1]->color.g, tri[2]->color.g),
                                mix8(tri[0]->color.b, tri[1]->color.b, tri[2]->color.b),
                                mix8(tri[0]->color.a, tri[1]->color.a, tri[2]->color.a)};
            const double u = mix(tri[0]->tex_coord.x, tri[1]->tex_coord.x, tri[2]->tex_coord.x);
            const double w = mix(tri[0]->tex_coord.y, tri[1]->tex_coord.y, tri[2]->tex_coord.y);
            // Rounding can carry an interpolated coordinate just past the corners' range, and so
            // past the picture's edge; the clamp holds it in.
            v.tex_coord = SDL_FPoint{std::clamp(float(u), u0, u1), std::clamp(float(w), v0, v1)};
            return v;
        };

        for (int ty = ty0; ty < ty1; ++ty) {
            const double y0 = std::max<double>(box.y0, box.y0 + ty * side);
            const double y1 = std::min<double>(box.y1, box.y0 + (ty + 1) * side);
            for (int tx = tx0; tx < tx1; ++tx) {
                const double x0 = std::max<double>(box.x0, box.x0 + tx * side);
                const double x1 = std::min<double>(box.x1, box.x0 + (tx + 1) * side);
                // Edge i runs from corner i to the next, the numbering clipAgainst relies on to
                // find an edge's original ends.
                poly = {{corner[0], 0}, {corner[1], 1}, {corner[2], 2}};
                clipAgainst(poly, scratch, corner, true, x0, true);
                if (poly.size() >= 3) clipAgainst(poly, scratch, corner, true, x1, false);
                if (poly.size() >= 3) clipAgainst(poly, scratch, corner, false, y0, true);
                if (poly.size() >= 3) clipAgainst(poly, scratch, corner, false, y1, false);
                if (poly.size() < 3) continue;
                // Clipping a triangle to a rectangle leaves a convex polygon, so a fan from its
                // first point covers it. Four lines add at most one point each: seven points, five
                // triangles.
                const SDL_Vertex first = attributes(poly[0].p);
                SDL_Vertex prev = attributes(poly[1].p);
                for (size_t i = 2; i < poly.size(); ++i) {
                    const SDL_Vertex cur = attributes(poly[i].p);
                    out.push_back(first);
                    out.push_back(prev);
                    out.push_back(cur);
                    prev = cur;
                }
            }
        }
    }
}

// Both kinds of renderer need coordinates within reach; the area times texel limit is applied to
// the software one alone.
bool drawableAsIs(bool software, const SDL_Vertex* verts, const int* indices, int indexCount, int texWidth,
                  int texHeight) {
    return software ? safeAsIs(verts, indices, indexCount, texWidth, texHeight)
                    : withinReach(verts, indices, indexCount);
}

namespace {

// A picture enlarged so far that a whole cut triangle covers less than a texel
// has no texture triangle SDL can map (it reads outside the picture): it is
// filled with the texel under its centre instead, tinted like the vertices.
void fillFromTexel(SDL_Renderer* r, const CutPicture& pic, const SDL_Vertex fan[3]) {
    // The texel is read from the decoded surface, so a picture without one, such as a render
    // target, leaves this piece undrawn.
    if (!pic.pixels) return;
    const float u = (fan[0].tex_coord.x + fan[1].tex_coord.x + fan[2].tex_coord.x) / 3;
    const float v = (fan[0].tex_coord.y + fan[1].tex_coord.y + fan[2].tex_coord.y) / 3;
    // The clamp covers the far edge: with a width of 4, u = 1.0 gives 4 and is brought back to 3.
    const int px = std::clamp(int(u * float(pic.pixels->w)), 0, pic.pixels->w - 1);
    const int py = std::clamp(int(v * float(pic.pixels->h)), 0, pic.pixels->h - 1);
    const Uint32 texel = *reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(pic.pixels->pixels) +
                                                         size_t(py) * size_t(pic.pixels->pitch) + size_t(px) * 4);
    // The surface must have 32-bit pixels with alpha in the top byte, then red, green and blue;
    // another layout would swap channels here.
    const Uint8 ta = Uint8(texel >> 24), tr = Uint8(texel >> 16), tg = Uint8(texel >> 8), tb = Uint8(texel);
    SDL_Vertex solid[3];
    for (int i = 0; i < 3; ++i) {
        const SDL_Color& c = fan[i].color;
        // Texel and vertex colour are multiplied as fractions of 255, rounded down: 200 tinted by
        // 128 gives 100.
        solid[i] = SDL_Vertex{fan[i].position,
                              {Uint8(tr * c.r / 255), Uint8(tg * c.g / 255), Uint8(tb * c.b / 255), Uint8(ta * c.a / 255)},
                              {0, 0}};
    }
    // The fill has no texture to carry the blend mode, so it is set on the renderer.
    SDL_SetRenderDrawBlendMode(r, pic.mode);
    SDL_RenderGeometry(r, nullptr, solid, 3, nullptr, 0);
}

// Twice the piece's area in texels.
double texelArea(const SDL_Vertex fan[3], int tw, int th) {
    const double ax = (fan[1].tex_coord.x - fan[0].tex_coord.x) * double(tw);
    const double ay = (fan[1].tex_coord.y - fan[0].tex_coord.y) * double(th);
    const double bx = (fan[2].tex_coord.x - fan[0].tex_coord.x) * double(tw);
    const double by = (fan[2].tex_coord.y - fan[0].tex_coord.y) * double(th);
    return std::fabs(ax * by - ay * bx);
}

}  // namespace

// The blend mode must already be set, on the texture or on the renderer when there is none, as
// drawAsGeometry does before calling.
void drawCut(SDL_Renderer* r, const CutPicture& pic, const SDL_Vertex* verts, const int* indices, int indexCount,
             int targetW, int targetH) {
    int tw = 0, th = 0;
    if (pic.tex) SDL_QueryTexture(pic.tex, nullptr, nullptr, &tw, &th);
    std::vector<SDL_Vertex> pieces;
    // The box reaches one pixel past the target on all sides, -1 to 641 for a width of 640, so the
    // cuts along its border fall outside the visible area.
    const CutBox box{-1.0f, -1.0f, float(targetW + 1), float(targetH + 1), tw, th};
    cutTriangles(verts, indices, indexCount, box, pieces);
    for (size_t i = 0; i + 2 < pieces.size(); i += 3) {
        const SDL_Vertex* fan = &pieces[i];
        if (pic.tex && texelArea(fan, tw, th) < 2.0) {
            fillFromTexel(r, pic, fan);
            continue;
        }
        // One call per piece, with no index array, so SDL takes the three vertices in order.
        SDL_RenderGeometry(r, pic.tex, fan, 3, nullptr, 0);
    }
}

}  // namespace engine::sdlcut
