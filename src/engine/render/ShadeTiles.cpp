/*
 * Fills an area by copying pieces of a solid tile whose alpha modulation carries the fill's
 * translucency. Fill gets the tile from TileFor, which reuses or makes one per RGB value; alpha is
 * not part of the match, so a fading overlay keeps one tile. Age destroys a tile on the 121st call
 * in a row without a fill.
 */
#include "engine/render/ShadeTiles.h"

#include <algorithm>

namespace engine {

namespace {

constexpr int kTileWidth = 512;
constexpr int kTileHeight = 64;
constexpr int kIdleFramesKept = 120;

Uint32 Rgb(SDL_Color c) { return (Uint32{c.r} << 16) | (Uint32{c.g} << 8) | c.b; }

}  // namespace

ShadeTiles::~ShadeTiles() {
    for (Tile& tile : tiles_) SDL_DestroyTexture(tile.texture);
}

SDL_Texture* ShadeTiles::TileFor(SDL_Color color) {
    const Uint32 rgb = Rgb(color);
    for (Tile& tile : tiles_) {
        if (tile.rgb != rgb) continue;
        tile.idleFrames = 0;
        return tile.texture;
    }
    SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC,
                                             kTileWidth, kTileHeight);
    if (!texture) return nullptr;
    const std::vector<Uint32> pixels(static_cast<std::size_t>(kTileWidth) * kTileHeight, 0xFF000000u | rgb);
    if (SDL_UpdateTexture(texture, nullptr, pixels.data(), kTileWidth * 4) != 0) {
        SDL_DestroyTexture(texture);
        return nullptr;
    }
    // A format without alpha starts with blending off, and the alpha set in Fill would then not
    // show.
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    tiles_.push_back({rgb, texture, 0});
    return texture;
}

bool ShadeTiles::Fill(const SDL_Rect& area, SDL_Color color) {
    SDL_Texture* tile = TileFor(color);
    if (!tile) return false;
    SDL_SetTextureAlphaMod(tile, color.a);
    for (int y = area.y; y < area.y + area.h; y += kTileHeight) {
        for (int x = area.x; x < area.x + area.w; x += kTileWidth) {
            // Edge pieces crop the tile, so no copy is scaled: 1280 x 720 takes columns of 512,
            // 512 and 256 and eleven rows of 64 plus one of 16, 36 copies in all.
            const int w = std::min(kTileWidth, area.x + area.w - x);
            const int h = std::min(kTileHeight, area.y + area.h - y);
            const SDL_Rect src{0, 0, w, h};
            const SDL_Rect dst{x, y, w, h};
            SDL_RenderCopy(renderer_, tile, &src, &dst);
        }
    }
    return true;
}

void ShadeTiles::Age() {
    std::erase_if(tiles_, [](Tile& tile) {
        if (++tile.idleFrames <= kIdleFramesKept) return false;
        SDL_DestroyTexture(tile.texture);
        return true;
    });
}

}  // namespace engine
