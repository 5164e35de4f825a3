/*
 * Holds an SDL texture, or makes one on first use, and keeps the longest fully opaque run of each
 * row. OpaqueRows finds the runs by scanning alpha, the constructor takes them, and Opaque tests
 * an area against them without reading pixels again. A deferred texture has no pixels of its own:
 * MakeOnce runs its maker, and later questions go to the texture that came back.
 */
#include "engine/render/Texture.h"

#include <SDL.h>

namespace engine {

namespace {

// The longest run of `opaque(x)` over one row of `width` pixels.
template <class Opaque>
Texture::OpaqueRun LongestRun(int width, Opaque&& opaque) {
    Texture::OpaqueRun best;
    int start = -1;
    // One step past the row closes a run that reaches its end: with width 4 and pixels 1 to 3
    // opaque, x = 4 gives {1, 4}. Of equally long runs the first is kept.
    for (int x = 0; x <= width; ++x) {
        if (x < width && opaque(x)) {
            if (start < 0) start = x;
            continue;
        }
        if (start >= 0 && x - start > best.end - best.begin) best = {start, x};
        start = -1;
    }
    return best;
}

}  // namespace

Texture::Texture(SDL_Texture* texture, int width, int height, std::weak_ptr<const void> rendererAlive,
                 std::uint64_t serial, std::vector<OpaqueRun> opaqueRows)
    : texture_(texture),
      width_(width),
      height_(height),
      rendererAlive_(std::move(rendererAlive)),
      serial_(serial),
      opaqueRows_(std::move(opaqueRows)) {}

Texture::Texture(Maker make, int width, int height)
    : width_(width), height_(height), deferred_(true), make_(std::move(make)) {}

const Texture& Texture::MakeOnce() const {
    // Clearing the maker keeps this to one attempt even when it gives null; the deferred texture
    // then stands in for itself, with a null SDL texture.
    if (make_) {
        made_ = make_();
        make_ = nullptr;
    }
    return made_ ? *made_ : *this;
}

Texture::~Texture() {
    if (texture_ && !rendererAlive_.expired()) SDL_DestroyTexture(texture_);
}

void Texture::Replaced(std::uint64_t serial) {
    serial_ = serial;
    opaqueRows_.clear();
}

bool Texture::Opaque(const SDL_Rect& area) const {
    if (deferred_) {
        const Texture& made = MakeOnce();
        // After a maker that gave null, MakeOnce returns this same object, and asking it again
        // would recurse without end.
        return &made != this && made.Opaque(area);
    }
    // With no rows, after Replaced or without a scan, the height test turns down every area.
    if (area.w <= 0 || area.h <= 0 || area.y < 0 || area.y + area.h > static_cast<int>(opaqueRows_.size()))
        return false;
    for (int y = area.y; y < area.y + area.h; ++y) {
        const OpaqueRun& run = opaqueRows_[static_cast<std::size_t>(y)];
        if (area.x < run.begin || area.x + area.w > run.end) return false;
    }
    return true;
}

std::vector<Texture::OpaqueRun> Texture::OpaqueRows(SDL_Surface* surface) {
    if (!surface || surface->w <= 0 || surface->h <= 0) return {};
    // A colour key hides pixels without an alpha mask, so a keyed surface goes on to the
    // conversion, which turns the key into alpha.
    if (surface->format->Amask == 0 && SDL_HasColorKey(surface) == SDL_FALSE)
        return std::vector<OpaqueRun>(static_cast<std::size_t>(surface->h), OpaqueRun{0, surface->w});
    // Any four-byte layout with alpha in the top byte is read as it is.
    const bool alphaOnTop = surface->format->BytesPerPixel == 4 && surface->format->Amask == 0xFF000000u;
    SDL_Surface* argb = alphaOnTop ? surface : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) return {};
    std::vector<OpaqueRun> rows;
    rows.reserve(static_cast<std::size_t>(argb->h));
    if (SDL_LockSurface(argb) == 0) {
        for (int y = 0; y < argb->h; ++y) {
            const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) +
                                                              static_cast<std::ptrdiff_t>(y) * argb->pitch);
            rows.push_back(LongestRun(argb->w, [row](int x) { return (row[x] >> 24) == 0xFF; }));
        }
        SDL_UnlockSurface(argb);
    }
    if (argb != surface) SDL_FreeSurface(argb);
    return rows;
}

bool Texture::MostlyOpaque(const std::vector<OpaqueRun>& rows, int width) {
    long long opaque = 0;
    for (const OpaqueRun& run : rows) opaque += run.end - run.begin;
    // A quarter without division: 10 rows of 100 pixels pass from 250 opaque ones, as 250 * 4 =
    // 1000.
    return opaque * 4 >= static_cast<long long>(width) * static_cast<long long>(rows.size());
}

std::vector<Texture::OpaqueRun> Texture::OpaqueRows(const std::uint8_t* rgba, int width, int height) {
    std::vector<OpaqueRun> rows;
    if (!rgba || width <= 0 || height <= 0) return rows;
    rows.reserve(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = rgba + static_cast<std::ptrdiff_t>(y) * width * 4;
        rows.push_back(LongestRun(width, [row](int x) { return row[x * 4 + 3] == 0xFF; }));
    }
    return rows;
}

}  // namespace engine
