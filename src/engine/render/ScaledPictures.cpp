/*
 * Caches stretched copies of texture regions, matched by texture serial, source rectangle and
 * target size together. Picture only records a first request, has Stretch draw the copy on a
 * repeat, and returns null when the caller must draw scaled. Age counts the idle frames that
 * Picture resets, and gives budget back as it frees.
 */
#include "engine/render/ScaledPictures.h"

#include <algorithm>

#include "engine/render/Texture.h"

namespace engine {

namespace {

// Small copies cost little however they are drawn.
constexpr int kSmallestArea = 64 * 64;
constexpr int kIdleFramesKept = 60;
// About two full frames of scratch pictures.
constexpr std::size_t kBudgetBytes = 8u << 20;
constexpr std::size_t kBytesPerPixel = 4;

std::size_t Bytes(int width, int height) {
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * kBytesPerPixel;
}

}  // namespace

ScaledPictures::~ScaledPictures() {
    for (Kept& k : kept_)
        if (k.scratch) SDL_DestroyTexture(k.scratch);
}

SDL_Texture* ScaledPictures::Picture(const Texture& texture, const SDL_Rect& src, int width, int height) {
    if (width * height < kSmallestArea) return nullptr;
    const std::uint64_t serial = texture.Serial();
    const auto found = std::find_if(kept_.begin(), kept_.end(), [&](const Kept& k) {
        return k.serial == serial && k.width == width && k.height == height && k.src.x == src.x &&
               k.src.y == src.y && k.src.w == src.w && k.src.h == src.h;
    });
    if (found == kept_.end()) {
        kept_.push_back(Kept{serial, src, width, height, nullptr, 0});
        return nullptr;
    }
    found->idleFrames = 0;
    // Two 1280 x 720 pictures of 3,686,400 bytes each fit in the 8,388,608 allowed; a third is
    // refused. An entry left without a scratch tries again on its next request.
    if (!found->scratch && keptBytes_ + Bytes(width, height) <= kBudgetBytes) {
        found->scratch = Stretch(texture, src, width, height);
        if (found->scratch) keptBytes_ += Bytes(width, height);
    }
    return found->scratch;
}

SDL_Texture* ScaledPictures::Stretch(const Texture& texture, const SDL_Rect& src, int width, int height) {
    SDL_Texture* scratch =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!scratch) return nullptr;
    SDL_SetTextureBlendMode(scratch, SDL_BLENDMODE_BLEND);
    // Switching to a texture target resets viewport and clip, so both are saved with the target
    // and put back after the copy.
    SDL_Texture* target = SDL_GetRenderTarget(renderer_);
    SDL_Rect viewport;
    SDL_RenderGetViewport(renderer_, &viewport);
    SDL_Rect clip;
    SDL_RenderGetClipRect(renderer_, &clip);
    const bool clipped = SDL_RenderIsClipEnabled(renderer_) == SDL_TRUE;
    if (SDL_SetRenderTarget(renderer_, scratch) != 0) {
        SDL_DestroyTexture(scratch);
        return nullptr;
    }
    // The picture's own pixels, alpha and all: it is blended and tinted when copied onto the frame.
    SDL_Texture* picture = texture.Sdl();
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(picture, &mode);
    // Unblended, the copy overwrites the new texture's undefined pixels, so no clear is needed.
    SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_NONE);
    const int refused = SDL_RenderCopy(renderer_, picture, &src, nullptr);
    SDL_SetTextureBlendMode(picture, mode);
    SDL_SetRenderTarget(renderer_, target);
    SDL_RenderSetViewport(renderer_, &viewport);
    // With clipping off SDL reports an empty rectangle; setting that would clip everything away.
    SDL_RenderSetClipRect(renderer_, clipped ? &clip : nullptr);
    if (refused != 0) {
        SDL_DestroyTexture(scratch);
        return nullptr;
    }
    return scratch;
}

void ScaledPictures::Age() {
    // An entry goes on the 61st call in a row without a request, even one with no scratch, whose
    // next request then counts as a first.
    std::erase_if(kept_, [this](Kept& k) {
        if (++k.idleFrames <= kIdleFramesKept) return false;
        if (k.scratch) {
            SDL_DestroyTexture(k.scratch);
            keptBytes_ -= Bytes(k.width, k.height);
        }
        return true;
    });
}

}  // namespace engine
