#pragma once

#include <cstdint>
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
class Texture {
public:
    // The longest run of fully opaque pixels of one row, [begin, end) in pixels.
    struct OpaqueRun {
        int begin = 0;
        int end = 0;
    };

    Texture(SDL_Texture* texture, int width, int height, std::weak_ptr<const void> rendererAlive,
            std::uint64_t serial, std::vector<OpaqueRun> opaqueRows = {});
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    ~Texture();

    SDL_Texture* Sdl() const { return texture_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    std::uint64_t Serial() const { return serial_; }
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
    SDL_Texture* texture_;
    int width_;
    int height_;
    std::weak_ptr<const void> rendererAlive_;
    std::uint64_t serial_;
    std::vector<OpaqueRun> opaqueRows_;
};

}  // namespace engine
