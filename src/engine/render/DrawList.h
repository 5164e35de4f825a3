#pragma once

#include <SDL.h>

#include <cstddef>
#include <vector>

#include "engine/render/Mesh.h"

namespace engine {

class ShadeTiles;

// A frame's shapes on their way to SDL's renderer. Recorded shapes are drawn in order by Flush; a list
// flushed once a whole frame is in leaves out the pixels a later opaque shape covers (the dim overlays and
// everything under a panel's card), as the cheapest pixel is one never blended. A shape partly covered is
// drawn in pieces where that leaves each pixel exactly as drawn whole (fills, unscaled copies, and
// triangles through a clip rectangle) and whole otherwise (a scaled copy, whose pieces SDL would sample a
// hair apart). Translucent fills go through the ShadeTiles when there are some. A shape recorded under a
// clip (a scrolled list's frame) covers, and is drawn, only inside it.
class DrawList {
public:
    DrawList(SDL_Renderer* renderer, ShadeTiles* shades) : renderer_(renderer), shades_(shades) {}
    DrawList(const DrawList&) = delete;
    DrawList& operator=(const DrawList&) = delete;

    // `src` of `texture` over `dst` (viewport pixels), mirrored by `flip` (SDL_RendererFlip bits), tinted
    // by `tint`; `opaque` when every source pixel is opaque and `tint` too, so nothing is blended.
    void Copy(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dst, int flip, SDL_Color tint,
              bool opaque);
    void Fill(const SDL_Rect& area, SDL_Color color);
    void Geometry(SDL_Texture* texture, const Mesh& mesh);
    // Shapes recorded from now on show only inside `clip` (viewport pixels); null: everywhere.
    void SetClip(const SDL_Rect* clip);

    // Draws and forgets what was recorded; `view` is the viewport's own rectangle. False when SDL refused
    // a shape.
    bool Flush(const SDL_Rect& view);

private:
    enum class Kind { Copy, Fill, Geometry };
    enum class Shown { Whole, Hidden, Pieces };
    struct Command {
        Kind kind = Kind::Fill;
        SDL_Texture* texture = nullptr;
        SDL_Rect src{};
        SDL_FRect dst{};
        int flip = 0;
        SDL_Color color{};
        bool opaque = false;
        std::size_t firstVertex = 0;
        std::size_t vertexCount = 0;
        std::size_t firstIndex = 0;
        std::size_t indexCount = 0;
        Shown shown = Shown::Whole;
        std::size_t firstPiece = 0;
        std::size_t pieceCount = 0;
        bool clipped = false;
        SDL_Rect clip{};
    };

    void Record(Command command);
    void Cull(const SDL_Rect& view);
    bool Draw(const Command& command, const SDL_Rect* piece);
    void FillNow(const SDL_Rect& area, SDL_Color color);

    SDL_Renderer* renderer_;
    ShadeTiles* shades_;
    std::vector<Command> commands_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<SDL_Rect> pieces_;
    std::vector<SDL_Rect> cut_;  // scratch for Cull
    std::vector<SDL_Rect> cutNext_;
    bool clipped_ = false;
    SDL_Rect clip_{};
};

}  // namespace engine
