#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"

namespace engine {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// A label: UTF-8 text in the game's font, fontSize in reference pixels, placed in the element's
// rectangle by `alignment` and wrapped at its width. The glyphs are rendered once, in white, into a
// texture kept until the text, size or layout changes; colour, shadow and outline are tints of that one
// texture, so recolouring a label costs nothing. bestFit shrinks the size (down to minFontSize) until
// the text fits the rectangle. Labels let pointer hits through unless raycastTarget is set.
class Text : public Cloneable<Text, Graphic> {
public:
    Text() { raycastTarget = false; }

    std::string text;
    int fontSize = 32;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = true;
    bool bestFit = false;
    int minFontSize = 10;
    std::optional<Color> outlineColor;
    std::optional<Color> shadowColor;
    Vec2 effectDistance{2.0f, -2.0f};  // reference pixels; the shadow's offset and the outline's width

    void Draw(const UiDrawContext& context) override;

    // Size of the rendered text in output pixels, after the last draw (0 x 0 before it).
    int RenderedWidth() const { return renderedWidth_; }
    int RenderedHeight() const { return renderedHeight_; }

private:
    struct Layout {
        std::string text;
        int pixelSize = 0;
        int minPixelSize = 0;
        int wrapWidth = 0;
        int fitWidth = 0;
        int fitHeight = 0;
        int align = 0;
        bool operator==(const Layout&) const = default;
    };

    void Rebuild(RenderSystem& render, const Layout& layout);

    std::optional<Layout> built_;
    std::shared_ptr<Texture> texture_;
    int renderedWidth_ = 0;
    int renderedHeight_ = 0;
};

}  // namespace engine
