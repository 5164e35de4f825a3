#include "engine/render/SpriteLibrary.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/RenderSystem.h"

namespace engine {

namespace {

constexpr int kCheckerSize = 64;
constexpr int kCheckerCell = 8;
constexpr float kFallbackPixelsPerUnit = 100.0f;
constexpr float kDefaultPixelsPerUnit = 100.0f;

// The size a PNG file gives in its header, without decoding it; false for anything else.
bool PngSize(const std::filesystem::path& file, int& width, int& height) {
    constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    unsigned char header[24] = {};
    std::ifstream in(file, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return false;
    if (!std::equal(std::begin(kSignature), std::end(kSignature), header)) return false;
    if (std::string(reinterpret_cast<const char*>(header + 12), 4) != "IHDR") return false;
    auto bigEndian = [&header](int at) {
        return (std::uint32_t{header[at]} << 24) | (std::uint32_t{header[at + 1]} << 16) |
               (std::uint32_t{header[at + 2]} << 8) | std::uint32_t{header[at + 3]};
    };
    const std::uint32_t w = bigEndian(16);
    const std::uint32_t h = bigEndian(20);
    if (w == 0 || h == 0 || w > 1u << 14 || h > 1u << 14) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// A magenta and black checker, easy to spot on screen where a picture could not be drawn.
std::vector<Uint32> CheckerPixels(int width, int height) {
    std::vector<Uint32> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    SDL_PixelFormat* format = SDL_AllocFormat(SDL_PIXELFORMAT_RGBA32);
    const Uint32 magenta = SDL_MapRGBA(format, 255, 0, 255, 255);
    const Uint32 black = SDL_MapRGBA(format, 0, 0, 0, 255);
    SDL_FreeFormat(format);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(x)] =
                ((x / kCheckerCell + y / kCheckerCell) % 2 == 0) ? magenta : black;
    return pixels;
}

// Decodes a picture file into a texture, or null when it cannot be decoded.
std::shared_ptr<Texture> DecodeFile(RenderSystem& render, const std::string& file) {
    SDL_Surface* loaded = IMG_Load(file.c_str());
    if (!loaded) return nullptr;
    std::vector<Texture::OpaqueRun> opaqueRows = Texture::OpaqueRows(loaded);
    // A picture the renderer will want in the frame's layout is turned to it here, so the file's own
    // layout is freed before the texture's copy is made.
    SDL_Surface* surface = loaded;
    if (loaded->format->format != SDL_PIXELFORMAT_ARGB8888 && Texture::MostlyOpaque(opaqueRows, loaded->w)) {
        if (SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0)) {
            SDL_FreeSurface(loaded);
            surface = converted;
        }
    }
    auto texture = render.TextureFromSurface(surface, std::move(opaqueRows));
    SDL_FreeSurface(surface);
    return texture;
}

// The pixels of a deferred picture: its file decoded, or, when the file turns out broken (or of another
// size than its header said), a checker of the same size, logged once.
std::shared_ptr<Texture> DecodeDeferred(RenderSystem& render, const std::string& file, int width,
                                        int height) {
    std::shared_ptr<Texture> texture = DecodeFile(render, file);
    if (texture && texture->Width() == width && texture->Height() == height) return texture;
    LogError("Sprites: cannot decode " + file + " (" +
             (texture ? std::string("its size changed") : IMG_GetError()) + "); drawing a placeholder");
    const std::vector<Uint32> pixels = CheckerPixels(width, height);
    return render.TextureFromPixels(pixels.data(), width, height);
}

// Reads the numbers of one manifest entry; throws nlohmann::json::exception on a malformed entry.
void ApplyEntry(const nlohmann::json& entry, Sprite& sprite) {
    sprite.pixelsPerUnit = entry.value("ppu", kDefaultPixelsPerUnit);
    if (!(sprite.pixelsPerUnit > 0.0f)) throw std::invalid_argument("ppu must be positive");
    if (entry.contains("pivot")) {
        const auto& p = entry.at("pivot");
        if (!p.is_array() || p.size() != 2) throw std::invalid_argument("pivot must be [x, y]");
        sprite.pivot = {p.at(0).get<float>(), p.at(1).get<float>()};
    }
    if (entry.contains("border")) {
        const auto& b = entry.at("border");
        if (!b.is_array() || b.size() != 4) throw std::invalid_argument("border must be [l, t, r, b]");
        sprite.border = {b.at(0).get<float>(), b.at(1).get<float>(), b.at(2).get<float>(),
                         b.at(3).get<float>()};
    }
}

}  // namespace

SpriteLibrary::SpriteLibrary(RenderSystem& render, std::filesystem::path spritesDir)
    : render_(&render), dir_(std::move(spritesDir)) {}

void SpriteLibrary::ReadManifest() {
    manifestRead_ = true;
    const std::filesystem::path path = dir_ / "manifest.json";
    std::ifstream in(path);
    if (!in) {
        LogError("Sprites: cannot open " + path.string() + "; sprites load with default settings");
        return;
    }
    try {
        nlohmann::json parsed = nlohmann::json::parse(in);
        if (!parsed.is_object()) throw std::invalid_argument("the top level is not an object");
        manifest_ = std::move(parsed);
    } catch (const std::exception& e) {
        LogError("Sprites: " + path.string() + " is unreadable (" + e.what() +
                 "); sprites load with default settings");
    }
}

// A PNG is decoded the first time it is drawn, so a picture never seen costs nothing (headless runs draw
// nothing at all); its header gives the size now. A file whose header is unreadable is decoded at once, to
// be refused at once.
std::shared_ptr<Texture> SpriteLibrary::TextureFile(const std::filesystem::path& file) {
    const std::string key = file.string();
    if (auto found = textures_.find(key); found != textures_.end()) return found->second;
    int width = 0;
    int height = 0;
    std::shared_ptr<Texture> texture =
        PngSize(file, width, height)
            ? render_->DeferredTexture(width, height,
                                       [key, width, height](RenderSystem& render) {
                                           return DecodeDeferred(render, key, width, height);
                                       })
            : DecodeFile(*render_, key);
    if (texture) textures_[key] = texture;
    return texture;
}

std::shared_ptr<Sprite> SpriteLibrary::Load(const std::string& name) {
    if (auto found = sprites_.find(name); found != sprites_.end()) return found->second;
    if (!manifestRead_) ReadManifest();

    auto sprite = std::make_shared<Sprite>();
    sprite->name = name;
    std::filesystem::path file = dir_ / (name + ".png");
    std::string note;
    try {
        if (auto entry = manifest_.find(name); entry != manifest_.end()) {
            file = dir_ / entry->at("file").get<std::string>();
            ApplyEntry(*entry, *sprite);
        } else {
            note = " (no manifest entry; default settings)";
        }
    } catch (const std::exception& e) {
        LogError("Sprites: manifest entry \"" + name + "\" is malformed (" + e.what() +
                 "); drawing a placeholder");
        return sprites_[name] = Fallback(name);
    }
    sprite->texture = TextureFile(file);
    if (!sprite->texture) {
        LogError("Sprites: cannot load " + file.string() + " for \"" + name + "\" (" + IMG_GetError() +
                 "); drawing a placeholder");
        return sprites_[name] = Fallback(name);
    }
    if (!note.empty()) LogWarning("Sprites: \"" + name + "\" loaded from " + file.string() + note);
    sprite->rect = {0, 0, sprite->texture->Width(), sprite->texture->Height()};
    return sprites_[name] = sprite;
}

std::shared_ptr<Sprite> SpriteLibrary::Fallback(const std::string& name) {
    if (!checker_) {
        const std::vector<Uint32> pixels = CheckerPixels(kCheckerSize, kCheckerSize);
        checker_ = render_->TextureFromPixels(pixels.data(), kCheckerSize, kCheckerSize);
    }
    auto sprite = std::make_shared<Sprite>();
    sprite->name = name;
    sprite->texture = checker_;
    sprite->rect = {0, 0, kCheckerSize, kCheckerSize};
    sprite->pixelsPerUnit = kFallbackPixelsPerUnit;
    sprite->fallback = true;
    return sprite;
}

}  // namespace engine
