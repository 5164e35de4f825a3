/*
 * Renders a label to a texture and draws it as tinted quads. Draw converts the label's settings to
 * output pixels in a Layout and calls Rebuild only when that differs from the one last built.
 * Rebuild leaves the texture and its pixel size behind, which Draw divides by the canvas scale to
 * place the text in reference units.
 */
#include "engine/ui/Text.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Painter.h"
#include "engine/render/RenderSystem.h"

namespace engine {

namespace {

constexpr float kBestFitStep = 0.9f;

// Column and Row rely on TextAnchor listing its values row by row, three to a row: MiddleRight is
// 5, so column 2 and row 1.
int Column(TextAnchor a) { return static_cast<int>(a) % 3; }  // 0 left, 1 centre, 2 right
int Row(TextAnchor a) { return static_cast<int>(a) / 3; }     // 0 upper, 1 middle, 2 lower

int WrapAlign(int column) {
    if (column == 1) return TTF_WRAPPED_ALIGN_CENTER;
    return column == 2 ? TTF_WRAPPED_ALIGN_RIGHT : TTF_WRAPPED_ALIGN_LEFT;
}

// One line is rendered as tight as its glyphs, so alignment places the ink itself; wrapped text comes
// back as wide as the wrap, its lines aligned inside by SDL_ttf.
SDL_Surface* RenderWhite(const Font& font, const std::string& text, int wrapWidth) {
    const SDL_Color white{255, 255, 255, 255};
    int width = 0;
    const bool oneLine = text.find('\n') == std::string::npos &&
                         (wrapWidth == 0 || (TTF_SizeUTF8(font.Sdl(), text.c_str(), &width, nullptr) == 0 &&
                                             width <= wrapWidth));
    // A wrap width of 0 with a line break in the text goes to the wrapped call, where SDL_ttf then
    // breaks at the newlines alone.
    if (oneLine) return TTF_RenderUTF8_Blended(font.Sdl(), text.c_str(), white);
    return TTF_RenderUTF8_Blended_Wrapped(font.Sdl(), text.c_str(), white, wrapWidth);
}

}  // namespace

void Text::Rebuild(RenderSystem& render, const Layout& layout) {
    // Stored before anything can fail, so a text that cannot be rendered is tried once and not
    // again at every draw until its layout changes.
    built_ = layout;
    texture_.reset();
    renderedWidth_ = 0;
    renderedHeight_ = 0;
    if (layout.text.empty()) return;
    // Taking the smaller of the two keeps a minimum above the wanted size from enlarging the text.
    const int smallest =
        layout.fitHeight > 0 ? std::min(layout.pixelSize, layout.minPixelSize) : layout.pixelSize;
    int size = layout.pixelSize;
    while (true) {
        std::shared_ptr<Font> font = render.LoadFont(size);
        if (!font) return;
        TTF_SetFontWrappedAlign(font->Sdl(), WrapAlign(layout.align));
        SDL_Surface* surface = RenderWhite(*font, layout.text, layout.wrapWidth);
        if (!surface) {
            LogError("Text: cannot render \"" + layout.text + "\": " + TTF_GetError());
            return;
        }
        const bool tooBig = layout.fitHeight > 0 && (surface->h > layout.fitHeight ||
                                                     (layout.fitWidth > 0 && surface->w > layout.fitWidth));
        // At the smallest size the text is accepted even if it still overflows, which ends the
        // loop.
        if (tooBig && size > smallest) {
            SDL_FreeSurface(surface);
            // Rounding down makes each try at least one pixel smaller: 32 goes to 28, 25, 22 and
            // so on, stopping at `smallest`.
            size = std::max(smallest, static_cast<int>(std::floor(size * kBestFitStep)));
            continue;
        }
        texture_ = render.TextureFromSurface(surface);
        renderedWidth_ = surface->w;
        renderedHeight_ = surface->h;
        SDL_FreeSurface(surface);
        return;
    }
}

void Text::Draw(const UiDrawContext& context) {
    const float scale = context.canvasScale > 0.0f ? context.canvasScale : 1.0f;
    Layout layout;
    layout.text = text;
    layout.pixelSize = std::max(1, static_cast<int>(std::lround(fontSize * scale)));
    const int widthPx = std::max(1, static_cast<int>(std::floor(context.rect.width * scale)));
    layout.wrapWidth = wrap ? widthPx : 0;
    if (bestFit) {
        // Wrapped text comes back as wide as the wrap, so its width says nothing about the fit and
        // the height alone decides.
        layout.fitWidth = wrap ? 0 : widthPx;
        layout.fitHeight = std::max(1, static_cast<int>(std::floor(context.rect.height * scale)));
        layout.minPixelSize = std::max(1, static_cast<int>(std::lround(minFontSize * scale)));
    }
    layout.align = Column(alignment);
    if (!built_ || !(*built_ == layout)) Rebuild(context.render, layout);
    if (!texture_) return;

    const Color tint = DrawColor(context.alpha);
    if (tint.a <= 0.0f) return;
    const Rect& r = context.rect;
    const float w = static_cast<float>(renderedWidth_) / scale;
    const float h = static_cast<float>(renderedHeight_) / scale;
    const int column = Column(alignment);
    const int row = Row(alignment);
    const float x = column == 0 ? r.x : column == 1 ? r.x + (r.width - w) * 0.5f : r.x + r.width - w;
    // y grows upwards here, so the upper row hangs from r.y + r.height and the lower row stands on
    // r.y.
    const float y = row == 0 ? r.y + r.height - h : row == 1 ? r.y + (r.height - h) * 0.5f : r.y;

    // Shadow, outline and glyphs are copies of the one texture, each tinted on its own.
    Painter& painter = context.render.painter();
    auto copyAt = [&](float dx, float dy, Color c) {
        painter.DrawQuad(texture_.get(), UvRect{}, context.toPixels, {x + dx, y + dy, w, h}, c);
    };
    // The effects keep their own alpha but fade with the canvas groups and the state tint.
    const float groupAlpha = context.alpha * stateTint.a;
    if (shadowColor) {
        const Color c = *shadowColor;
        copyAt(effectDistance.x, effectDistance.y, {c.r, c.g, c.b, c.a * groupAlpha});
    }
    if (outlineColor) {
        const Color c{outlineColor->r, outlineColor->g, outlineColor->b, outlineColor->a * groupAlpha};
        // The outline is eight copies around the centre at the larger of the two distances; the
        // glyphs are drawn last to cover the middle.
        const float d = std::max(std::abs(effectDistance.x), std::abs(effectDistance.y));
        for (int i = -1; i <= 1; ++i)
            for (int j = -1; j <= 1; ++j)
                if (i != 0 || j != 0) copyAt(d * i, d * j, c);
    }
    copyAt(0.0f, 0.0f, tint);
}

}  // namespace engine
