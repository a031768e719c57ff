// The scene graph: nodes, scenes, layers, sprites, menus, labels, particle
// systems, render textures and progress timers.
//
// Coordinates: a node's position is in its parent's space, in points. The
// anchor point is a fraction of the content size; it is the pivot of scale and
// rotation and, unless the node ignores it for positioning, the point that
// sits at the position. Rotation is in degrees, clockwise.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Base.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"

namespace engine {

class Action;
class Scheduler;
class GridBase;
class Scene;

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

// ------------------------------------------------------------------ scenes

// A scene ignores the anchor point for positioning and is the window's size.
// Every scene constructed calls the construction hook (set through
// Director::setSceneConstructionHook).
class Scene : public Node {
public:
    static Scene* create();
    Scene();
    bool init() override;
    const char* className() const override { return "Scene"; }
    // True for transition scenes.
    virtual bool isTransition() const { return false; }
    static void setConstructionHook(std::function<void(Scene*)> hook);
    static void runConstructionHook(Scene* scene);
};

// A full-window node that can take touches and the back key. Touch handling
// starts when the layer enters the stage with touches on and stops when it
// leaves; registerWithTouchDispatcher decides how (default: multi-touch, 0).
class Layer : public Node, public SingleTouchHandler, public MultiTouchHandler, public BackKeyHandler {
public:
    static Layer* create();
    Layer();
    ~Layer() override;
    bool init() override;
    const char* className() const override { return "Layer"; }

    void setTouchEnabled(bool on);
    bool isTouchEnabled() const { return touchEnabled_; }
    void setBackKeyEnabled(bool on);
    bool isBackKeyEnabled() const { return backKeyEnabled_; }
    virtual void registerWithTouchDispatcher();
    virtual void unregisterFromTouchDispatcher();

    void onEnter() override;
    void onExit() override;

    bool onTouchBegan(Touch*) override { return false; }
    void onBackKey() override {}

protected:
    bool touchEnabled_ = false;
    bool backKeyEnabled_ = false;
};

class LayerColor : public Layer {
public:
    // Window-sized, filled with the colour.
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool initWithColor(const Color4B& color, float width, float height);
    void draw(Renderer& r, const AffineTransform& toWindow, float opacity) override;
    const char* className() const override { return "LayerColor"; }
};

// ------------------------------------------------------------------ sprites

class SpriteFrame : public Ref {
public:
    static SpriteFrame* create(Texture* texture, const Rect& rectPixels);
    SpriteFrame(Texture* texture, const Rect& rect);
    ~SpriteFrame() override;
    Texture* texture() const { return texture_; }
    const Rect& rect() const { return rect_; }

private:
    Texture* texture_;
    Rect rect_;
};

class SpriteFrameCache {
public:
    static SpriteFrameCache& shared();
    void addFrame(SpriteFrame* frame, const std::string& name);
    SpriteFrame* find(const std::string& name) const;  // nullptr when absent
    void removeAll();

private:
    std::map<std::string, SpriteFrame*> frames_;
};

class Sprite : public Node {
public:
    // From a picture file through the texture cache. A missing file logs once
    // (in the cache) and gives a sprite with an empty picture.
    static Sprite* create(const std::string& fileName);
    static Sprite* createWithTexture(Texture* texture);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);  // nullptr for null frame
    static Sprite* createWithSpriteFrameName(const std::string& name);  // nullptr when absent
    Sprite();
    ~Sprite() override;
    bool initWithTexture(Texture* texture, const Rect& rectPixels);
    const char* className() const override { return "Sprite"; }

    // Swaps the picture; the texture rectangle stays as it was.
    void setTexture(Texture* texture);
    Texture* getTexture() const { return texture_; }
    void setTextureRect(const Rect& rectPixels);
    const Rect& getTextureRect() const { return textureRect_; }
    void setDisplayFrame(SpriteFrame* frame);
    void setFlipX(bool f) { flipX_ = f; }
    void setFlipY(bool f) { flipY_ = f; }
    bool isFlipX() const { return flipX_; }
    bool isFlipY() const { return flipY_; }
    void setBlendMode(BlendMode b) { blend_ = b; }
    void draw(Renderer& r, const AffineTransform& toWindow, float opacity) override;

protected:
    Texture* texture_ = nullptr;
    Rect textureRect_;
    bool flipX_ = false, flipY_ = false;
    BlendMode blend_ = BlendMode::Alpha;
};

// ------------------------------------------------------------------ labels

// TrueType label. The font name is looked up as an asset file: "<name>" when it
// has an extension, else "<name>.ttf"; a missing font logs one line
// "missing file: <name>" and the default font is used.
class Label : public Sprite {
public:
    enum Alignment { Left = 0, Center = 1, Right = 2 };
    static Label* create(const std::string& text, const std::string& fontName, float fontSize);
    static Label* create(const std::string& text, const std::string& fontName, float fontSize,
                         const Size& dimensions, Alignment alignment);
    const char* className() const override { return "Label"; }
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    float fontSize() const { return style_.size; }
    void draw(Renderer& r, const AffineTransform& toWindow, float opacity) override;

private:
    bool initLabel(const std::string& text, const std::string& fontName, float fontSize,
                   const Size& dimensions, Alignment alignment);
    void refresh();  // re-measures; the texture is made lazily at draw
    std::string text_;
    TextStyle style_;
    bool textureStale_ = true;
};

// ------------------------------------------------------------------ menus

class MenuItem : public Node {
public:
    static MenuItem* create(Ref* target, SelectorMenu selector);
    MenuItem();
    const char* className() const override { return "MenuItem"; }
    void setTarget(Ref* target, SelectorMenu selector) { target_ = target; selector_ = selector; }
    virtual void activate();  // calls the callback with this item, when enabled
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    bool isSelected() const { return selected_; }
    virtual void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    Rect rect() const;  // bounding box in the menu's space

protected:
    Ref* target_ = nullptr;  // not retained
    SelectorMenu selector_ = nullptr;
    bool selected_ = false;
    bool enabled_ = true;
};

// Shows the normal picture, the selected one while held, the disabled one
// (when given) while disabled.
class MenuItemImage : public MenuItem {
public:
    static MenuItemImage* create(const std::string& normal, const std::string& selected);
    static MenuItemImage* create(const std::string& normal, const std::string& selected, Ref* target, SelectorMenu selector);
    static MenuItemImage* create(const std::string& normal, const std::string& selected, const std::string& disabled);
    static MenuItemImage* create(const std::string& normal, const std::string& selected, const std::string& disabled,
                                 Ref* target, SelectorMenu selector);
    bool initWithFiles(const std::string& normal, const std::string& selected, const std::string& disabled,
                       Ref* target, SelectorMenu selector);
    const char* className() const override { return "MenuItemImage"; }
    void setNormalImage(Sprite* sprite);
    void setSelectedImage(Sprite* sprite);
    void setDisabledImage(Sprite* sprite);
    Sprite* getNormalImage() const { return normal_; }
    Sprite* getSelectedImage() const { return selectedImage_; }
    Sprite* getDisabledImage() const { return disabled_; }
    void selected() override;
    void unselected() override;
    void setEnabled(bool on) override;

private:
    void updateImagesVisibility();
    Sprite* normal_ = nullptr;
    Sprite* selectedImage_ = nullptr;
    Sprite* disabled_ = nullptr;
};

// A layer of menu items. It registers a single-touch handler at the menu
// priority with swallowing; a press on an enabled item enters tracking and
// selects it, moves reselect the item under the finger, and the release
// activates the selected item.
class Menu : public Layer {
public:
    enum class State { Waiting, Tracking };
    static Menu* create();
    static Menu* createWithArray(Array* items);
    static Menu* createWithItem(MenuItem* item);
    bool initWithArray(Array* items);
    const char* className() const override { return "Menu"; }

    void addChild(Node* child) override { Layer::addChild(child); }
    void addChild(Node* child, int zOrder) override { Layer::addChild(child, zOrder); }
    void addChild(Node* child, int zOrder, int tag) override;

    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    State state() const { return state_; }
    MenuItem* selectedItem() const { return selectedItem_; }

    void alignItemsHorizontally();
    void alignItemsHorizontallyWithPadding(float padding);
    void alignItemsVertically();
    void alignItemsVerticallyWithPadding(float padding);

    void registerWithTouchDispatcher() override;
    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;
    void onExit() override;

    // The enabled, visible item under a touch, or nullptr.
    MenuItem* itemForTouch(Touch* touch) const;
    // True when the menu and every ancestor are visible.
    bool isVisibleInTree() const;

protected:
    // The selected item, or nullptr when it has been taken out of the menu
    // (and maybe freed) while the finger was down: only pointers are compared.
    MenuItem* selectedStillHeld() const;

    State state_ = State::Waiting;
    MenuItem* selectedItem_ = nullptr;
    bool enabled_ = true;
};

// ------------------------------------------------------------------ particles

struct ParticleDefinition;  // parsed property list, see Particles.h

// A particle system drawn as textured quads. Loaded from an XML property-list
// file; a missing or bad file logs one line and gives an empty system that
// emits nothing.
class ParticleSystem : public Node {
public:
    // The window area one system's particles may cover in a frame, in windows
    // (each particle's bounds cut to the window): filling costs by the pixel,
    // and a file of 10,000 huge particles must not stall the frame. Particles
    // past it are not drawn that frame, and the system logs that once.
    static constexpr int kMaxCoveredWindows = 4;
    static ParticleSystem* create(const std::string& plistFile);
    ~ParticleSystem() override;
    const char* className() const override { return "ParticleSystem"; }
    void update(float dt) override;
    void draw(Renderer& r, const AffineTransform& toWindow, float opacity) override;
    void onEnter() override;
    void onExit() override;
    void stopSystem();
    void resetSystem();
    bool isActive() const;
    unsigned particleCount() const;
    bool isEmptyDefinition() const;  // true when the file could not be used
    float duration() const;          // -1 for endless
    struct Impl;
    // What create runs after construction: loads the file (same failure rule).
    // Subclasses (the kit's particle wrapper) construct and then call it.
    bool initWithFile(const std::string& plistFile);

protected:
    ParticleSystem();

private:
    Impl* impl_ = nullptr;
};

// ------------------------------------------------------------------ render texture

class RenderTexture : public Node {
public:
    // Size in window points; the pixel size follows the surface scale.
    static RenderTexture* create(int widthPoints, int heightPoints);
    ~RenderTexture() override;
    const char* className() const override { return "RenderTexture"; }
    void begin();                          // clears to transparent
    void beginWithClear(Color4B color);
    void end();
    Texture* texture() const { return texture_; }
    Sprite* sprite() const { return sprite_; }  // shows the texture (flipped right)
    Image readPixels() const;              // rows top to bottom
    // Saves into the writable directory; true on success.
    bool saveToFile(const std::string& fileName) const;

private:
    Texture* texture_ = nullptr;
    Sprite* sprite_ = nullptr;
};

// Draws the scene graph under root into a fresh image of the surface size,
// whatever the host's drawing switch says.
Image captureNode(Node* root);

// ------------------------------------------------------------------ progress timer

class ProgressTimer : public Node {
public:
    enum class Type { Radial, Bar };
    static ProgressTimer* create(Sprite* sprite);
    ~ProgressTimer() override;
    const char* className() const override { return "ProgressTimer"; }
    void setSprite(Sprite* sprite);  // retains
    Sprite* getSprite() const { return sprite_; }
    void setType(Type t) { type_ = t; }
    Type getType() const { return type_; }
    void setPercentage(float p);  // clamped 0..100
    float getPercentage() const { return percentage_; }
    void setReverseDirection(bool r) { reverse_ = r; }
    void setMidpoint(const Point& p) { midpoint_ = p; }
    const Point& getMidpoint() const { return midpoint_; }
    void setBarChangeRate(const Point& p) { barChangeRate_ = p; }
    const Point& getBarChangeRate() const { return barChangeRate_; }
    void draw(Renderer& r, const AffineTransform& toWindow, float opacity) override;

    // The shape draw() makes, in the timer's content space (points), with the
    // sprite's texture coordinates and colour; empty at 0 % or without a
    // sprite. Bar: one quad, the part of the picture the percentage uncovers
    // (grown from the midpoint along the change rate's axes). Radial: a fan
    // around the midpoint, clockwise from twelve o'clock (anticlockwise when
    // reversed).
    struct Geometry {
        std::vector<Vertex> vertices;
        std::vector<int> indices;  // triangles
    };
    Geometry geometry(float opacity = 1.0f) const;

private:
    Sprite* sprite_ = nullptr;
    Type type_ = Type::Radial;
    float percentage_ = 0;
    bool reverse_ = false;
    Point midpoint_{0.5f, 0.5f};
    Point barChangeRate_{1, 1};
};

}  // namespace engine
