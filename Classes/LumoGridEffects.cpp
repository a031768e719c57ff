#include "LumoGridEffects.h"
#include "engine/base/Geometry.h"

using namespace engine;

namespace {

// Each side is at least 1, so no effect is asked for an empty grid: grid(0, 12) gives 1 by 12 and
// grid(-3, 4) gives 1 by 4.
GridSize grid(int columns, int rows) { return GridSize{columns < 1 ? 1 : columns, rows < 1 ? 1 : rows}; }
// The clamp comes before the cast because a bare cast would turn -1 into the largest unsigned
// value; count(-1) gives 0 and count(4) gives 4.
unsigned count(int n) { return n < 0 ? 0u : unsigned(n); }

}  // namespace

GridAction* LumoShaky3D::applyShaky3D(float d, int c, int r, int range, bool shakeZ) {
    return effects::shaky3D(d, grid(c, r), range, shakeZ);
}
GridAction* LumoWaves3D::applyWaves3D(float d, int c, int r, int waves, float amplitude) {
    return effects::waves3D(d, grid(c, r), count(waves), amplitude);
}
GridAction* LumoRipple3D::applyRipple3D(float d, int c, int r, float cx, float cy, float radius, int waves, float amplitude) {
    return effects::ripple3D(d, grid(c, r), Point(cx, cy), radius, count(waves), amplitude);
}
GridAction* LumoLiquid::applyLiquid(float d, int c, int r, int waves, float amplitude) {
    return effects::liquid(d, grid(c, r), count(waves), amplitude);
}
GridAction* LumoWaves::applyWaves(float d, int c, int r, int waves, float amplitude, bool horizontal, bool vertical) {
    return effects::waves(d, grid(c, r), count(waves), amplitude, horizontal, vertical);
}
GridAction* LumoTwirl::applyTwirl(float d, int c, int r, float cx, float cy, int twirls, float amplitude) {
    return effects::twirl(d, grid(c, r), Point(cx, cy), count(twirls), amplitude);
}
GridAction* LumoShakyTiles3D::applyShakyTiles3D(float d, int c, int r, int range, bool shakeZ) {
    return effects::shakyTiles3D(d, grid(c, r), range, shakeZ);
}
GridAction* LumoShatteredTiles3D::applyShatteredTiles3D(float d, int c, int r, int range, bool shatterZ) {
    return effects::shatteredTiles3D(d, grid(c, r), range, shatterZ);
}
GridAction* LumoShuffleTiles::applyShuffleTiles(float d, int c, int r, int seed) {
    // The seed is cast without the clamp in count, so negative seeds stay distinct instead of all
    // becoming 0.
    return effects::shuffleTiles(d, grid(c, r), unsigned(seed));
}
GridAction* LumoFadeOutTRTiles::applyFadeOutTRTiles(float d, int c, int r) { return effects::fadeOutTRTiles(d, grid(c, r)); }
GridAction* LumoFadeOutBLTiles::applyFadeOutBLTiles(float d, int c, int r) { return effects::fadeOutBLTiles(d, grid(c, r)); }
GridAction* LumoFadeOutUpTiles::applyFadeOutUpTiles(float d, int c, int r) { return effects::fadeOutUpTiles(d, grid(c, r)); }
GridAction* LumoFadeOutDownTiles::applyFadeOutDownTiles(float d, int c, int r) {
    return effects::fadeOutDownTiles(d, grid(c, r));
}
GridAction* LumoTurnOffTiles::applyTurnOffTiles(float d, int c, int r) { return effects::turnOffTiles(d, grid(c, r)); }
GridAction* LumoWavesTiles3D::applyWavesTiles3D(float d, int c, int r, int waves, float amplitude) {
    return effects::wavesTiles3D(d, grid(c, r), count(waves), amplitude);
}
GridAction* LumoJumpTiles3D::applyJumpTiles3D(float d, int c, int r, int jumps, float amplitude) {
    return effects::jumpTiles3D(d, grid(c, r), count(jumps), amplitude);
}
GridAction* LumoLens3D::applyLens3D(float d, int c, int r, float cx, float cy, float radius) {
    return effects::lens3D(d, grid(c, r), Point(cx, cy), radius);
}

GridAction* LumoFlipX3D::applyFlipX3D(float d) { return effects::flipX3D(d); }
GridAction* LumoFlipY3D::applyFlipY3D(float d) { return effects::flipY3D(d); }
// With only one dimension the lower limit is applied here and not through grid: 0 or -2 rows
// become 1, while 5 stays 5.
GridAction* LumoSplitRows::applySplitRows(float d, int rows) { return effects::splitRows(d, rows < 1 ? 1u : unsigned(rows)); }
GridAction* LumoSplitCols::applySplitCols(float d, int columns) {
    return effects::splitCols(d, columns < 1 ? 1u : unsigned(columns));
}
