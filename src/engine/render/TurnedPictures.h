#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Affine2.h"
#include "engine/render/Mesh.h"

namespace engine {

class Texture;

// Turned pictures for SDL's software renderer. It blends a textured triangle pixel by pixel through a
// slow general path, but copies texels straight when nothing is blended or tinted; so a turned picture is
// drawn that way into a scratch picture of its bounds and then blended onto the frame as a copy, tinted
// there. While the same picture stays turned the same way (the rays and the spinner while the game clock
// is stopped) only the copy is made again; from its third frame on its tint is drawn into the scratch
// picture too, as a tinted copy blends several times slower than a plain one. Scratch pictures left
// unused for a while are freed.
class TurnedPictures {
public:
    explicit TurnedPictures(SDL_Renderer* renderer) : renderer_(renderer) {}
    TurnedPictures(const TurnedPictures&) = delete;
    TurnedPictures& operator=(const TurnedPictures&) = delete;
    ~TurnedPictures();

    // The copy that shows what shows inside `view` of `texture`'s region `uv` over `local`, mapped to
    // viewport pixels by `toPixels` and tinted by `tint`.
    struct Copy {
        SDL_Texture* scratch = nullptr;  // none when nothing shows
        SDL_Rect src{};
        SDL_Rect dst{};
        SDL_Color tint{255, 255, 255, 255};
    };
    // False when no scratch picture can be made.
    bool Draw(const Texture& texture, const UvRect& uv, const Affine2& toPixels, const Rect& local,
              SDL_Color tint, const SDL_Rect& view, Copy& copy);
    // Once a frame: scratch pictures left unused too long are freed.
    void Age();

private:
    struct Picture {
        std::uint64_t serial = 0;  // the texture's when drawn; 0 matches no texture
        UvRect uv;
        Affine2 toPixels;
        Rect local;
        SDL_Rect bounds{};
        SDL_Texture* scratch = nullptr;
        Uint32 format = 0;
        int width = 0;  // the scratch's size, at least the bounds'
        int height = 0;
        int idleFrames = 0;
        int steadyFrames = 0;  // frames in a row shown with the same tint
        SDL_Color lastTint{255, 255, 255, 255};
        SDL_Color tinted{255, 255, 255, 255};  // the tint drawn into the scratch
    };
    Picture* Find(const Texture& texture, const UvRect& uv, const Affine2& toPixels, const Rect& local,
                  const SDL_Rect& bounds);
    Picture* Reuse(const Texture& texture, const Rect& local);
    // Draws the picture into its scratch, tinted by `tint`.
    bool Redraw(Picture& picture, const Texture& texture, SDL_Color tint);
    // The picture matches no texture any more; false, for the draw that failed.
    static bool Forget(Picture& picture);

    SDL_Renderer* renderer_;
    std::vector<Picture> pictures_;
    Mesh mesh_;
};

}  // namespace engine
