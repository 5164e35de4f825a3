/*
 * Decodes image bytes in memory with SDL_image, brings them to one pixel layout, packs the rows
 * tightly and hands them to the renderer to make a sprite. Each SDL surface is freed on every path
 * out once it is no longer needed.
 */
#include "engine/net/PictureDecoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "engine/render/RenderSystem.h"
#include "engine/render/Sprite.h"

namespace engine {

namespace {

constexpr float kPicturePixelsPerUnit = 100.0f;
constexpr int kLargestSide = 4096;

}  // namespace

std::shared_ptr<Sprite> DecodePicture(RenderSystem& render, const std::vector<std::uint8_t>& bytes,
                                      const std::string& name, std::string& error) {
    if (bytes.empty()) {
        error = "empty picture";
        return nullptr;
    }
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The 1 makes SDL_image close `source` whether or not decoding works, so it must not be closed
    // again here.
    SDL_Surface* loaded = source ? IMG_Load_RW(source, 1) : nullptr;
    if (!loaded) {
        error = std::string("not a picture: ") + IMG_GetError();
        return nullptr;
    }
    // Avatars and icons are small; a huge picture is a broken or hostile file, not something to keep.
    if (loaded->w > kLargestSide || loaded->h > kLargestSide) {
        SDL_FreeSurface(loaded);
        error = "picture too large";
        return nullptr;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        error = std::string("cannot convert picture: ") + SDL_GetError();
        return nullptr;
    }
    const int rowBytes = rgba->w * 4;
    std::vector<std::uint8_t> packed(static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(rgba->h));
    // A surface row may be padded, so `pitch` can exceed the `rowBytes` of real pixels. Source
    // rows advance by pitch and packed rows by rowBytes; copying the block whole would slant a
    // padded picture.
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(
            packed.data() + static_cast<std::size_t>(y) * rowBytes,
            static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::size_t>(y) * rgba->pitch,
            static_cast<std::size_t>(rowBytes));
    SDL_UnlockSurface(rgba);
    auto sprite = render.SpriteFromPixels(name, packed.data(), rgba->w, rgba->h, kPicturePixelsPerUnit);
    SDL_FreeSurface(rgba);
    if (!sprite) {
        error = "cannot make a texture of the picture";
        return nullptr;
    }
    sprite->pivot = {0.0f, 0.0f};
    return sprite;
}

}  // namespace engine
