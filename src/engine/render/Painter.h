#pragma once

#include <SDL_rect.h>

#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/Affine2.h"
#include "engine/render/Mesh.h"

struct SDL_Renderer;

namespace engine {

class DrawList;
class ShadeTiles;
class Texture;
class ScaledPictures;
class TurnedPictures;
struct Sprite;

// How shapes reach SDL's renderer, for world renderers and the user interface. A rectangle of a texture
// (a sprite, an image, each layer of a label) is one copy when it is upright, SDL_RenderCopy (or
// SDL_RenderCopyEx to mirror it): copies land exactly, and on the software renderer they cost a tenth of
// triangles per pixel. Upright copies snap their edges to whole pixels, so the pieces of a sliced image
// meet without seams, and a copy of a fully opaque region is not blended. A turned rectangle is an
// SDL_RenderCopyEx copy where `copyTurned` is set (a renderer that turns copies well). SDL's software
// renderer turns a copy by building a turned picture first, which costs more than triangles, so there a
// turned picture is drawn once into a scratch picture and copied (see TurnedPictures), a translucent fill
// is made of copies (see ShadeTiles), a picture scaled to the same size frame after frame is stretched
// once and then copied (see ScaledPictures), and another scaled copy reaching past the frame is cut to
// what shows first, as SDL would scale all of it. What only triangles can draw (radial fills, trails, a
// sheared or turned slice) goes through SDL_RenderGeometry.
class Painter {
public:
    Painter(SDL_Renderer* renderer, bool copyTurned);
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;
    ~Painter();

    // Around a frame's shapes: takes the viewport's size and frees scratch pictures and tiles left
    // unused. On the software renderer the shapes in between are held and drawn at EndFrame, leaving out
    // what later opaque shapes cover (see DrawList); outside a frame every shape is drawn at once.
    void BeginFrame();
    void EndFrame();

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

    // Shapes drawn from now on show only inside `clip` (viewport pixels, y down); null: everywhere. A
    // frame begins unclipped.
    void SetClip(const SDL_Rect* clip);

    // For benchmarks: every rectangle drawn as an upright copy of its own size, the least the same frame
    // can cost on this renderer; what only triangles can draw (trails, radial fills) is drawn as ever.
    void SetCopiesOnly(bool copiesOnly) { copiesOnly_ = copiesOnly; }

private:
    // Pixel edges of the local left, right, bottom and top sides of an upright rectangle, in that order;
    // a right edge left of the left one mirrors the picture, a top edge below the bottom one flips it.
    void CopyUpright(const Texture* texture, const UvRect& uv, int left, int right, int bottom, int top,
                     Color color);
    void CopyTurned(const Texture& texture, const UvRect& uv, const Affine2& toPixels, const Rect& local,
                    Color color);
    // Draws what the list holds unless a frame is being held.
    void Drawn();
    void Flush();

    SDL_Renderer* renderer_;
    bool copyTurned_;
    bool copiesOnly_ = false;
    SDL_Rect view_{};  // the viewport's pixels, in its own coordinates
    std::unique_ptr<TurnedPictures> turned_;
    std::unique_ptr<ScaledPictures> scaled_;
    std::unique_ptr<ShadeTiles> shades_;
    std::unique_ptr<DrawList> list_;
    bool holding_ = false;  // within a frame on the software renderer
    bool clipped_ = false;
    SDL_Rect clip_{};
    Mesh mesh_;
    bool loggedRefusal_ = false;
};

}  // namespace engine
