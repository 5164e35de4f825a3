#pragma once

#include <SDL.h>

#include <vector>

namespace engine {

// Translucent fills for SDL's software renderer. It blends a filled rectangle pixel by pixel in plain C,
// while a copy of a picture without an alpha channel under a constant alpha takes a blitter several times
// faster; so a translucent fill (a dim overlay) becomes copies of a small opaque tile of its colour. One
// tile per colour, freed once no fill has used it for a while.
class ShadeTiles {
public:
    explicit ShadeTiles(SDL_Renderer* renderer) : renderer_(renderer) {}
    ShadeTiles(const ShadeTiles&) = delete;
    ShadeTiles& operator=(const ShadeTiles&) = delete;
    ~ShadeTiles();

    // `color` (its alpha below 255) blended over `area`, in viewport pixels. False when no tile can be made.
    bool Fill(const SDL_Rect& area, SDL_Color color);
    // Once a frame: tiles left unused too long are freed.
    void Age();

private:
    struct Tile {
        Uint32 rgb = 0;
        SDL_Texture* texture = nullptr;
        int idleFrames = 0;
    };
    SDL_Texture* TileFor(SDL_Color color);

    SDL_Renderer* renderer_;
    std::vector<Tile> tiles_;
};

}  // namespace engine
