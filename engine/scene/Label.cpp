// TrueType labels. Layout is measured at once; the picture is made only when
// the label is first drawn (and again after a change), so headless runs never
// rasterise text.
#include <algorithm>
#include <set>

#include "engine/base/FileUtils.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/render/RendererInterface.h"
#include "engine/render/Texture.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"

namespace engine {

namespace {
bool hasExtension(const std::string& name) {
    size_t slash = name.find_last_of('/');
    size_t dot = name.find_last_of('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash) && dot + 1 < name.size();
}

// Resolves a font name to its asset name (read later with FileUtils::readAsset,
// from a directory or the package); a missing font logs once per file name and
// gives "" (the default font).
std::string resolveFont(const std::string& fontName) {
    if (fontName.empty()) return "";
    std::string file = hasExtension(fontName) ? fontName : fontName + ".ttf";
    if (FileUtils::assetExists(file)) return file;
    static auto* reported = new std::set<std::string>();  // never destroyed: labels are made at exit too
    if (reported->insert(file).second) Log::write(kBadInputSeverity, kEngineTag, "missing file: %s", file.c_str());
    return "";
}
}  // namespace

Label* Label::create(const std::string& text, const std::string& fontName, float fontSize) {
    return create(text, fontName, fontSize, Size(), Center);
}

Label* Label::create(const std::string& text, const std::string& fontName, float fontSize, const Size& dimensions,
                     Alignment alignment) {
    auto* label = new Label();
    if (!label->initLabel(text, fontName, fontSize, dimensions, alignment)) {
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

bool Label::initLabel(const std::string& text, const std::string& fontName, float fontSize, const Size& dimensions,
                      Alignment alignment) {
    if (!init()) return false;
    if (!(fontSize > 0) || fontSize > 1000) {
        ENGINE_MISUSE("Label: bad font size %g, using 12", fontSize);
        fontSize = 12;
    }
    int align = int(alignment);
    if (align < Left || align > Right) {
        ENGINE_MISUSE("Label: bad alignment %d, centring", align);
        align = Center;
    }
    text_ = text;
    style_.fontPath = resolveFont(fontName);
    style_.size = fontSize;
    style_.dimensions = Size(std::max(0.0f, dimensions.width), std::max(0.0f, dimensions.height));
    style_.alignment = align;
    refresh();
    return true;
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    refresh();
}

void Label::refresh() {
    Size measured = renderer().measureText(text_, style_);
    Size size = measured;
    if (style_.dimensions.width > 0) size.width = style_.dimensions.width;
    if (style_.dimensions.height > 0) size.height = style_.dimensions.height;
    setContentSize(size);
    textureStale_ = true;
}

void Label::draw(Renderer& r, const AffineTransform& toWindow, float opacity) {
    if (textureStale_) {
        textureStale_ = false;
        Texture* tex = text_.empty() ? nullptr : r.createTextureFromText(text_, style_);
        setTexture(tex);
        if (tex) tex->release();  // setTexture holds it
        // The picture covers the content box whatever its pixel density.
        textureRect_ = tex ? Rect(0, 0, float(tex->width()), float(tex->height())) : Rect();
    }
    Sprite::draw(r, toWindow, opacity);
}

}  // namespace engine
