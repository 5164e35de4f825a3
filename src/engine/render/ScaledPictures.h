#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class Texture;

// Scaled pictures for SDL's software renderer. A scaled copy that is blended or tinted goes through its
// slow general path: on every copy it makes scratch surfaces, converts the picture, stretches it and frees
// them again. A picture shown at one size frame after frame (a panel's card, the title, the pillars) is
// stretched once into a scratch picture of that size, the second time it is asked for, and from then on
// only copied. Scratch pictures left unused for a while are freed; together they stay within a budget.
class ScaledPictures {
public:
    explicit ScaledPictures(SDL_Renderer* renderer) : renderer_(renderer) {}
    ScaledPictures(const ScaledPictures&) = delete;
    ScaledPictures& operator=(const ScaledPictures&) = delete;
    ~ScaledPictures();

    // `src` of `texture` stretched to `width` x `height`, as a picture of exactly that size to copy
    // unscaled; null when it is not kept (too small, asked for the first time, over the budget, or SDL
    // cannot make it), and the copy is drawn scaled as ever.
    SDL_Texture* Picture(const Texture& texture, const SDL_Rect& src, int width, int height);
    // Once a frame: scratch pictures left unused too long are freed.
    void Age();

private:
    struct Kept {
        std::uint64_t serial = 0;  // the texture's when stretched
        SDL_Rect src{};
        int width = 0;
        int height = 0;
        SDL_Texture* scratch = nullptr;  // none yet: seen once
        int idleFrames = 0;
    };

    SDL_Texture* Stretch(const Texture& texture, const SDL_Rect& src, int width, int height);

    SDL_Renderer* renderer_;
    std::vector<Kept> kept_;
    std::size_t keptBytes_ = 0;
};

}  // namespace engine
