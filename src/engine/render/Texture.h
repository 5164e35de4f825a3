#pragma once

#include <memory>

struct SDL_Texture;

namespace engine {

// An SDL texture shared by sprites and labels. SDL frees every texture with its renderer, so a texture
// that outlives the RenderSystem (a sprite kept by a test after the engine is gone) must not free itself
// again: it watches the renderer's lifetime token and only destroys the texture while the renderer lives.
class Texture {
public:
    Texture(SDL_Texture* texture, int width, int height, std::weak_ptr<const void> rendererAlive);
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    ~Texture();

    SDL_Texture* Sdl() const { return texture_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    SDL_Texture* texture_;
    int width_;
    int height_;
    std::weak_ptr<const void> rendererAlive_;
};

}  // namespace engine
