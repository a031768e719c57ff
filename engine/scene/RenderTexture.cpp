// Render-to-texture and whole-tree capture.
#include <algorithm>
#include <cmath>

#include "engine/base/FileUtils.h"
#include "engine/base/GLView.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/render/RendererInterface.h"
#include "engine/render/Texture.h"
#include "engine/render/image/Image.h"
#include "engine/scene/Node.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"

namespace engine {

// Gives a node an offscreen texture to draw into, shown by a child sprite, and captures a node
// tree as an image. create() converts points to pixels with the current view scale, so the texture
// follows the display density while the node keeps its size in points. begin() and end() push and
// pop the texture as the renderer's target and must be paired around the drawing. The pixels can
// then be read back or saved as a PNG. captureNode() does the same with a temporary target.
RenderTexture* RenderTexture::create(int widthPoints, int heightPoints) {
    if (widthPoints <= 0 || heightPoints <= 0) {
        ENGINE_MISUSE("RenderTexture: bad size %d x %d", widthPoints, heightPoints);
        return nullptr;
    }
    Renderer& r = renderer();
    const GLView::Viewport view = GLView::shared().viewportOn(r.surfacePixels());
    int w = std::max(1, int(std::lround(float(widthPoints) * view.scaleX)));
    int h = std::max(1, int(std::lround(float(heightPoints) * view.scaleY)));
    Texture* target = r.createRenderTarget(w, h);
    if (!target) {
        ENGINE_LOG("RenderTexture: the renderer gave no %d x %d target", w, h);
        return nullptr;
    }
    auto* rt = new RenderTexture();
    // No retain here: the node takes over the reference that came with the new target, and the
    // destructor releases it.
    rt->texture_ = target;
    rt->anchor_ = Point(0.5f, 0.5f);
    rt->setContentSize(Size(float(widthPoints), float(heightPoints)));
    rt->sprite_ = Sprite::createWithTexture(target);
    // This reference belongs to sprite_ itself, so the pointer stays valid even if the sprite is
    // removed from the children.
    rt->sprite_->retain();
    // The picture covers the node's box in points whatever its pixel density.
    rt->sprite_->setContentSize(rt->getContentSize());
    // Sprites start with a centred anchor; the bottom-left one lines the picture up with the
    // node's box.
    rt->sprite_->setAnchorPoint(Point(0, 0));
    rt->addChild(rt->sprite_);
    rt->autorelease();
    return rt;
}

RenderTexture::~RenderTexture() {
    if (sprite_) sprite_->release();
    if (texture_) texture_->release();
}

void RenderTexture::begin() { beginWithClear(Color4B{0, 0, 0, 0}); }

void RenderTexture::beginWithClear(Color4B color) { renderer().pushTarget(texture_, true, color); }

void RenderTexture::end() { renderer().popTarget(); }

Image RenderTexture::readPixels() const { return renderer().readTexture(texture_); }

bool RenderTexture::saveToFile(const std::string& fileName) const {
    // Two dots in a row are refused anywhere in the name, so "a..b.png" fails as well.
    if (fileName.empty() || fileName.find("..") != std::string::npos) {
        ENGINE_MISUSE("RenderTexture: bad file name \"%s\"", fileName.c_str());
        return false;
    }
    // Checked before readPixels(), so no readback is spent on a picture that can't be stored.
    if (FileUtils::writableDir().empty()) {
        Log::write(kFailedWriteSeverity, kEngineTag, "RenderTexture: no writable directory; %s not saved", fileName.c_str());
        return false;
    }
    // The name is appended as it is, so the directory has to end with its own separator.
    std::string path = FileUtils::writableDir() + fileName;
    bool ok = renderer().savePng(readPixels(), path);
    if (!ok) Log::write(kFailedWriteSeverity, kEngineTag, "RenderTexture: could not save %s", path.c_str());
    return ok;
}

Image captureNode(Node* root) {
    Renderer& r = renderer();
    // The window's picture: the design area's pixels, without bars.
    const GLView::Viewport view = GLView::shared().viewportOn(r.surfacePixels());
    Texture* target = r.createRenderTarget(int(std::lround(view.widthPixels)), int(std::lround(view.heightPixels)));
    if (!target) {
        ENGINE_LOG("captureNode: the renderer gave no target");
        // Without a target the current surface is returned instead, and root is not drawn.
        return r.readSurface();
    }
    r.pushTarget(target, true, Color4B{0, 0, 0, 255});
    if (root) {
        // Starting from the parent's world transform puts a nested root where it stands in the
        // window. Opacity starts at 1, so that of its ancestors is not applied.
        AffineTransform parent = root->getParent() ? root->getParent()->nodeToWorldTransform() : AffineTransform::identity();
        root->visit(r, parent, 1.0f);
    }
    r.popTarget();
    Image image = r.readTexture(target);
    // The image has been read by now, so the temporary target can go.
    target->release();
    return image;
}

}  // namespace engine
