/*
 * Records shapes as commands and draws them later in the same order. Copy, Fill and Geometry each
 * build a Command, and Record stamps it with the current clip. Flush first runs Cull, which walks
 * the commands backwards and marks each as whole, hidden or cut into pieces, then passes what is
 * left to Draw. Commands refer to the shared vertex, index and piece arrays by offset, so these
 * are emptied together with the commands. Draw sets renderer and texture state for a shape and
 * puts it back afterwards, since the next shape relies on it.
 */
#include "engine/render/DrawList.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/render/ShadeTiles.h"

namespace engine {

namespace {

// Only large opaque shapes are worth looking for under.
constexpr int kSmallestCover = 64 * 64;
constexpr std::size_t kMostCovers = 4;
// Beyond this many pieces, or with less than this share of it covered, a shape is drawn whole: each
// piece is another call.
constexpr std::size_t kMostPieces = 12;
// A quarter or more must be covered: a shape showing 10000 pixels is cut only when at most 7500
// are left.
constexpr int kCutShare = 4;

int Area(const SDL_Rect& r) { return r.w * r.h; }

// The whole pixels a rectangle touches, or those it surely covers.
SDL_Rect Outer(const SDL_FRect& r) {
    const int x0 = static_cast<int>(std::floor(r.x));
    const int y0 = static_cast<int>(std::floor(r.y));
    return {x0, y0, static_cast<int>(std::ceil(r.x + r.w)) - x0, static_cast<int>(std::ceil(r.y + r.h)) - y0};
}
// Shrinks by a further pixel on each side, so partly covered edge pixels never count as hidden. An
// x span of 10.5 to 100.5 becomes 12 to 99. A tiny rectangle can come out with a negative size,
// which the later intersection treats as empty.
SDL_Rect Inner(const SDL_FRect& r) {
    const int x0 = static_cast<int>(std::ceil(r.x)) + 1;
    const int y0 = static_cast<int>(std::ceil(r.y)) + 1;
    return {x0, y0, static_cast<int>(std::floor(r.x + r.w)) - 1 - x0,
            static_cast<int>(std::floor(r.y + r.h)) - 1 - y0};
}

bool Integral(const SDL_FRect& r) {
    return r.x == std::floor(r.x) && r.y == std::floor(r.y) && r.w == std::floor(r.w) &&
           r.h == std::floor(r.h);
}

// `from` less `cover`, appended to `out` as up to four bands.
void Subtract(const SDL_Rect& from, const SDL_Rect& cover, std::vector<SDL_Rect>& out) {
    SDL_Rect overlap;
    if (!SDL_IntersectRect(&from, &cover, &overlap)) {
        out.push_back(from);
        return;
    }
    // The top and bottom bands take the full width and the side bands only the overlap's height,
    // so no pixel is in two bands and blending stays right. Taking 50 x 40 at (20, 30) from 100 x
    // 100 at the origin leaves 3000 + 3000 + 800 + 1200 = 8000 pixels. A cover over all of `from`
    // adds nothing.
    const int top = overlap.y - from.y;
    const int bottom = from.y + from.h - (overlap.y + overlap.h);
    if (top > 0) out.push_back({from.x, from.y, from.w, top});
    if (bottom > 0) out.push_back({from.x, overlap.y + overlap.h, from.w, bottom});
    const int left = overlap.x - from.x;
    const int right = from.x + from.w - (overlap.x + overlap.w);
    if (left > 0) out.push_back({from.x, overlap.y, left, overlap.h});
    if (right > 0) out.push_back({overlap.x + overlap.w, overlap.y, right, overlap.h});
}

}  // namespace

void DrawList::Copy(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dst, int flip, SDL_Color tint,
                    bool opaque) {
    Command c;
    c.kind = Kind::Copy;
    c.texture = texture;
    c.src = src;
    c.dst = dst;
    c.flip = flip;
    c.color = tint;
    c.opaque = opaque;
    Record(c);
}

void DrawList::Fill(const SDL_Rect& area, SDL_Color color) {
    Command c;
    c.kind = Kind::Fill;
    c.dst = {static_cast<float>(area.x), static_cast<float>(area.y), static_cast<float>(area.w),
             static_cast<float>(area.h)};
    c.color = color;
    c.opaque = color.a == 255;
    Record(c);
}

void DrawList::Geometry(SDL_Texture* texture, const Mesh& mesh) {
    Command c;
    c.kind = Kind::Geometry;
    c.texture = texture;
    c.firstVertex = vertices_.size();
    c.vertexCount = mesh.Vertices().size();
    c.firstIndex = indices_.size();
    c.indexCount = mesh.Indices().size();
    // Indices stay relative to their own mesh, because Draw passes SDL a pointer to the mesh's
    // first vertex.
    vertices_.insert(vertices_.end(), mesh.Vertices().begin(), mesh.Vertices().end());
    indices_.insert(indices_.end(), mesh.Indices().begin(), mesh.Indices().end());
    // The mesh must have at least one vertex. The bounds taken here are what Cull tests; the shape
    // is not marked opaque, so it never hides others.
    SDL_FPoint lo = mesh.Vertices().front().position;
    SDL_FPoint hi = lo;
    for (const SDL_Vertex& v : mesh.Vertices()) {
        lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y)};
        hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y)};
    }
    c.dst = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    Record(c);
}

void DrawList::SetClip(const SDL_Rect* clip) {
    clipped_ = clip != nullptr;
    clip_ = clip ? *clip : SDL_Rect{};
}

void DrawList::Record(Command command) {
    command.clipped = clipped_;
    command.clip = clip_;
    commands_.push_back(command);
}

// From the last shape back: what the opaque shapes drawn after a shape leave of it.
void DrawList::Cull(const SDL_Rect& view) {
    std::array<SDL_Rect, kMostCovers> covers{};
    std::size_t coverCount = 0;
    // Going backwards, `covers` holds only shapes drawn after this one. Each shape is tested
    // before it may become a cover itself, so it cannot hide itself.
    for (std::size_t i = commands_.size(); i-- > 0;) {
        Command& c = commands_[i];
        SDL_Rect shown;
        const SDL_Rect bounds = Outer(c.dst);
        if (!SDL_IntersectRect(&bounds, &view, &shown) ||
            (c.clipped && !SDL_IntersectRect(&shown, &c.clip, &shown))) {
            c.shown = Shown::Hidden;
            continue;
        }
        std::vector<SDL_Rect>& left = cut_;
        left.assign(1, shown);
        // Splitting stops once there are too many pieces; the count is then over the limit and the
        // shape is drawn whole.
        for (std::size_t k = 0; k < coverCount && !left.empty() && left.size() <= kMostPieces; ++k) {
            cutNext_.clear();
            for (const SDL_Rect& piece : left) Subtract(piece, covers[k], cutNext_);
            left.swap(cutNext_);
        }
        // A copy can be cut only when it sits on whole pixels at its source size, so that each
        // piece maps to exact source pixels.
        const bool cuttable =
            c.kind != Kind::Copy ||
            (Integral(c.dst) && c.src.w == static_cast<int>(c.dst.w) && c.src.h == static_cast<int>(c.dst.h));
        int leftArea = 0;
        for (const SDL_Rect& piece : left) leftArea += Area(piece);
        if (left.empty()) {
            c.shown = Shown::Hidden;
        } else if (cuttable && left.size() <= kMostPieces &&
                   leftArea <= Area(shown) - Area(shown) / kCutShare) {
            c.shown = Shown::Pieces;
            c.firstPiece = pieces_.size();
            c.pieceCount = left.size();
            pieces_.insert(pieces_.end(), left.begin(), left.end());
        } else {
            c.shown = Shown::Whole;
        }
        // Only opaque fills and copies hide what is beneath. A hidden shape never gets here, but
        // whatever covers it already covers the same pixels.
        if (!c.opaque || c.kind == Kind::Geometry || c.color.a != 255) continue;
        SDL_Rect cover = Integral(c.dst) ? bounds : Inner(c.dst);
        if (!SDL_IntersectRect(&cover, &view, &cover) || Area(cover) < kSmallestCover) continue;
        if (c.clipped && (!SDL_IntersectRect(&cover, &c.clip, &cover) || Area(cover) < kSmallestCover))
            continue;
        // Kept largest first, so a shape is cut around the big covers before the small ones split it up.
        if (coverCount == kMostCovers && Area(covers[kMostCovers - 1]) >= Area(cover)) continue;
        // Inserts by area, dropping the smallest when full. With 90000, 50000, 20000 and 5000
        // held, a new 30000 moves 20000 into the last slot, over 5000, and takes the third.
        std::size_t at = std::min(coverCount, kMostCovers - 1);
        while (at > 0 && Area(covers[at - 1]) < Area(cover)) {
            covers[at] = covers[at - 1];
            --at;
        }
        covers[at] = cover;
        coverCount = std::min(coverCount + 1, kMostCovers);
    }
}

bool DrawList::Flush(const SDL_Rect& view) {
    Cull(view);
    bool drawn = true;
    for (const Command& c : commands_) {
        if (c.shown == Shown::Hidden) continue;
        if (c.shown == Shown::Whole) {
            // Draw stands before `&&` so that one refused shape doesn't stop the rest from being
            // drawn.
            drawn = Draw(c, nullptr) && drawn;
            continue;
        }
        for (std::size_t p = 0; p < c.pieceCount; ++p) drawn = Draw(c, &pieces_[c.firstPiece + p]) && drawn;
    }
    // The clip is not reset here: it carries over to shapes recorded after the flush.
    commands_.clear();
    vertices_.clear();
    indices_.clear();
    pieces_.clear();
    return drawn;
}

void DrawList::FillNow(const SDL_Rect& area, SDL_Color c) {
    // When the tiles decline the fill, it goes on to SDL's own blended fill.
    if (c.a < 255 && shades_ && shades_->Fill(area, c)) return;
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    // An opaque colour needs no blending; the mode is put back for the translucent fills that
    // follow.
    if (c.a == 255) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_RenderFillRect(renderer_, &area);
    if (c.a == 255) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

bool DrawList::Draw(const Command& c, const SDL_Rect* piece) {
    switch (c.kind) {
        case Kind::Fill: {
            SDL_Rect area = piece ? *piece : Outer(c.dst);
            // A fill is clipped by arithmetic, without touching the renderer's clip. Nothing left
            // inside the clip counts as success.
            if (!piece && c.clipped && !SDL_IntersectRect(&area, &c.clip, &area)) return true;
            FillNow(area, c.color);
            return true;
        }
        case Kind::Geometry: {
            // Pieces lie inside the clip already.
            const SDL_Rect* through = piece ? piece : (c.clipped ? &c.clip : nullptr);
            // Each piece submits the entire mesh again and lets the clip rectangle keep only its
            // part.
            if (through) SDL_RenderSetClipRect(renderer_, through);
            const int refused = SDL_RenderGeometry(renderer_, c.texture, &vertices_[c.firstVertex],
                                                   static_cast<int>(c.vertexCount), &indices_[c.firstIndex],
                                                   static_cast<int>(c.indexCount));
            if (through) SDL_RenderSetClipRect(renderer_, nullptr);
            return refused == 0;
        }
        case Kind::Copy:
            break;
    }
    SDL_Rect src = c.src;
    SDL_FRect dst = c.dst;
    if (piece) {
        // An unscaled copy: the piece's offset in the picture, counted from the mirrored side if mirrored.
        const int dx = piece->x - static_cast<int>(c.dst.x);
        const int dy = piece->y - static_cast<int>(c.dst.y);
        // In a 100 wide picture, a piece 30 wide at offset 10 reads from column 10, or from 100 -
        // 10 - 30 = 60 when mirrored.
        src.x += (c.flip & SDL_FLIP_HORIZONTAL) ? c.src.w - dx - piece->w : dx;
        src.y += (c.flip & SDL_FLIP_VERTICAL) ? c.src.h - dy - piece->h : dy;
        src.w = piece->w;
        src.h = piece->h;
        dst = {static_cast<float>(piece->x), static_cast<float>(piece->y), static_cast<float>(piece->w),
               static_cast<float>(piece->h)};
    }
    // A whole copy under a clip is cut by SDL, which keeps a scaled copy's sampling as drawn whole.
    const bool cut = !piece && c.clipped;
    if (cut) SDL_RenderSetClipRect(renderer_, &c.clip);
    SDL_SetTextureColorMod(c.texture, c.color.r, c.color.g, c.color.b);
    SDL_SetTextureAlphaMod(c.texture, c.color.a);
    if (c.opaque) SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_NONE);
    const int refused = c.flip == SDL_FLIP_NONE
                            ? SDL_RenderCopyF(renderer_, c.texture, &src, &dst)
                            : SDL_RenderCopyExF(renderer_, c.texture, &src, &dst, 0.0, nullptr,
                                                static_cast<SDL_RendererFlip>(c.flip));
    if (cut) SDL_RenderSetClipRect(renderer_, nullptr);
    // Blend mode, tint and alpha belong to the texture, which other commands may share, so they
    // return to blended and untinted.
    if (c.opaque) SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(c.texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(c.texture, 255);
    return refused == 0;
}

}  // namespace engine
