#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <SDL_rect.h>

#include "engine/core/Math.h"
#include "engine/render/Font.h"
#include "engine/render/Painter.h"
#include "engine/render/Sprite.h"

struct SDL_Renderer;
struct SDL_Window;
struct SDL_Surface;
struct SDL_Texture;

namespace engine {

class Engine;
struct EngineOptions;
class Renderer;
class SpriteLibrary;

// Owns SDL's video side: the window (or, headless, an offscreen RGBA surface drawn by SDL's software
// renderer), SDL_image and SDL_ttf, and every texture and font. Render draws one frame: black bars where
// the output's shape differs from the screen's, then on the screen the main camera's background, the
// enabled world renderers in sortingOrder and the canvases through the UiSystem. The drawn frame, bars
// included, stays readable (ReadPixels, SavePng) until the next Render.
class RenderSystem {
public:
    explicit RenderSystem(const EngineOptions& options);
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;
    ~RenderSystem();

    // The game's screen in pixels: the whole output, or the part of it between the bars (see Letterbox).
    // Cameras, canvases and input points all live on this screen.
    int Width() const { return screen_.w; }
    int Height() const { return screen_.h; }
    // The whole output (window or offscreen target) in pixels, bars included: what a screenshot holds.
    int OutputWidth() const { return width_; }
    int OutputHeight() const { return height_; }
    // Where the screen lies on the output, x and y from the output's top-left.
    const SDL_Rect& ScreenArea() const { return screen_; }
    // An output pixel (origin top-left, y down) as a screen point (origin lower-left, y up); points on the
    // bars fall outside the screen.
    Vec2 OutputToScreen(Vec2 output) const;
    // The window's drawable size changed (windowed only; an offscreen target keeps its size).
    void Resize(int width, int height);

    void Render(Engine& engine);
    // The last drawn frame as RGBA bytes, rows from the top; empty when there is nothing to read.
    std::vector<std::uint8_t> ReadPixels();
    bool SavePng(const std::string& path);

    std::shared_ptr<Sprite> LoadSprite(const std::string& name);
    // A sprite made from RGBA bytes (tightly packed rows from the top), pivot at its centre.
    std::shared_ptr<Sprite> SpriteFromPixels(const std::string& name, const void* rgba, int width, int height,
                                             float pixelsPerUnit);
    // A sprite whose pixels are replaced often (video frames).
    std::shared_ptr<Sprite> CreateStreamingSprite(const std::string& name, int width, int height);
    bool UpdateStreamingSprite(Sprite& sprite, const void* rgba, int pitch);

    // The game's typeface at a size; null when no font file can be opened (text is then skipped).
    std::shared_ptr<Font> LoadFont(int pointSize);

    SDL_Renderer* Sdl() const { return renderer_; }
    SDL_Window* Window() const { return window_; }

    // Used by renderers and the user interface while drawing.
    Painter& painter() { return *painter_; }
    std::shared_ptr<Texture> TextureFromSurface(SDL_Surface* surface);
    // The same, its opaque rows already scanned (Texture::OpaqueRows).
    std::shared_ptr<Texture> TextureFromSurface(SDL_Surface* surface,
                                                std::vector<Texture::OpaqueRun> opaqueRows);
    std::shared_ptr<Texture> TextureFromPixels(const void* rgba, int width, int height);
    // A texture of a known size whose pixels `make` gives the first time they are needed; it makes
    // nothing once this renderer is gone (a sprite may outlive it).
    std::shared_ptr<Texture> DeferredTexture(int width, int height,
                                             std::function<std::shared_ptr<Texture>(RenderSystem&)> make);

    void Register(Renderer& renderer);
    void Unregister(Renderer& renderer);
    const std::vector<Renderer*>& Renderers() const { return renderers_; }

private:
    void OpenWindow(const EngineOptions& options);
    void OpenOffscreen(int width, int height);
    void MakeFrameTarget();
    std::shared_ptr<Texture> Wrap(SDL_Texture* texture, int width, int height,
                                  std::vector<Texture::OpaqueRun> opaqueRows = {});
    void ClearFrame(Color background);
    void DrawWorld(Engine& engine);

    std::filesystem::path assetsDir_;
    bool videoSubsystem_ = false;
    bool ttfReady_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* frame_ = nullptr;  // windowed: frames are drawn here so they can be read after presenting
    int width_ = 0;
    int height_ = 0;
    Vec2 screenShape_;
    SDL_Rect screen_{};
    // Textures and fonts check these before freeing themselves (see Texture).
    std::shared_ptr<const void> rendererAlive_;
    std::shared_ptr<const void> ttfAlive_;
    std::unique_ptr<SpriteLibrary> sprites_;
    std::unordered_map<int, std::shared_ptr<Font>> fonts_;
    std::filesystem::path fontFile_;
    bool fontChosen_ = false;
    std::uint64_t textureSerial_ = 0;
    std::vector<Renderer*> renderers_;
    std::vector<Renderer*> drawList_;
    std::unique_ptr<Painter> painter_;
};

}  // namespace engine
