#include "engine/render/Painter.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/NineSlice.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {

// Sides at right angles to within this share of their lengths are square enough for a copy.
constexpr float kSquareTolerance = 1e-3f;

// No turn at all: the maps of unturned objects have exact zeros here.
bool Upright(const Affine2& m) { return m.b == 0.0f && m.c == 0.0f; }

int Snap(float pixel) { return static_cast<int>(std::lround(pixel)); }

// The texture's pixels under a region, its corners rounded to whole pixels.
SDL_Rect SourceRect(const Texture& texture, const UvRect& uv) {
    const int x0 = Snap(std::min(uv.u0, uv.u1) * static_cast<float>(texture.Width()));
    const int x1 = Snap(std::max(uv.u0, uv.u1) * static_cast<float>(texture.Width()));
    const int y0 = Snap(std::min(uv.v0, uv.v1) * static_cast<float>(texture.Height()));
    const int y1 = Snap(std::max(uv.v0, uv.v1) * static_cast<float>(texture.Height()));
    return {x0, y0, x1 - x0, y1 - y0};
}

// One copy tinted by `color`; the texture is left untinted for the next user.
template <class Copy>
void Tinted(const Texture& texture, SDL_Color color, Copy&& copy) {
    SDL_Texture* sdl = texture.Sdl();
    SDL_SetTextureColorMod(sdl, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(sdl, color.a);
    copy(sdl);
    SDL_SetTextureColorMod(sdl, 255, 255, 255);
    SDL_SetTextureAlphaMod(sdl, 255);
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

Mesh& Painter::BeginMesh() {
    mesh_.Clear();
    return mesh_;
}

void Painter::DrawMesh(const Mesh& mesh, const Texture* texture) {
    if (!renderer_ || mesh.Empty()) return;
    if (copiesOnly_) {
        CopyBounds(mesh, texture);
        return;
    }
    const int refused = SDL_RenderGeometry(renderer_, texture ? texture->Sdl() : nullptr,
                                           mesh.Vertices().data(), static_cast<int>(mesh.Vertices().size()),
                                           mesh.Indices().data(), static_cast<int>(mesh.Indices().size()));
    if (refused == 0 || loggedRefusal_) return;
    loggedRefusal_ = true;
    LogError(std::string("Render: SDL refused to draw a shape (later refusals are not logged): ") +
             SDL_GetError());
}

void Painter::DrawQuad(const Texture* texture, const UvRect& uv, const Affine2& m, const Rect& local,
                       Color color) {
    if (!renderer_) return;
    if (copiesOnly_ && !Upright(m)) {
        DrawQuad(texture, uv, Unturned(m, local), local, color);
        return;
    }
    if (Upright(m)) {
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
    Mesh& mesh = BeginMesh();
    mesh.AddQuad(m, local, uv, color);
    DrawMesh(mesh, texture);
}

void Painter::DrawSliced(const Sprite& sprite, const Affine2& m, const Rect& local, float unitsPerPixel,
                         Color color) {
    if (!renderer_) return;
    if (copiesOnly_ && !Upright(m)) {
        DrawSliced(sprite, Unturned(m, local), local, unitsPerPixel, color);
        return;
    }
    const NineSlice slice(local, sprite, unitsPerPixel);
    const Texture* texture = sprite.texture.get();
    if (Upright(m)) {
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
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        SDL_RenderFillRect(renderer_, &dst);
        return;
    }
    const SDL_Rect src = SourceRect(*texture, uv);
    if (src.w <= 0 || src.h <= 0) return;
    // Output rows run downwards, so an upright picture has its top edge above (less than) its bottom.
    const int flip = (right < left ? SDL_FLIP_HORIZONTAL : 0) | (top > bottom ? SDL_FLIP_VERTICAL : 0);
    Tinted(*texture, c, [&](SDL_Texture* sdl) {
        if (flip == SDL_FLIP_NONE)
            SDL_RenderCopy(renderer_, sdl, &src, &dst);
        else
            SDL_RenderCopyEx(renderer_, sdl, &src, &dst, 0.0, nullptr, static_cast<SDL_RendererFlip>(flip));
    });
}

void Painter::CopyBounds(const Mesh& mesh, const Texture* texture) {
    const auto& vertices = mesh.Vertices();
    SDL_FPoint lo = vertices.front().position;
    SDL_FPoint hi = lo;
    UvRect uv{vertices.front().tex_coord.x, vertices.front().tex_coord.y, vertices.front().tex_coord.x,
              vertices.front().tex_coord.y};
    for (const SDL_Vertex& v : vertices) {
        lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y)};
        hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y)};
        uv = {std::min(uv.u0, v.tex_coord.x), std::min(uv.v0, v.tex_coord.y), std::max(uv.u1, v.tex_coord.x),
              std::max(uv.v1, v.tex_coord.y)};
    }
    const SDL_Color c = vertices.front().color;
    CopyUpright(texture, uv, Snap(lo.x), Snap(hi.x), Snap(hi.y), Snap(lo.y),
                Color::FromBytes(c.r, c.g, c.b, c.a));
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
    Tinted(texture, c, [&](SDL_Texture* sdl) {
        SDL_RenderCopyExF(renderer_, sdl, &src, &dst, turn / kDegToRad, nullptr,
                          upsideDown ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
    });
}

}  // namespace engine
