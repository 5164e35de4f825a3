/*
 * Opens a drawing target, a window or an offscreen surface, and takes each frame through clearing,
 * the world, the user interface and presenting. Construction starts SDL, picks the target, then
 * builds the painter and sprite library on the resulting renderer; destruction takes them down
 * before it. With a window, drawing goes into a frame texture that is copied to the window and can
 * be read back later; offscreen it lands on the surface. A null renderer means nothing can be
 * drawn, and rendering, read-backs and texture making check for it. Fonts are cached by point
 * size.
 */
#include "engine/render/RenderSystem.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Letterbox.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {

// Room left around a window that fits the display, for its frame and the desktop's edges.
constexpr float kWindowShareOfDesktop = 0.9f;
// Tried by LoadFont when the font among the assets does not open.
constexpr const char* kSystemFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Reads SDL's last error, so call it before another SDL call can replace that message.
std::string SdlError(const std::string& what) { return what + ": " + SDL_GetError(); }

// The largest window of exactly the shape width x height (whole steps of it in lowest terms) inside the
// display's usable area less a margin; the shape's own size when there is no display to measure.
SDL_Point WindowFitting(int width, int height) {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return {width, height};
    const int roomWide = static_cast<int>(usable.w * kWindowShareOfDesktop);
    const int roomTall = static_cast<int>(usable.h * kWindowShareOfDesktop);
    // Both sizes must be positive, as OpenWindow makes them; two zeros would give a unit of 0 to
    // divide by.
    const int unit = std::gcd(width, height);
    const int stepWide = width / unit;
    const int stepTall = height / unit;
    // For 1280x720 the unit is 80 and a step is 16x9; a room of 1728x936 holds min(108, 104) = 104
    // steps, which gives 1664x936.
    const int steps = std::min(roomWide / stepWide, roomTall / stepTall);
    if (steps >= 1) return {stepWide * steps, stepTall * steps};
    // A shape in lowest terms too large for the display: as near to it as whole pixels allow.
    const double scale =
        std::min(static_cast<double>(roomWide) / width, static_cast<double>(roomTall) / height);
    // A 1001x1000 shape has a unit of 1, so in a room of 500x400 not even one step fits; the scale
    // is 0.4 and the result 400x400. The lower limit of 1 keeps a very thin shape from being cut
    // to zero.
    return {std::max(1, static_cast<int>(width * scale)), std::max(1, static_cast<int>(height * scale))};
}

}  // namespace

// The order matters: settings SDL reads at start come first, then the libraries, then the target,
// and last what is built on the renderer. A failure is logged and construction goes on with less.
RenderSystem::RenderSystem(const EngineOptions& options)
    : assetsDir_(options.assetsDir.empty() ? std::filesystem::path(PILLARHOP_ASSETS_DIR)
                                           : std::filesystem::path(options.assetsDir)),
      screenShape_(options.screenShape) {
    // SDL picks its video driver when the subsystem starts, so this has to be set before; the 1
    // overwrites a value already in the environment.
    if (options.headless) SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    // SDL takes this hint as the default when a texture is created, so it is set before the first
    // one. The frame texture relies on it, as it does not go through Wrap.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // The result is remembered so that the destructor quits this subsystem only if it was started.
    videoSubsystem_ = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    if (!videoSubsystem_) LogError(SdlError("Render: cannot start SDL video"));
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0)
        LogError(std::string("Render: SDL_image has no PNG support: ") + IMG_GetError());
    ttfReady_ = TTF_Init() == 0;
    // The token exists only while SDL_ttf runs; every font made by LoadFont is given it.
    if (ttfReady_)
        ttfAlive_ = std::make_shared<int>(0);
    else
        LogError(std::string("Render: cannot start SDL_ttf (text is not drawn): ") + TTF_GetError());

    if (!options.headless && videoSubsystem_) OpenWindow(options);
    // Reached with no renderer when running headless, when video did not start, or when OpenWindow
    // gave up.
    if (!renderer_) OpenOffscreen(options.width, options.height);
    // Needs the final output size, which OpenWindow or OpenOffscreen has set by now and which may
    // differ from the size asked for.
    screen_ = Letterbox(width_, height_, screenShape_);
    rendererAlive_ = std::make_shared<int>(0);
    SDL_RendererInfo info{};
    // A missing renderer, or one that cannot be queried, counts as software, so the painter turns
    // pictures by SDL copies only on a renderer known to be something else.
    const bool software =
        !renderer_ || SDL_GetRendererInfo(renderer_, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    painter_ = std::make_unique<Painter>(renderer_, !software);
    sprites_ = std::make_unique<SpriteLibrary>(*this, assetsDir_ / "sprites");
}

// Takes things down from the top: users of the renderer, the alive tokens, the renderer itself,
// what it draws on, and then the libraries.
RenderSystem::~RenderSystem() {
    painter_.reset();  // its scratch textures go before the renderer
    sprites_.reset();
    fonts_.clear();
    // Makers from DeferredTexture watch this token weakly and call back into this object only
    // while it lives, so it is dropped before the renderer.
    rendererAlive_.reset();
    ttfAlive_.reset();
    if (frame_) SDL_DestroyTexture(frame_);
    // The renderer goes before the surface or window it draws on, since it still refers to them.
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    if (window_) SDL_DestroyWindow(window_);
    if (ttfReady_) TTF_Quit();
    IMG_Quit();
    if (videoSubsystem_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// Leaves either both a window and a renderer or neither, so elsewhere a null window_ means drawing
// offscreen.
void RenderSystem::OpenWindow(const EngineOptions& options) {
    const int width = std::max(1, options.width);
    const int height = std::max(1, options.height);
    const SDL_Point size =
        options.fitWindowToDisplay ? WindowFitting(width, height) : SDL_Point{width, height};
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x,
                               size.y, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        LogError(SdlError("Render: cannot open a window; drawing offscreen"));
        return;
    }
    // SDL_RENDERER_TARGETTEXTURE is asked for in both attempts because the frame is drawn into a
    // texture.
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!renderer_) {
        LogWarning(SdlError("Render: no accelerated renderer, using software"));
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    if (!renderer_) {
        LogError(SdlError("Render: cannot create a renderer for the window; drawing offscreen"));
        // A window without a renderer is closed again; leaving window_ set would make Render try
        // to present the offscreen picture to it.
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        return;
    }
    // The output can have more pixels than the window's own size on a high-density display: an
    // 800x600 window at double density gives 1600x1200. width_ and height_ count output pixels
    // from here on.
    SDL_GetRendererOutputSize(renderer_, &width_, &height_);
    MakeFrameTarget();
}

// The size is recorded before anything can fail, so the letterbox is computed from a positive size
// even when no renderer results.
void RenderSystem::OpenOffscreen(int width, int height) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    // SDL's software blitters have their fast paths for this layout; read-backs convert to RGBA.
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface_) {
        LogError(SdlError("Render: cannot make the offscreen target; nothing is drawn"));
        return;
    }
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) LogError(SdlError("Render: cannot create the software renderer; nothing is drawn"));
}

// Makes the texture a window's frame is drawn into, at the current width_ and height_, replacing
// the earlier one. If it cannot be made, frame_ is null: Render then draws straight to the window
// and ReadPixels returns nothing.
void RenderSystem::MakeFrameTarget() {
    if (frame_) SDL_DestroyTexture(frame_);
    frame_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width_, height_);
    if (!frame_) LogWarning(SdlError("Render: no frame texture; screenshots of a window may come out blank"));
}

// Takes the new output size in pixels, not the window's size in desktop units.
void RenderSystem::Resize(int width, int height) {
    if (!window_) {
        LogWarning("Render: the offscreen target keeps its size of " + std::to_string(width_) + "x" +
                   std::to_string(height_));
        return;
    }
    // An empty size, as a minimised window may report, keeps the last working frame, and an
    // unchanged one avoids making the texture anew.
    if (width <= 0 || height <= 0 || (width == width_ && height == height_)) return;
    width_ = width;
    height_ = height;
    // The letterbox and the frame texture both read the new size, so the two fields are set first.
    screen_ = Letterbox(width_, height_, screenShape_);
    MakeFrameTarget();
}

// Moves the origin to the screen's lower-left corner and turns y upwards. With the screen at (0,
// 60) and 640x360 in size, output (100, 420) becomes (100, 0) and output (100, 60) becomes (100,
// 360). Points on the bars come out outside the screen's range and are not clamped.
Vec2 RenderSystem::OutputToScreen(Vec2 output) const {
    return {output.x - static_cast<float>(screen_.x), static_cast<float>(screen_.y + screen_.h) - output.y};
}

// Keeps a plain pointer without owning it, so a renderer has to be unregistered before it is
// destroyed.
void RenderSystem::Register(Renderer& renderer) { renderers_.push_back(&renderer); }

// The draw list still holds the last frame's pointers until DrawWorld clears it, so the renderer
// is taken out of both.
void RenderSystem::Unregister(Renderer& renderer) {
    std::erase(renderers_, &renderer);
    std::erase(drawList_, &renderer);
}

// The list is rebuilt and sorted each frame, so changes to a renderer's order or enabled state
// show in the next one. Without a main camera no world is drawn.
void RenderSystem::DrawWorld(Engine& engine) {
    const Camera* camera = engine.mainCamera;
    if (!camera) return;
    drawList_.clear();
    for (Renderer* r : renderers_)
        if (r->IsLiveAndEnabled()) drawList_.push_back(r);
    // Lower orders are drawn first and so lie underneath; ties go by object id. Orders 1, 0, 0 on
    // ids 3, 9, 4 draw as 4, 9, 3. The stable sort keeps registration order between renderers on
    // one object with equal sortingOrder.
    std::stable_sort(drawList_.begin(), drawList_.end(), [](const Renderer* a, const Renderer* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->gameObject().Id() < b->gameObject().Id();
    });
    for (Renderer* r : drawList_) r->Draw(*this, *camera);
}

// Black bars, then the background on the screen, which from here on is where drawing lands and is clipped.
void RenderSystem::ClearFrame(Color background) {
    // The background's alpha is not used: everything here is painted with 255, so the frame starts
    // opaque.
    const SDL_Color c = ToSdlColor(background);
    const bool bars = screen_.w != width_ || screen_.h != height_;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_RenderSetViewport(renderer_, nullptr);
    // SDL_RenderClear ignores the viewport and paints the whole target. With bars it therefore
    // lays down black and the screen is filled separately; without them a single clear does it
    // all.
    if (bars)
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    else
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
    SDL_RenderClear(renderer_);
    if (bars) {
        SDL_RenderSetViewport(renderer_, &screen_);
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
        // A null rectangle fills the current viewport, which is the screen at this point.
        SDL_RenderFillRect(renderer_, nullptr);
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void RenderSystem::Render(Engine& engine) {
    if (!renderer_) return;
    // The target is chosen before ClearFrame, because SDL keeps the viewport with the target and a
    // switch afterwards would lose it.
    if (frame_) SDL_SetRenderTarget(renderer_, frame_);
    ClearFrame(engine.mainCamera ? engine.mainCamera->backgroundColor : Color{0.0f, 0.0f, 0.0f, 1.0f});
    // BeginFrame reads the size of the viewport that ClearFrame has just set, so it has to follow
    // it.
    painter_->BeginFrame();
    DrawWorld(engine);
    // Drawn after the world, so the interface lies on top.
    engine.ui().Draw(*this);
    // On the software renderer the shapes are held until here, so the viewport must not change
    // earlier.
    painter_->EndFrame();
    // Read-backs and the copy to the window take the whole output again.
    SDL_RenderSetViewport(renderer_, nullptr);
    // Offscreen there is nothing to present: the finished pixels stay in surface_ for ReadPixels.
    if (window_) {
        SDL_SetRenderTarget(renderer_, nullptr);
        // Without a frame texture the shapes already went straight to the window's back buffer,
        // and presenting is all that is left.
        if (frame_) SDL_RenderCopy(renderer_, frame_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
    }
}

// Returns the last frame as tightly packed RGBA bytes, top row first, or an empty vector on
// failure. A window without a frame texture counts as failure, since its back buffer is undefined
// once presented.
std::vector<std::uint8_t> RenderSystem::ReadPixels() {
    std::vector<std::uint8_t> pixels;
    if (!renderer_ || (window_ && !frame_)) return pixels;
    // Widened before multiplying, so a large output does not overflow int. A 640x480 frame takes
    // 1,228,800 bytes.
    pixels.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4);
    if (frame_) SDL_SetRenderTarget(renderer_, frame_);
    const int read =
        SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), width_ * 4);
    // Puts the target back to the window's own output, as Render leaves it.
    if (frame_) SDL_SetRenderTarget(renderer_, nullptr);
    if (read != 0) {
        LogError(SdlError("Render: cannot read the frame back"));
        pixels.clear();
    }
    return pixels;
}

bool RenderSystem::SavePng(const std::string& path) {
    std::vector<std::uint8_t> pixels = ReadPixels();
    if (pixels.empty()) {
        LogError("Render: no frame to save to " + path);
        return false;
    }
    // The surface borrows the bytes instead of copying them, so `pixels` has to outlive it.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), width_, height_, 32, width_ * 4,
                                                              SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        LogError(SdlError("Render: cannot wrap the frame for " + path));
        return false;
    }
    const bool saved = IMG_SavePNG(surface, path.c_str()) == 0;
    SDL_FreeSurface(surface);
    if (!saved) LogError("Render: cannot save " + path + ": " + IMG_GetError());
    return saved;
}

// The last step for textures made from surfaces, pixels or for streaming: sets alpha blending and
// smooth scaling, and hands over the alive token and a fresh serial. `texture` must not be null.
std::shared_ptr<Texture> RenderSystem::Wrap(SDL_Texture* texture, int width, int height,
                                            std::vector<Texture::OpaqueRun> opaqueRows) {
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    return std::make_shared<Texture>(texture, width, height, rendererAlive_, ++textureSerial_,
                                     std::move(opaqueRows));
}

std::shared_ptr<Texture> RenderSystem::TextureFromSurface(SDL_Surface* surface) {
    if (!renderer_ || !surface) return nullptr;
    // The opaque runs are found on the caller's surface; the other overload takes runs that are
    // already known.
    return TextureFromSurface(surface, Texture::OpaqueRows(surface));
}

// A mostly opaque picture is turned to the frame's own layout, so the software renderer's unblended
// copies of it are straight copies; for the rest the layout matters little.
std::shared_ptr<Texture> RenderSystem::TextureFromSurface(SDL_Surface* surface,
                                                          std::vector<Texture::OpaqueRun> opaqueRows) {
    if (!renderer_ || !surface) return nullptr;
    SDL_Surface* converted =
        surface->format->format != SDL_PIXELFORMAT_ARGB8888 && Texture::MostlyOpaque(opaqueRows, surface->w)
            ? SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0)
            : nullptr;
    // A conversion that fails also leaves `converted` null, and the original surface is used
    // instead. The caller's surface is not freed here.
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, converted ? converted : surface);
    if (converted) SDL_FreeSurface(converted);
    if (!texture) {
        LogError(SdlError("Render: cannot make a texture"));
        return nullptr;
    }
    return Wrap(texture, surface->w, surface->h, std::move(opaqueRows));
}

// Expects width * 4 bytes per row with no padding, height rows in all.
std::shared_ptr<Texture> RenderSystem::TextureFromPixels(const void* rgba, int width, int height) {
    if (!renderer_) return nullptr;
    SDL_Texture* texture =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width, height);
    // Covers both failures: the texture was not made, or it was made but not filled, in which case
    // it is destroyed after SDL's message has been read.
    if (!texture || SDL_UpdateTexture(texture, nullptr, rgba, width * 4) != 0) {
        LogError(SdlError("Render: cannot make a " + std::to_string(width) + "x" + std::to_string(height) +
                          " texture"));
        if (texture) SDL_DestroyTexture(texture);
        return nullptr;
    }
    return Wrap(texture, width, height,
                Texture::OpaqueRows(static_cast<const std::uint8_t*>(rgba), width, height));
}

// The size is given now, while the picture itself comes from `make` when the texture runs its
// maker.
std::shared_ptr<Texture> RenderSystem::DeferredTexture(
    int width, int height, std::function<std::shared_ptr<Texture>(RenderSystem&)> make) {
    // The maker holds a bare `this` and may outlive this object, so it checks the weak token first
    // and gives null once that has expired. Capturing the shared token itself would keep it from
    // ever expiring.
    const std::weak_ptr<const void> alive = rendererAlive_;
    auto maker = [this, alive, make = std::move(make)]() -> std::shared_ptr<Texture> {
        return alive.expired() ? nullptr : make(*this);
    };
    return std::make_shared<Texture>(std::move(maker), width, height);
}

std::shared_ptr<Sprite> RenderSystem::LoadSprite(const std::string& name) { return sprites_->Load(name); }

std::shared_ptr<Sprite> RenderSystem::SpriteFromPixels(const std::string& name, const void* rgba, int width,
                                                       int height, float pixelsPerUnit) {
    std::shared_ptr<Texture> texture;
    // Null pixels or an empty size skip the upload and end, like a failed one, in the placeholder
    // sprite.
    if (rgba && width > 0 && height > 0) texture = TextureFromPixels(rgba, width, height);
    if (!texture) {
        LogError("Render: picture \"" + name + "\" has no usable pixels; drawing a placeholder");
        return sprites_->Fallback(name);
    }
    auto sprite = std::make_shared<Sprite>();
    sprite->name = name;
    sprite->texture = std::move(texture);
    sprite->rect = {0, 0, width, height};
    // Zero, negative and NaN values all fail the comparison and become 100.
    sprite->pixelsPerUnit = pixelsPerUnit > 0.0f ? pixelsPerUnit : 100.0f;
    return sprite;
}

// Makes a sprite whose pixels are to be replaced again and again through UpdateStreamingSprite. No
// renderer, an empty size and a failure in SDL all give the placeholder.
std::shared_ptr<Sprite> RenderSystem::CreateStreamingSprite(const std::string& name, int width, int height) {
    SDL_Texture* texture =
        renderer_ && width > 0 && height > 0
            ? SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, width, height)
            : nullptr;
    if (!texture) {
        LogError(SdlError("Render: cannot make a streaming texture for \"" + name + "\""));
        return sprites_->Fallback(name);
    }
    auto sprite = std::make_shared<Sprite>();
    sprite->name = name;
    // No opaque rows are passed, as the pixels are not known yet.
    sprite->texture = Wrap(texture, width, height);
    sprite->rect = {0, 0, width, height};
    return sprite;
}

// Replaces the whole picture. `pitch` is the number of bytes from one row to the next, so rows may
// carry padding. Placeholder sprites are refused.
bool RenderSystem::UpdateStreamingSprite(Sprite& sprite, const void* rgba, int pitch) {
    if (!sprite.texture || sprite.fallback || !rgba) return false;
    if (SDL_UpdateTexture(sprite.texture->Sdl(), nullptr, rgba, pitch) != 0) {
        LogError(SdlError("Render: cannot update \"" + sprite.name + "\""));
        return false;
    }
    // The number comes from the counter Wrap uses, so the new contents do not share a serial with
    // the earlier ones.
    sprite.texture->Replaced(++textureSerial_);
    return true;
}

// Returns the cached font of a size or opens it. The first call that gets past the cache also
// settles which file serves all later sizes.
std::shared_ptr<Font> RenderSystem::LoadFont(int pointSize) {
    if (!ttfReady_) return nullptr;
    // Done before the lookup, so sizes of 0 and below share the entry for 1.
    pointSize = std::max(1, pointSize);
    if (auto found = fonts_.find(pointSize); found != fonts_.end()) return found->second;
    if (!fontChosen_) {
        // Set before trying, so if no candidate opens, later calls find fontFile_ empty and return
        // null without repeating the errors.
        fontChosen_ = true;
        const std::filesystem::path own = assetsDir_ / "fonts" / "game.ttf";
        for (const std::filesystem::path& candidate : {own, std::filesystem::path(kSystemFont)}) {
            if (TTF_Font* probe = TTF_OpenFont(candidate.string().c_str(), pointSize)) {
                fontFile_ = candidate;
                // The font opened to test the file is kept as the one for this size, not opened
                // twice.
                fonts_[pointSize] = std::make_shared<Font>(probe, pointSize, ttfAlive_);
                if (candidate != own) LogWarning("Render: using the system font " + fontFile_.string());
                return fonts_[pointSize];
            }
            LogError("Render: cannot open the font " + candidate.string() + ": " + TTF_GetError());
        }
        LogError("Render: no font could be opened; text is not drawn");
    }
    if (fontFile_.empty()) return nullptr;
    TTF_Font* font = TTF_OpenFont(fontFile_.string().c_str(), pointSize);
    // A failure is not cached, so the next call for this size tries again.
    if (!font) return nullptr;
    return fonts_[pointSize] = std::make_shared<Font>(font, pointSize, ttfAlive_);
}

}  // namespace engine
