// Grid and tile effect wrappers of the Lumo kit. Each takes the duration, then
// the grid as columns and rows, then the effect's own arguments in order. Every
// factory returns a new autoreleased engine action.
#pragma once

#include "engine/actions/GridEffects.h"

class LumoShaky3D {
public:
    // Columns and rows below 1 are raised to 1, here and in every class below that takes both. The
    // range is passed on as given, negative values included.
    static engine::GridAction* applyShaky3D(float duration, int columns, int rows, int range, bool shakeZ);
};
class LumoWaves3D {
public:
    // A negative wave count is treated as 0, while the amplitude keeps its sign.
    static engine::GridAction* applyWaves3D(float duration, int columns, int rows, int waves, float amplitude);
};
class LumoRipple3D {
public:
    // The two centre values are joined into one Point. Neither they nor the radius are checked
    // before they reach the engine.
    static engine::GridAction* applyRipple3D(float duration, int columns, int rows, float centerX, float centerY,
                                             float radius, int waves, float amplitude);
};
class LumoLiquid {
public:
    static engine::GridAction* applyLiquid(float duration, int columns, int rows, int waves, float amplitude);
};
class LumoWaves {
public:
    // The two flags are passed on independently, so a caller may set both, one or neither.
    static engine::GridAction* applyWaves(float duration, int columns, int rows, int waves, float amplitude,
                                          bool horizontal, bool vertical);
};
class LumoTwirl {
public:
    // A negative twirl count becomes 0, so its sign cannot be used to reverse the effect; the
    // amplitude is passed on with its sign.
    static engine::GridAction* applyTwirl(float duration, int columns, int rows, float centerX, float centerY,
                                          int twirls, float amplitude);
};
class LumoShakyTiles3D {
public:
    static engine::GridAction* applyShakyTiles3D(float duration, int columns, int rows, int range, bool shakeZ);
};
class LumoShatteredTiles3D {
public:
    static engine::GridAction* applyShatteredTiles3D(float duration, int columns, int rows, int range,
                                                     bool shatterZ);
};
class LumoShuffleTiles {
public:
    // Any int is accepted as seed and converted to unsigned without a clamp, so -1 and 0 are
    // different seeds.
    static engine::GridAction* applyShuffleTiles(float duration, int columns, int rows, int seed);
};
class LumoFadeOutTRTiles {
public:
    static engine::GridAction* applyFadeOutTRTiles(float duration, int columns, int rows);
};
class LumoFadeOutBLTiles {
public:
    static engine::GridAction* applyFadeOutBLTiles(float duration, int columns, int rows);
};
class LumoFadeOutUpTiles {
public:
    static engine::GridAction* applyFadeOutUpTiles(float duration, int columns, int rows);
};
class LumoFadeOutDownTiles {
public:
    static engine::GridAction* applyFadeOutDownTiles(float duration, int columns, int rows);
};
class LumoTurnOffTiles {
public:
    static engine::GridAction* applyTurnOffTiles(float duration, int columns, int rows);
};
class LumoWavesTiles3D {
public:
    static engine::GridAction* applyWavesTiles3D(float duration, int columns, int rows, int waves, float amplitude);
};
class LumoJumpTiles3D {
public:
    // Jumps follow the same rule as wave counts: -2 is passed on as 0.
    static engine::GridAction* applyJumpTiles3D(float duration, int columns, int rows, int jumps, float amplitude);
};
class LumoLens3D {
public:
    static engine::GridAction* applyLens3D(float duration, int columns, int rows, float centerX, float centerY,
                                           float radius);
};

// Without a grid argument.
class LumoFlipX3D {
public:
    static engine::GridAction* applyFlipX3D(float duration);
};
class LumoFlipY3D {
public:
    static engine::GridAction* applyFlipY3D(float duration);
};
class LumoSplitRows {
public:
    // Rows below 1 count as 1, so 0 and 1 ask the engine for the same split.
    static engine::GridAction* applySplitRows(float duration, int rows);
};
class LumoSplitCols {
public:
    // Columns have the same lower limit as the rows above: -4 is passed on as 1.
    static engine::GridAction* applySplitCols(float duration, int columns);
};
