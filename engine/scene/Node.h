// The scene graph's node: a tree of children, the transform from its
// properties, its actions and timers, drawing through the renderer.
//
// Coordinates: a node's position is in its parent's space, in points. The
// anchor point is a fraction of the content size; it is the pivot of scale and
// rotation and, unless the node ignores it for positioning, the point that
// sits at the position. Rotation is in degrees, clockwise.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/Selectors.h"

namespace engine {

class Action;
class GridBase;
class Renderer;
class Texture;
class Touch;

// A simple per-node camera (eye, centre, up) used for perspective looks. The
// default camera (eye at z = kDefaultEyeZ straight above the centre) leaves the
// node flat.
struct Camera {
    static constexpr float kDefaultEyeZ = 1.0e-6f;  // sentinel: untouched camera
    float eyeX = 0, eyeY = 0, eyeZ = kDefaultEyeZ;
    float centerX = 0, centerY = 0, centerZ = 0;
    float upX = 0, upY = 1, upZ = 0;
    bool isDefault() const;
    void setEye(float x, float y, float z) { eyeX = x; eyeY = y; eyeZ = z; }
    void setCenter(float x, float y, float z) { centerX = x; centerY = y; centerZ = z; }
    void restore() { *this = Camera(); }
};

class Node : public Ref {
public:
    static Node* create();
    Node();
    ~Node() override;
    virtual bool init() { return true; }

    // --- tree
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int zOrder);
    virtual void addChild(Node* child, int zOrder, int tag);
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    void reorderChild(Node* child, int zOrder);
    Node* getChildByTag(int tag) const;
    // Children sorted by z-order, ties in order of arrival.
    const std::vector<Node*>& getChildren() const;
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    int getZOrder() const { return zOrder_; }

    // --- properties
    virtual void setPosition(const Point& p) { position_ = p; dirty_ = true; }
    void setPosition(float x, float y) { setPosition(Point(x, y)); }
    const Point& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Point(x, position_.y)); }
    void setPositionY(float y) { setPosition(Point(position_.x, y)); }
    virtual void setAnchorPoint(const Point& p) { anchor_ = p; dirty_ = true; }
    const Point& getAnchorPoint() const { return anchor_; }
    Point getAnchorPointInPoints() const { return Point(anchor_.x * contentSize_.width, anchor_.y * contentSize_.height); }
    void setIgnoreAnchorPointForPosition(bool ignore) { ignoreAnchor_ = ignore; dirty_ = true; }
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }
    virtual void setContentSize(const Size& s) { contentSize_ = s; dirty_ = true; }
    const Size& getContentSize() const { return contentSize_; }
    void setScale(float s) { scaleX_ = scaleY_ = s; dirty_ = true; }
    void setScaleX(float s) { scaleX_ = s; dirty_ = true; }
    void setScaleY(float s) { scaleY_ = s; dirty_ = true; }
    float getScale() const;  // x scale; logs when x and y differ
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    void setRotation(float degrees) { rotation_ = degrees; dirty_ = true; }
    float getRotation() const { return rotation_; }
    void setSkew(float skewXDegrees, float skewYDegrees) { skewX_ = skewXDegrees; skewY_ = skewYDegrees; dirty_ = true; }
    virtual void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    // Opacity and colour; children take their parent's opacity when cascading is
    // on (menus and menu items cascade).
    virtual void setOpacity(uint8_t o) { opacity_ = o; }
    uint8_t getOpacity() const { return opacity_; }
    virtual void setColor(const Color3B& c) { color_ = c; }
    const Color3B& getColor() const { return color_; }
    void setCascadeOpacity(bool on) { cascadeOpacity_ = on; }
    bool isCascadeOpacity() const { return cascadeOpacity_; }
    void setUserData(void* d) { userData_ = d; }
    void* getUserData() const { return userData_; }
    Camera& getCamera() { return camera_; }
    bool isRunning() const { return running_; }

    // --- transforms
    AffineTransform nodeToParentTransform() const;
    AffineTransform parentToNodeTransform() const;
    AffineTransform nodeToWorldTransform() const;
    AffineTransform worldToNodeTransform() const;
    Point convertToNodeSpace(const Point& world) const;
    Point convertToWorldSpace(const Point& local) const;
    Point convertToNodeSpaceAR(const Point& world) const;  // relative to the anchor
    Point convertTouchToNodeSpace(const Touch* touch) const;
    // Content rectangle carried into the parent's space (axis-aligned bounds).
    Rect boundingBox() const;

    // --- lifecycle
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops this node's actions and scheduled callbacks (not its children's).
    virtual void cleanup();

    // --- actions (through the shared action manager)
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    unsigned numberOfRunningActions() const;

    // --- scheduling (through the shared scheduler); target is this node
    void schedule(SelectorSchedule selector);  // every frame
    void schedule(SelectorSchedule selector, float interval);
    void schedule(SelectorSchedule selector, float interval, unsigned repeat, float delay);
    void scheduleOnce(SelectorSchedule selector, float delay);
    void unschedule(SelectorSchedule selector);
    void unscheduleAllSelectors();
    void scheduleUpdate();  // calls update(dt) every frame
    void unscheduleUpdate();
    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();
    virtual void update(float dt) { (void)dt; }

    // --- grid effects: while a grid is set, the node and its children are
    // drawn into an offscreen texture and then through the grid's mesh.
    GridBase* getGrid() const { return grid_; }
    void setGrid(GridBase* grid);  // retains

    // --- drawing
    // Draws this node and its children. parent is the transform to window
    // points; opacity the inherited opacity (0..1).
    virtual void visit(Renderer& r, const AffineTransform& parent, float parentOpacity);
    // Draws this node only, with its full transform to window points.
    virtual void draw(Renderer& r, const AffineTransform& toWindow, float opacity);
    // The perspective the node's camera adds in its own space (identity for
    // the default camera). The content is seen from the eye looking at the
    // centre, both relative to the anchor point; a point at view depth z
    // shrinks by f / (f + z), f the 2D projection's eye distance
    // (window height / 1.1566). Given as the affine map closest to that view
    // (exact at the anchor and along the two axes through it).
    AffineTransform cameraTransform() const;

    // Debug name (class name) for dumps; screens override.
    virtual const char* className() const { return "Node"; }

protected:
    void sortChildrenIfNeeded() const;
    void visitChildren(Renderer& r, const AffineTransform& world, float opacity, bool negative);

    Point position_;
    Point anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1, rotation_ = 0, skewX_ = 0, skewY_ = 0;
    bool visible_ = true;
    bool ignoreAnchor_ = false;
    bool running_ = false;
    bool cascadeOpacity_ = false;
    mutable bool dirty_ = true;
    int tag_ = -1;
    int zOrder_ = 0;
    long arrival_ = 0;
    uint8_t opacity_ = 255;
    Color3B color_;
    void* userData_ = nullptr;
    Node* parent_ = nullptr;
    mutable std::vector<Node*> children_;
    mutable bool childrenSorted_ = true;
    long nextArrival_ = 0;
    Camera camera_;
    GridBase* grid_ = nullptr;
    Texture* gridTarget_ = nullptr;  // offscreen picture for the grid, kept between frames

private:
    void visitThroughGrid(Renderer& r, const AffineTransform& world, float opacity);
};

inline constexpr int kNoTag = -1;

}  // namespace engine
