// Render-to-texture and whole-tree capture.
#include <algorithm>
#include <cmath>

#include "engine/base/GLView.h"
#include "engine/scene/Scene.h"

namespace engine {

RenderTexture* RenderTexture::create(int widthPoints, int heightPoints) {
    if (widthPoints <= 0 || heightPoints <= 0) {
        ENGINE_MISUSE("RenderTexture: bad size %d x %d", widthPoints, heightPoints);
        return nullptr;
    }
    Renderer& r = renderer();
    Size win = GLView::shared().designResolutionSize();
    Size surface = r.surfacePixels();
    float sx = win.width > 0 ? surface.width / win.width : 1, sy = win.height > 0 ? surface.height / win.height : 1;
    int w = std::max(1, int(std::lround(float(widthPoints) * sx)));
    int h = std::max(1, int(std::lround(float(heightPoints) * sy)));
    Texture* target = r.createRenderTarget(w, h);
    if (!target) {
        ENGINE_LOG("RenderTexture: the renderer gave no %d x %d target", w, h);
        return nullptr;
    }
    auto* rt = new RenderTexture();
    rt->texture_ = target;
    rt->anchor_ = Point(0.5f, 0.5f);
    rt->setContentSize(Size(float(widthPoints), float(heightPoints)));
    rt->sprite_ = Sprite::createWithTexture(target);
    rt->sprite_->retain();
    // The picture covers the node's box in points whatever its pixel density.
    rt->sprite_->setContentSize(rt->getContentSize());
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
    if (fileName.empty() || fileName.find("..") != std::string::npos) {
        ENGINE_MISUSE("RenderTexture: bad file name \"%s\"", fileName.c_str());
        return false;
    }
    if (FileUtils::writableDir().empty()) {
        Log::write(kFailedWriteSeverity, kEngineTag, "RenderTexture: no writable directory; %s not saved", fileName.c_str());
        return false;
    }
    std::string path = FileUtils::writableDir() + fileName;
    bool ok = renderer().savePng(readPixels(), path);
    if (!ok) Log::write(kFailedWriteSeverity, kEngineTag, "RenderTexture: could not save %s", path.c_str());
    return ok;
}

Image captureNode(Node* root) {
    Renderer& r = renderer();
    Size surface = r.surfacePixels();
    Texture* target = r.createRenderTarget(int(surface.width), int(surface.height));
    if (!target) {
        ENGINE_LOG("captureNode: the renderer gave no target");
        return r.readSurface();
    }
    r.pushTarget(target, true, Color4B{0, 0, 0, 255});
    if (root) {
        AffineTransform parent = root->getParent() ? root->getParent()->nodeToWorldTransform() : AffineTransform::identity();
        root->visit(r, parent, 1.0f);
    }
    r.popTarget();
    Image image = r.readTexture(target);
    target->release();
    return image;
}

}  // namespace engine
