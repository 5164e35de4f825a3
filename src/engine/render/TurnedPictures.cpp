/*
 * Keeps a small set of scratch textures, each holding one turned picture already drawn, and hands
 * out plain copies of them. Draw looks for an exact match with Find, otherwise takes an entry from
 * Reuse and fills it through Redraw. An entry's idleFrames ties the steps together: Draw sets it
 * to 0 when the entry is shown and Age raises it, so Age has to run once between frames for
 * entries to become reusable and for steady tints to be counted.
 */
#include "engine/render/TurnedPictures.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Texture.h"

namespace engine {

namespace {

constexpr int kIdleFramesKept = 120;
// Once this many exist, Reuse makes no more and can only hand over an entry not shown this frame.
constexpr std::size_t kMostPictures = 8;
// Frames a picture is shown in a row with one tint before that tint is drawn into it.
constexpr int kSteadyFrames = 2;

// These comparisons are exact on purpose: a scratch is valid only for the very values it was drawn
// with, and the smallest turn needs a new drawing.
bool Same(const UvRect& a, const UvRect& b) {
    return a.u0 == b.u0 && a.v0 == b.v0 && a.u1 == b.u1 && a.v1 == b.v1;
}
bool Same(const Rect& a, const Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
bool Same(const Affine2& a, const Affine2& b) {
    return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.tx == b.tx && a.ty == b.ty;
}
bool Same(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}
bool Same(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// The whole pixels the turned rectangle touches, inside `view`.
SDL_Rect Bounds(const Affine2& m, const Rect& local, const SDL_Rect& view) {
    // Once turned, any corner can be the outermost one, so all four are mapped.
    const Vec2 corners[] = {m.Apply({local.x, local.y}), m.Apply({local.x + local.width, local.y}),
                            m.Apply({local.x, local.y + local.height}),
                            m.Apply({local.x + local.width, local.y + local.height})};
    Vec2 lo = corners[0];
    Vec2 hi = corners[0];
    for (const Vec2& c : corners) {
        lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
        hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
    }
    // Rounded outwards, then cut to the view: 10.3 to 20.2 becomes 10 to 21, 11 pixels wide. A
    // rectangle wholly outside would give a negative size, which becomes 0.
    const int x0 = std::max(view.x, static_cast<int>(std::floor(lo.x)));
    const int y0 = std::max(view.y, static_cast<int>(std::floor(lo.y)));
    const int x1 = std::min(view.x + view.w, static_cast<int>(std::ceil(hi.x)));
    const int y1 = std::min(view.y + view.h, static_cast<int>(std::ceil(hi.y)));
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

}  // namespace

TurnedPictures::~TurnedPictures() {
    // SDL frees textures together with their renderer, so this object must be destroyed while the
    // renderer still lives.
    for (Picture& picture : pictures_) SDL_DestroyTexture(picture.scratch);
}

TurnedPictures::Picture* TurnedPictures::Find(const Texture& texture, const UvRect& uv, const Affine2& m,
                                              const Rect& local, const SDL_Rect& bounds) {
    // The bounds are compared too because they are cut to the view: the same picture under another
    // view may need pixels the scratch lacks.
    for (Picture& p : pictures_)
        if (p.serial == texture.Serial() && Same(p.uv, uv) && Same(p.toPixels, m) && Same(p.local, local) &&
            Same(p.bounds, bounds))
            return &p;
    return nullptr;
}

// A picture not shown yet this frame: the one this picture most likely turned from (the same texture and
// rectangle), else one unused last frame, else a new one while there are few, and at last any.
TurnedPictures::Picture* TurnedPictures::Reuse(const Texture& texture, const Rect& local) {
    Picture* best = nullptr;
    for (Picture& p : pictures_) {
        // Already shown this frame, so its scratch must not be overwritten.
        if (p.idleFrames == 0) continue;
        if (p.serial == texture.Serial() && Same(p.local, local)) return &p;
        if (!best || p.idleFrames > best->idleFrames) best = &p;
    }
    // After Age, an entry shown last frame stands at 1, so 2 or more means it missed a frame. The
    // new entry may move the others in memory, so a Picture pointer must not be held across this
    // call. With all entries shown this frame the result is null.
    if ((!best || best->idleFrames < 2) && pictures_.size() < kMostPictures) return &pictures_.emplace_back();
    return best;
}

bool TurnedPictures::Redraw(Picture& picture, const Texture& texture, SDL_Color tint) {
    Uint32 format = 0;
    if (SDL_QueryTexture(texture.Sdl(), &format, nullptr, nullptr, nullptr) != 0) return false;
    // The straight texel copy needs the scratch in the texture's own layout.
    if (!picture.scratch || picture.format != format || picture.width < picture.bounds.w ||
        picture.height < picture.bounds.h) {
        if (picture.scratch) SDL_DestroyTexture(picture.scratch);
        // The scratch never shrinks, so a spinning picture soon stops needing new ones: 40 by 30,
        // then 30 by 40, gives 40 by 40, which holds both.
        picture.width = std::max(picture.width, picture.bounds.w);
        picture.height = std::max(picture.height, picture.bounds.h);
        picture.format = format;
        picture.scratch =
            SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, picture.width, picture.height);
        if (!picture.scratch) return false;
        SDL_SetTextureBlendMode(picture.scratch, SDL_BLENDMODE_BLEND);
    }
    // Target, viewport and blend mode are read before the switch and put back below, so the
    // caller's drawing goes on where it was.
    SDL_Texture* target = SDL_GetRenderTarget(renderer_);
    SDL_Rect viewport;
    SDL_RenderGetViewport(renderer_, &viewport);
    SDL_BlendMode drawMode;
    SDL_GetRenderDrawBlendMode(renderer_, &drawMode);
    if (SDL_SetRenderTarget(renderer_, picture.scratch) != 0) return false;
    const SDL_Rect area{0, 0, picture.bounds.w, picture.bounds.h};
    // Without blending, the fill replaces old pixels with transparent ones; otherwise the corners
    // around the turned picture would show what the scratch held before. Only the part that will
    // be copied is cleared.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderFillRect(renderer_, &area);
    // Shifted by whole pixels, the triangles cover the same pixels as they would on the frame.
    mesh_.Clear();
    mesh_.AddQuad(
        Affine2::Translate({static_cast<float>(-picture.bounds.x), static_cast<float>(-picture.bounds.y)}) *
            picture.toPixels,
        picture.local, picture.uv, Color::FromBytes(tint.r, tint.g, tint.b, tint.a));
    // Texels go in with their alpha unchanged, as the blending comes later, when the scratch is
    // copied to the frame. Afterwards the texture is set to BLEND whatever its mode was.
    SDL_SetTextureBlendMode(texture.Sdl(), SDL_BLENDMODE_NONE);
    const int refused = SDL_RenderGeometry(renderer_, texture.Sdl(), mesh_.Vertices().data(),
                                           static_cast<int>(mesh_.Vertices().size()), mesh_.Indices().data(),
                                           static_cast<int>(mesh_.Indices().size()));
    SDL_SetTextureBlendMode(texture.Sdl(), SDL_BLENDMODE_BLEND);
    SDL_SetRenderTarget(renderer_, target);
    SDL_RenderSetViewport(renderer_, &viewport);
    SDL_SetRenderDrawBlendMode(renderer_, drawMode);
    picture.tinted = tint;
    return refused == 0;
}

bool TurnedPictures::Draw(const Texture& texture, const UvRect& uv, const Affine2& m, const Rect& local,
                          SDL_Color tint, const SDL_Rect& view, Copy& copy) {
    copy = {};
    const SDL_Rect bounds = Bounds(m, local, view);
    // Nothing to show counts as success, with a null scratch in the copy; false is kept for
    // failure.
    if (bounds.w <= 0 || bounds.h <= 0 || tint.a == 0) return true;
    constexpr SDL_Color kWhite{255, 255, 255, 255};
    Picture* picture = Find(texture, uv, m, local, bounds);
    if (!picture) {
        picture = Reuse(texture, local);
        if (!picture) return false;
        *picture =
            Picture{texture.Serial(), uv, m, local, bounds, picture->scratch, picture->format, picture->width,
                    picture->height,  0,  0, tint,  kWhite};
        if (!Redraw(*picture, texture, kWhite)) return Forget(*picture);
    } else if (picture->idleFrames > 0) {
        // Counted at the first showing in a frame only. With one tint, frame 1 gives 0, frame 2
        // gives 1 and frame 3 gives 2, when the tint is drawn in.
        picture->steadyFrames = Same(picture->lastTint, tint) ? picture->steadyFrames + 1 : 0;
        picture->lastTint = tint;
    }
    picture->idleFrames = 0;
    // Tinted into the scratch once the tint has held; back to the plain picture while it changes.
    const bool steady = picture->steadyFrames >= kSteadyFrames;
    if (steady && !Same(picture->tinted, tint) && !Redraw(*picture, texture, tint)) return Forget(*picture);
    if (!steady && !Same(picture->tinted, kWhite) && !Redraw(*picture, texture, kWhite))
        return Forget(*picture);
    // A tint already in the scratch must not be applied again by the copy, so white goes with it.
    copy = {
        picture->scratch, {0, 0, bounds.w, bounds.h}, bounds, Same(picture->tinted, tint) ? kWhite : tint};
    return true;
}

bool TurnedPictures::Forget(Picture& picture) {
    // The entry keeps its scratch, for Reuse to hand out again or Age to free.
    picture.serial = 0;
    return false;
}

void TurnedPictures::Age() {
    std::erase_if(pictures_, [](Picture& p) {
        // Raised before the test, so an entry survives 120 calls after its last showing and is
        // freed by the next.
        if (++p.idleFrames <= kIdleFramesKept) return false;
        SDL_DestroyTexture(p.scratch);
        return true;
    });
}

}  // namespace engine
