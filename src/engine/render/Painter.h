#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/render/Affine2.h"
#include "engine/render/Mesh.h"

struct SDL_Renderer;

namespace engine {

class Texture;
struct Sprite;

// How shapes reach SDL's renderer, for world renderers and the user interface. A rectangle of a texture
// (a sprite, an image, each layer of a label) is one copy when it is upright, SDL_RenderCopy (or
// SDL_RenderCopyEx to mirror it): copies land exactly, and on the software renderer they cost a tenth of
// triangles per pixel. Upright copies snap their edges to whole pixels, so the pieces of a sliced image
// meet without seams. A turned rectangle is an SDL_RenderCopyEx copy where `copyTurned` is set; SDL's
// software renderer turns a copy by building a turned picture first, which costs more than triangles, so
// there it is two triangles. What only triangles can draw (radial fills, trails, a sheared rectangle, a
// turned slice) goes through SDL_RenderGeometry.
class Painter {
public:
    Painter(SDL_Renderer* renderer, bool copyTurned) : renderer_(renderer), copyTurned_(copyTurned) {}
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // The shared mesh, emptied, to fill and hand to DrawMesh.
    Mesh& BeginMesh();
    // SDL refuses a whole call over one bad vertex; the first refusal is logged.
    void DrawMesh(const Mesh& mesh, const Texture* texture);

    // The texture's region `uv` over `local` (y up) mapped to output pixels by `toPixels`, tinted by
    // `color`. Without a texture the rectangle is filled with the colour.
    void DrawQuad(const Texture* texture, const UvRect& uv, const Affine2& toPixels, const Rect& local,
                  Color color);
    // A nine-slice sprite over `local` (see NineSlice).
    void DrawSliced(const Sprite& sprite, const Affine2& toPixels, const Rect& local, float unitsPerPixel,
                    Color color);

    // For benchmarks: every shape drawn as an upright copy of its own size (a mesh as one copy over its
    // bounds), the least the same frame can cost on this renderer.
    void SetCopiesOnly(bool copiesOnly) { copiesOnly_ = copiesOnly; }

private:
    // Pixel edges of the local left, right, bottom and top sides of an upright rectangle, in that order;
    // a right edge left of the left one mirrors the picture, a top edge below the bottom one flips it.
    void CopyUpright(const Texture* texture, const UvRect& uv, int left, int right, int bottom, int top,
                     Color color);
    void CopyTurned(const Texture& texture, const UvRect& uv, const Affine2& toPixels, const Rect& local,
                    Color color);
    void CopyBounds(const Mesh& mesh, const Texture* texture);

    SDL_Renderer* renderer_;
    bool copyTurned_;
    bool copiesOnly_ = false;
    Mesh mesh_;
    bool loggedRefusal_ = false;
};

}  // namespace engine
