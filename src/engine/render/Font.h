#pragma once

#include <memory>

typedef struct _TTF_Font TTF_Font;

namespace engine {

// One loaded size of the game's typeface. Like textures, it is closed only while the RenderSystem (which
// owns SDL_ttf) is alive.
class Font {
public:
    Font(TTF_Font* font, int pointSize, std::weak_ptr<const void> ttfAlive);
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    ~Font();

    TTF_Font* Sdl() const { return font_; }
    int PointSize() const { return pointSize_; }

private:
    TTF_Font* font_;
    int pointSize_;
    std::weak_ptr<const void> ttfAlive_;
};

}  // namespace engine
