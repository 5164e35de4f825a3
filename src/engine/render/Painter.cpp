#include "engine/render/Painter.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/DrawList.h"
#include "engine/render/NineSlice.h"
#include "engine/render/ScaledPictures.h"
#include "engine/render/ShadeTiles.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/render/TurnedPictures.h"

namespace engine {

namespace {

// Sides at right angles to within this share of their lengths are square enough for a copy.
constexpr float kSquareTolerance = 1e-3f;

// A turn that moves no corner by more than this many pixels is no turn: a physics body that has not
// turned still carries a rotation a hair from zero.
constexpr float kTurnSlack = 0.125f;

// Upright, or as good as upright over `local`, in which case the hair of a turn is dropped from `m`.
bool Straighten(Affine2& m, const Rect& local) {
    if (m.b == 0.0f && m.c == 0.0f) return true;
    const float x = std::max(std::abs(local.x), std::abs(local.x + local.width));
    const float y = std::max(std::abs(local.y), std::abs(local.y + local.height));
    if (std::abs(m.b) * x > kTurnSlack || std::abs(m.c) * y > kTurnSlack) return false;
    m.b = 0.0f;
    m.c = 0.0f;
    return true;
}

int Snap(float pixel) { return static_cast<int>(std::lround(pixel)); }

// The texture's pixels under a region, its corners rounded to whole pixels.
SDL_Rect SourceRect(const Texture& texture, const UvRect& uv) {
    const int x0 = Snap(std::min(uv.u0, uv.u1) * static_cast<float>(texture.Width()));
    const int x1 = Snap(std::max(uv.u0, uv.u1) * static_cast<float>(texture.Width()));
    const int y0 = Snap(std::min(uv.v0, uv.v1) * static_cast<float>(texture.Height()));
    const int y1 = Snap(std::max(uv.v0, uv.v1) * static_cast<float>(texture.Height()));
    return {x0, y0, x1 - x0, y1 - y0};
}

// One side of a scaled copy cut to what shows of [0, size): `from`..`to` (frame pixels, either way
// round: a mirrored side runs backwards) shows source pixels `first`..`first + count`. Whole source
// pixels are kept, so the cut edge lands past the view by less than one of them. False when nothing shows.
bool CutSide(float& from, float& to, int& first, int& count, int size) {
    const float lo = std::min(from, to);
    const float hi = std::max(from, to);
    if (hi <= 0.0f || lo >= static_cast<float>(size)) return false;
    if (lo >= 0.0f && hi <= static_cast<float>(size)) return true;
    const float perPixel = (to - from) / static_cast<float>(count);  // frame pixels per source pixel
    const auto sourceAt = [&](float x) { return (x - from) / perPixel; };
    const float a = sourceAt(std::clamp(from, 0.0f, static_cast<float>(size)));
    const float b = sourceAt(std::clamp(to, 0.0f, static_cast<float>(size)));
    const int skip = std::max(0, static_cast<int>(std::floor(std::min(a, b))));
    const int keep = std::min(count, static_cast<int>(std::ceil(std::max(a, b)))) - skip;
    if (keep <= 0) return false;
    const float start = from + perPixel * static_cast<float>(skip);
    to = start + perPixel * static_cast<float>(keep);
    from = start;
    first += skip;
    count = keep;
    return true;
}

// The upright map that puts `local`'s centre where `m` does, with `m`'s scale along each side.
Affine2 Unturned(const Affine2& m, const Rect& local) {
    const Vec2 centre{local.x + local.width * 0.5f, local.y + local.height * 0.5f};
    const Vec2 at = m.Apply(centre);
    const float sx = std::hypot(m.a, m.b);
    const float sy = -std::hypot(m.c, m.d);
    return {sx, 0.0f, 0.0f, sy, at.x - sx * centre.x, at.y - sy * centre.y};
}

}  // namespace

Painter::Painter(SDL_Renderer* renderer, bool copyTurned) : renderer_(renderer), copyTurned_(copyTurned) {
    if (!renderer_) return;
    SDL_RenderGetViewport(renderer_, &view_);
    view_.x = 0;
    view_.y = 0;
    if (!copyTurned_) {
        turned_ = std::make_unique<TurnedPictures>(renderer_);
        scaled_ = std::make_unique<ScaledPictures>(renderer_);
        shades_ = std::make_unique<ShadeTiles>(renderer_);
    }
    list_ = std::make_unique<DrawList>(renderer_, shades_.get());
}

Painter::~Painter() = default;

void Painter::BeginFrame() {
    if (!renderer_) return;
    SDL_RenderGetViewport(renderer_, &view_);
    view_.x = 0;
    view_.y = 0;
    if (turned_) turned_->Age();
    if (scaled_) scaled_->Age();
    if (shades_) shades_->Age();
    holding_ = !copyTurned_;
    SetClip(nullptr);
}

void Painter::SetClip(const SDL_Rect* clip) {
    clipped_ = clip != nullptr;
    clip_ = clip ? *clip : SDL_Rect{};
    if (list_) list_->SetClip(clip);
}

void Painter::EndFrame() {
    if (!holding_) return;
    holding_ = false;
    Flush();
}

void Painter::Drawn() {
    if (!holding_) Flush();
}

void Painter::Flush() {
    if (list_->Flush(view_) || loggedRefusal_) return;
    loggedRefusal_ = true;
    LogError(std::string("Render: SDL refused to draw a shape (later refusals are not logged): ") +
             SDL_GetError());
}

Mesh& Painter::BeginMesh() {
    mesh_.Clear();
    return mesh_;
}

void Painter::DrawMesh(const Mesh& mesh, const Texture* texture) {
    if (!renderer_ || mesh.Empty()) return;
    list_->Geometry(texture ? texture->Sdl() : nullptr, mesh);
    Drawn();
}

void Painter::DrawQuad(const Texture* texture, const UvRect& uv, const Affine2& toPixels, const Rect& local,
                       Color color) {
    if (!renderer_) return;
    Affine2 m = toPixels;
    const bool upright = Straighten(m, local);
    if (copiesOnly_ && !upright) {
        DrawQuad(texture, uv, Unturned(m, local), local, color);
        return;
    }
    if (upright) {
        CopyUpright(texture, uv, Snap(m.a * local.x + m.tx), Snap(m.a * (local.x + local.width) + m.tx),
                    Snap(m.d * local.y + m.ty), Snap(m.d * (local.y + local.height) + m.ty), color);
        return;
    }
    const float sx = std::hypot(m.a, m.b);
    const float sy = std::hypot(m.c, m.d);
    if (copyTurned_ && texture && sx > 0.0f && sy > 0.0f &&
        std::abs(m.a * m.c + m.b * m.d) <= kSquareTolerance * sx * sy) {
        CopyTurned(*texture, uv, m, local, color);
        return;
    }
    if (TurnedPictures::Copy copy;
        turned_ && texture && turned_->Draw(*texture, uv, m, local, ToSdlColor(color), view_, copy)) {
        if (!copy.scratch) return;
        list_->Copy(copy.scratch, copy.src,
                    {static_cast<float>(copy.dst.x), static_cast<float>(copy.dst.y),
                     static_cast<float>(copy.dst.w), static_cast<float>(copy.dst.h)},
                    SDL_FLIP_NONE, copy.tint, false);
        Drawn();
        return;
    }
    Mesh& mesh = BeginMesh();
    mesh.AddQuad(m, local, uv, color);
    DrawMesh(mesh, texture);
}

void Painter::DrawSliced(const Sprite& sprite, const Affine2& toPixels, const Rect& local,
                         float unitsPerPixel, Color color) {
    if (!renderer_) return;
    Affine2 m = toPixels;
    const bool upright = Straighten(m, local);
    if (copiesOnly_ && !upright) {
        DrawSliced(sprite, Unturned(m, local), local, unitsPerPixel, color);
        return;
    }
    const NineSlice slice(local, sprite, unitsPerPixel);
    const Texture* texture = sprite.texture.get();
    if (upright) {
        // Each cut is snapped once, so neighbouring cells share it.
        std::array<int, 4> px{};
        std::array<int, 4> py{};
        for (std::size_t i = 0; i < px.size(); ++i) {
            px[i] = Snap(m.a * slice.xs[i] + m.tx);
            py[i] = Snap(m.d * slice.ys[i] + m.ty);
        }
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                if (!slice.CellIsEmpty(col, row))
                    CopyUpright(texture, slice.CellUv(col, row), px[col], px[col + 1], py[row], py[row + 1],
                                color);
        return;
    }
    // Turned cells copied one by one would each round their own corners and open gaps between them.
    Mesh& mesh = BeginMesh();
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            if (!slice.CellIsEmpty(col, row))
                mesh.AddQuad(m, slice.CellRect(col, row), slice.CellUv(col, row), color);
    DrawMesh(mesh, texture);
}

void Painter::CopyUpright(const Texture* texture, const UvRect& uv, int left, int right, int bottom, int top,
                          Color color) {
    const SDL_Rect dst{std::min(left, right), std::min(bottom, top), std::abs(right - left),
                       std::abs(top - bottom)};
    const SDL_Color c = ToSdlColor(color);
    if (dst.w <= 0 || dst.h <= 0 || c.a == 0) return;
    if (!texture) {
        list_->Fill(dst, c);
        Drawn();
        return;
    }
    SDL_Rect src = SourceRect(*texture, uv);
    if (src.w <= 0 || src.h <= 0) return;
    // Output rows run downwards, so an upright picture has its top edge above (less than) its bottom.
    const int flip = (right < left ? SDL_FLIP_HORIZONTAL : 0) | (top > bottom ? SDL_FLIP_VERTICAL : 0);
    auto from = SDL_FRect{static_cast<float>(dst.x), static_cast<float>(dst.y), static_cast<float>(dst.w),
                          static_cast<float>(dst.h)};
    if (!copyTurned_ && (src.w != dst.w || src.h != dst.h)) {
        const bool keepable = flip == SDL_FLIP_NONE && SDL_HasIntersection(&dst, &view_) == SDL_TRUE;
        if (SDL_Texture* picture = keepable ? scaled_->Picture(*texture, src, dst.w, dst.h) : nullptr) {
            list_->Copy(picture, {0, 0, dst.w, dst.h}, from, SDL_FLIP_NONE, c,
                        c.a == 255 && texture->Opaque(src));
            Drawn();
            return;
        }
        // The sides as drawn, so a mirrored side is cut from its own end.
        float x0 = static_cast<float>(left);
        float x1 = static_cast<float>(right);
        float y0 = static_cast<float>(top);
        float y1 = static_cast<float>(bottom);
        if (!CutSide(x0, x1, src.x, src.w, view_.w) || !CutSide(y0, y1, src.y, src.h, view_.h)) return;
        from = {std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0)};
    }
    list_->Copy(texture->Sdl(), src, from, flip, c, c.a == 255 && texture->Opaque(src));
    Drawn();
}

void Painter::CopyTurned(const Texture& texture, const UvRect& uv, const Affine2& m, const Rect& local,
                         Color color) {
    const SDL_Rect src = SourceRect(texture, uv);
    const SDL_Color c = ToSdlColor(color);
    if (src.w <= 0 || src.h <= 0 || c.a == 0) return;
    const float w = std::hypot(m.a, m.b) * std::abs(local.width);
    const float h = std::hypot(m.c, m.d) * std::abs(local.height);
    const Vec2 centre = m.Apply({local.x + local.width * 0.5f, local.y + local.height * 0.5f});
    const SDL_FRect dst{centre.x - w * 0.5f, centre.y - h * 0.5f, w, h};
    // The picture's rows follow the local x axis; SDL turns clockwise on the y-down output.
    const float turn = std::atan2(m.b, m.a);
    // Turned so, the picture's columns point down along (-sin, cos); the local y axis points up along (c, d).
    const bool upsideDown = std::sin(turn) * m.c - std::cos(turn) * m.d < 0.0f;
    SDL_Texture* sdl = texture.Sdl();
    // Drawn at once, past the list: the list's clip is set here instead.
    if (clipped_) SDL_RenderSetClipRect(renderer_, &clip_);
    SDL_SetTextureColorMod(sdl, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(sdl, c.a);
    SDL_RenderCopyExF(renderer_, sdl, &src, &dst, turn / kDegToRad, nullptr,
                      upsideDown ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
    if (clipped_) SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetTextureColorMod(sdl, 255, 255, 255);
    SDL_SetTextureAlphaMod(sdl, 255);
}

}  // namespace engine
