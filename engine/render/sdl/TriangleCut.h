// Triangles made safe for SDL's software triangle filler.
//
// Measured on SDL 2.26 (a probe that draws one triangle with the texture's
// pixels between inaccessible pages, over a random search of sizes, turns,
// texture sizes and texture coordinates): the filler reads outside the texture
// once twice the triangle's area in target pixels times the largest texel
// coordinate among its corners (u * texture width, v * texture height) reaches
// about 2^29 (a full-window triangle of a 1024-pixel picture on a 1280 x 800
// target already does); where it lies, its turn and the blend mode do not
// matter. Coordinates far outside the target overflow its fixed-point
// arithmetic besides. So a draw whose triangles break either bound is cut to
// the target (plus a pixel), and the target into square tiles small enough
// that every piece stays a safe factor under that product.
//
// Pieces of neighbouring triangles meet without cracks: where an original edge
// crosses a tile line, the point is worked out from that edge's own ends in one
// fixed order, so both sides get the same coordinates.
//
// The GPU renderers SDL may pick on a desktop only need coordinates within
// reach; drawableAsIs says which test applies and drawCut draws the pieces.
#pragma once

#include <SDL.h>

#include <vector>

namespace engine::sdlcut {

// Twice a piece's area in target pixels times its largest texel coordinate
// stays at or under this: 2^29 read outside the texture, this is 2^26.
inline constexpr double kAreaTexelLimit = double(1 << 26);
// Corners beyond this many pixels from the target go through the cut as well.
inline constexpr float kSafeCoordinate = float(1 << 13);

struct CutBox {
    float x0, y0, x1, y1;  // the region pieces must lie in (target pixels)
    int texWidth = 0;      // 0 x 0: no texture (colour only)
    int texHeight = 0;
};

// Twice the triangle's area in pixels times its largest texel coordinate.
double areaTexelProduct(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, int texWidth, int texHeight);

// True when every corner lies within kSafeCoordinate of the target.
bool withinReach(const SDL_Vertex* verts, const int* indices, int indexCount);
// True when SDL's software filler may draw the indexed triangles as they are:
// within reach, and each under kAreaTexelLimit.
bool safeAsIs(const SDL_Vertex* verts, const int* indices, int indexCount, int texWidth, int texHeight);

// The tile side used for a texture of that size: pieces inside such a tile
// keep under kAreaTexelLimit.
int tileSide(double largestTexel);

// Appends to out, three vertices per triangle, the pieces of each indexed
// triangle inside the box, each within one tile. Triangles with a corner at no
// finite place are left out. Texture coordinates of a piece stay within those
// of its triangle.
void cutTriangles(const SDL_Vertex* verts, const int* indices, int indexCount, const CutBox& box,
                  std::vector<SDL_Vertex>& out);

// True when SDL may take the indexed triangles as they are: the software
// filler needs safeAsIs, the GPU renderers only withinReach.
bool drawableAsIs(bool software, const SDL_Vertex* verts, const int* indices, int indexCount, int texWidth,
                  int texHeight);

// The picture cut triangles sample: its texture, and its pixels for the
// slivers SDL cannot map.
struct CutPicture {
    SDL_Texture* tex = nullptr;           // nullptr: colour only
    const SDL_Surface* pixels = nullptr;  // ARGB8888, or nullptr
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
};

// Draws the indexed triangles cut to a target of targetW x targetH pixels, in
// pieces SDL can fill without reading outside the picture. A piece that covers
// less than a texel (a picture enlarged past what SDL can map) is filled with
// the texel under its centre, tinted like its corners.
void drawCut(SDL_Renderer* r, const CutPicture& pic, const SDL_Vertex* verts, const int* indices, int indexCount,
             int targetW, int targetH);

}  // namespace engine::sdlcut
