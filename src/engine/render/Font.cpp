/*
 * Closes the TTF_Font on destruction, unless it is null or the ttfAlive_ owner is already gone.
 */
#include "engine/render/Font.h"

#include <SDL_ttf.h>

namespace engine {

Font::Font(TTF_Font* font, int pointSize, std::weak_ptr<const void> ttfAlive)
    : font_(font), pointSize_(pointSize), ttfAlive_(std::move(ttfAlive)) {}

Font::~Font() {
    if (font_ && !ttfAlive_.expired()) TTF_CloseFont(font_);
}

}  // namespace engine
