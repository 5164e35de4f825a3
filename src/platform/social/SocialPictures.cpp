/*
 * Makes account pictures on demand and keeps them as PNG files in one folder. Scaled looks for a
 * file of the wanted size and, when there is none, has Original supply the full picture, which
 * Draw paints from a hash of the id, then stretches it. SaveWhole puts both kinds in place. The
 * files are the only state, so once a picture is there later calls just return its path.
 */
#include "platform/social/SocialPictures.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "platform/accounts/RandomHex.h"

namespace platform::social {
namespace {

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

SurfacePtr Owned(SDL_Surface* surface) { return SurfacePtr(surface, &SDL_FreeSurface); }

// FNV-1a, which gives the same value on every platform and run, as std::hash need not. Another
// hash would change the look of accounts not yet drawn, while files already saved stay.
std::uint32_t Fnv1a(std::string_view text) {
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

struct Rgb {
    std::uint8_t r, g, b;
};

// A saturated colour at `hue` (0..360), mixed towards white by `light` (0..1).
Rgb Colour(float hue, float light) {
    // Hue 210 gives h 3.5 and x 0.5, sector 3, so g 0.5 and b 1; with light 0.25 the channels come
    // out as 64, 116 and 169.
    const float h = hue / 60.0f;
    const float x = 1.0f - std::fabs(std::fmod(h, 2.0f) - 1.0f);
    float r = 0, g = 0, b = 0;
    switch (static_cast<int>(h) % 6) {
        case 0:
            r = 1, g = x;
            break;
        case 1:
            r = x, g = 1;
            break;
        case 2:
            g = 1, b = x;
            break;
        case 3:
            g = x, b = 1;
            break;
        case 4:
            r = x, b = 1;
            break;
        default:
            r = 1, b = x;
            break;
    }
    auto channel = [light](float c) {
        return static_cast<std::uint8_t>(std::lround(255.0f * (0.55f * c + light * (1.0f - 0.55f * c))));
    };
    return {channel(r), channel(g), channel(b)};
}

// A head and shoulders on a colour drawn from the id: the same id always gives the same picture.
SurfacePtr Draw(const std::string& accountId) {
    auto surface = Owned(SDL_CreateRGBSurfaceWithFormat(
        0, SocialPictures::kOriginalSide, SocialPictures::kOriginalSide, 32, SDL_PIXELFORMAT_RGBA32));
    if (!surface) throw std::runtime_error(std::string("cannot make a picture: ") + SDL_GetError());
    const std::uint32_t hash = Fnv1a(accountId);
    const float hue = static_cast<float>(hash % 360);
    const Rgb background = Colour(hue, 0.25f);
    // The opposite hue and a lighter mix set the figure off: a background hue of 210 gives a
    // figure hue of 30.
    const Rgb figure = Colour(std::fmod(hue + 180.0f, 360.0f), 0.75f);
    const float side = SocialPictures::kOriginalSide;
    // Higher hash bits vary the head: its centre lies 0.36 to 0.41 down the side and its radius is
    // 0.17 to 0.20, so it ends at 0.61 at the lowest, above the shoulders, which start at 1.02 -
    // 0.34 = 0.68.
    const float headX = side * 0.5f, headY = side * (0.36f + static_cast<float>((hash >> 9) % 6) / 100.0f);
    const float headRadius = side * (0.17f + static_cast<float>((hash >> 13) % 4) / 100.0f);
    const float shoulderY = side * 1.02f, shoulderRx = side * 0.36f, shoulderRy = side * 0.34f;
    auto* pixels = static_cast<std::uint8_t*>(surface->pixels);
    for (int y = 0; y < surface->h; ++y) {
        // Rows start pitch bytes apart, which may be more than four times the width.
        std::uint8_t* pixel = pixels + std::ptrdiff_t{y} * surface->pitch;
        for (int x = 0; x < surface->w; ++x, pixel += 4) {
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            // Offsets are divided by the radii, so a squared distance of 1 is the edge of either
            // shape.
            const float hx = (px - headX) / headRadius, hy = (py - headY) / headRadius;
            const float sx = (px - headX) / shoulderRx, sy = (py - shoulderY) / shoulderRy;
            const bool onFigure = hx * hx + hy * hy <= 1.0f || sx * sx + sy * sy <= 1.0f;
            const Rgb& colour = onFigure ? figure : background;
            pixel[0] = colour.r;
            pixel[1] = colour.g;
            pixel[2] = colour.b;
            pixel[3] = 255;
        }
    }
    return surface;
}

// Writes beside the target and renames, so a reader never sees half a file.
void SaveWhole(SDL_Surface* surface, const std::filesystem::path& file) {
    std::filesystem::create_directories(file.parent_path());
    // The random ending keeps two writers of one picture apart, and the same folder lets the
    // rename stay within one file system.
    const auto aside = file.string() + ".part-" + accounts::RandomHex(64);
    if (IMG_SavePNG(surface, aside.c_str()) != 0) {
        std::error_code ignored;
        std::filesystem::remove(aside, ignored);
        throw std::runtime_error("cannot write the picture " + file.string() + ": " + IMG_GetError());
    }
    std::filesystem::rename(aside, file);
}

}  // namespace

std::filesystem::path SocialPictures::Original(const std::string& accountId) const {
    auto file = folder_ / ("social-" + accountId + ".png");
    if (!std::filesystem::exists(file)) SaveWhole(Draw(accountId).get(), file);
    return file;
}

std::filesystem::path SocialPictures::Scaled(const std::string& accountId, int width, int height) const {
    if (width < 1 || height < 1 || width > kLargestSide || height > kLargestSide)
        throw std::invalid_argument("picture sizes run from 1 to " + std::to_string(kLargestSide));
    auto file = folder_ /
                ("social-" + accountId + "-" + std::to_string(width) + "x" + std::to_string(height) + ".png");
    // A size once made is returned as it is, even if the original has been replaced since.
    if (std::filesystem::exists(file)) return file;
    const auto original = Original(accountId);
    auto loaded = Owned(IMG_Load(original.string().c_str()));
    if (!loaded)
        throw std::runtime_error("cannot read the picture " + original.string() + ": " + IMG_GetError());
    // The linear stretch needs two 32-bit surfaces of one format, while IMG_Load picks its own.
    // Unequal sides squeeze the picture; nothing is cropped.
    auto source = Owned(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    auto scaled = Owned(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!source || !scaled || SDL_SoftStretchLinear(source.get(), nullptr, scaled.get(), nullptr) != 0)
        throw std::runtime_error(std::string("cannot scale the picture: ") + SDL_GetError());
    SaveWhole(scaled.get(), file);
    return file;
}

}  // namespace platform::social
