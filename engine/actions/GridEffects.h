// Grid and tile effects: actions that draw their target through a mesh of
// columns x rows and move the mesh's vertices over time. While one runs the
// target gets a grid (Node::setGrid); when it ends the grid is removed, except
// for the effects that leave the picture changed (the fade-out tiles, turn-off
// tiles, split rows/cols, which keep their final grid until the node stops).
//
// Vertex positions are in the target's content space (points); z is a depth
// used for a simple perspective when drawn. They can be read without drawing.
#pragma once

#include <vector>

#include "engine/actions/Actions.h"
#include "engine/base/Geometry.h"
#include "engine/scene/Grid.h"

namespace engine {

class Node;

// Base of every grid action: makes the grid at start, steps it, removes it.
class GridAction : public ActionInterval {
public:
    ~GridAction() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    GridBase* grid() const;  // the grid of the last start, also after stop
    GridSize gridSize() const { return gridSize_; }
    bool keepsGridAtEnd() const { return keepGrid_; }
    // Set-up used by the factories.
    bool initGrid(float duration, GridSize size, bool tiled, bool keepGridAtEnd);
protected:
    GridSize gridSize_;
    bool tiled_ = false;
    bool keepGrid_ = false;
    GridBase* grid_ = nullptr;  // retained; the grid set on the last target
};

// Factories. Each returns an autoreleased action.
namespace effects {
GridAction* shaky3D(float duration, GridSize grid, int range, bool shakeZ);
GridAction* waves3D(float duration, GridSize grid, unsigned waves, float amplitude);
GridAction* ripple3D(float duration, GridSize grid, Point center, float radius, unsigned waves, float amplitude);
GridAction* liquid(float duration, GridSize grid, unsigned waves, float amplitude);
GridAction* waves(float duration, GridSize grid, unsigned waves, float amplitude, bool horizontal, bool vertical);
GridAction* twirl(float duration, GridSize grid, Point center, unsigned twirls, float amplitude);
GridAction* shakyTiles3D(float duration, GridSize grid, int range, bool shakeZ);
GridAction* shatteredTiles3D(float duration, GridSize grid, int range, bool shatterZ);
GridAction* shuffleTiles(float duration, GridSize grid, unsigned seed);
GridAction* fadeOutTRTiles(float duration, GridSize grid);
GridAction* fadeOutBLTiles(float duration, GridSize grid);
GridAction* fadeOutUpTiles(float duration, GridSize grid);
GridAction* fadeOutDownTiles(float duration, GridSize grid);
GridAction* turnOffTiles(float duration, GridSize grid, unsigned seed = 0);
GridAction* wavesTiles3D(float duration, GridSize grid, unsigned waves, float amplitude);
GridAction* jumpTiles3D(float duration, GridSize grid, unsigned jumps, float amplitude);
GridAction* lens3D(float duration, GridSize grid, Point center, float radius);
// Without a grid argument.
GridAction* flipX3D(float duration);
GridAction* flipY3D(float duration);
// Half a turn about the line through the content's centre along axis (content
// space, any length): across the line the picture turns towards the eye.
GridAction* flip3D(float duration, Point axis);
GridAction* splitRows(float duration, unsigned rows);
GridAction* splitCols(float duration, unsigned columns);
}  // namespace effects

}  // namespace engine
