#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct SDL_Rect;
struct SDL_Surface;
struct SDL_Texture;

namespace engine {

// An SDL texture shared by sprites and labels. SDL frees every texture with its renderer, so a texture
// that outlives the RenderSystem (a sprite kept by a test after the engine is gone) must not free itself
// again: it watches the renderer's lifetime token and only destroys the texture while the renderer lives.
//
// It also knows where its picture is fully opaque, row by row, so a copy of an opaque region can skip
// blending, and carries a serial that changes whenever its pixels might have, so a picture drawn from it
// can be kept and reused while the serial stays the same.
//
// A texture may also be deferred: its size is known, its pixels are made the first time they are asked
// for (drawing, on the main thread), so a picture that is never seen is never decoded.
class Texture {
public:
    using Maker = std::function<std::shared_ptr<Texture>()>;

    // The longest run of fully opaque pixels of one row, [begin, end) in pixels.
    struct OpaqueRun {
        int begin = 0;
        int end = 0;
    };

    Texture(SDL_Texture* texture, int width, int height, std::weak_ptr<const void> rendererAlive,
            std::uint64_t serial, std::vector<OpaqueRun> opaqueRows = {});
    // A deferred texture of this size; `make` gives the real one (or null: nothing is drawn).
    Texture(Maker make, int width, int height);
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    ~Texture();

    SDL_Texture* Sdl() const { return Made().texture_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    std::uint64_t Serial() const { return Made().serial_; }
    // The pixels were replaced (a streaming texture): they are no longer known to be opaque anywhere.
    void Replaced(std::uint64_t serial);

    // True when every pixel of `area` (texture pixels) is fully opaque; never for a picture not scanned.
    bool Opaque(const SDL_Rect& area) const;
    // Scans a picture's alpha; a surface without alpha is opaque throughout.
    static std::vector<OpaqueRun> OpaqueRows(SDL_Surface* surface);
    static std::vector<OpaqueRun> OpaqueRows(const std::uint8_t* rgba, int width, int height);
    // At least a quarter of the picture lies in its rows' opaque runs: worth copying unblended.
    static bool MostlyOpaque(const std::vector<OpaqueRun>& rows, int width);

private:
    // The texture that holds the pixels: this one, or for a deferred one the texture it made.
    const Texture& Made() const { return deferred_ ? MakeOnce() : *this; }
    const Texture& MakeOnce() const;

    SDL_Texture* texture_ = nullptr;
    int width_;
    int height_;
    std::weak_ptr<const void> rendererAlive_;
    std::uint64_t serial_ = 0;
    std::vector<OpaqueRun> opaqueRows_;
    bool deferred_ = false;
    mutable Maker make_;
    mutable std::shared_ptr<Texture> made_;
};

}  // namespace engine
