// A line or box of TrueType text, drawn as a sprite of its rasterised picture.
#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/render/image/Image.h"
#include "engine/scene/Sprite.h"

namespace engine {

class Renderer;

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

}  // namespace engine
