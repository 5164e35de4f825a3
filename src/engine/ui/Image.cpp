/*
 * Draws a sprite or plain rectangle whole, nine-sliced or partly filled. Draw works out the tint,
 * texture and target area, then picks a painter call by image type. Linear fills cut the rectangle
 * and its texture coordinates by the same share, so the picture is cropped, not squeezed; radial
 * fills build a mesh.
 */
#include "engine/ui/Image.h"

#include "engine/render/Painter.h"
#include "engine/render/RenderSystem.h"

namespace engine {

namespace {

// The largest rectangle of the sprite's shape centred in `area`.
Rect Fit(const Rect& area, const Sprite& sprite) {
    // Keeps the divisions below away from zero; an empty sprite or area is passed back unchanged.
    if (sprite.rect.width <= 0 || sprite.rect.height <= 0 || area.width <= 0.0f || area.height <= 0.0f)
        return area;
    const float aspect = static_cast<float>(sprite.rect.width) / static_cast<float>(sprite.rect.height);
    // An area wider than the sprite keeps its height: a square sprite in 300 x 100 becomes 100 x
    // 100, moved right by 100. Otherwise the width stays: a 200 x 100 sprite in 100 x 100 becomes
    // 100 x 50, moved up by 25.
    if (area.width / area.height > aspect) {
        const float w = area.height * aspect;
        return {area.x + (area.width - w) * 0.5f, area.y, w, area.height};
    }
    const float h = area.width / aspect;
    return {area.x, area.y + (area.height - h) * 0.5f, area.width, h};
}

// Degrees clockwise from the top.
float RadialStart(FillOrigin origin) {
    switch (origin) {
        case FillOrigin::Top:
            return 0.0f;
        case FillOrigin::Right:
            return 90.0f;
        case FillOrigin::Bottom:
            return 180.0f;
        case FillOrigin::Left:
            return 270.0f;
    }
    return 0.0f;
}

// The part of a bar filled from one edge.
void DrawLinearFill(Painter& painter, const Texture* texture, const Affine2& toPixels, Rect r, UvRect uv,
                    float amount, FillMethod method, FillOrigin origin, Color tint) {
    amount = Clamp01(amount);
    if (amount <= 0.0f) return;
    if (method == FillMethod::Horizontal) {
        const float cut = r.width * amount;
        const float du = (uv.u1 - uv.u0) * amount;
        // With width 200, amount 0.25 and u from 0 to 1, Right moves x by 150 and shows u 0.75 to
        // 1. Any other origin, Top included, grows from the left.
        if (origin == FillOrigin::Right) {
            r.x += r.width - cut;
            uv.u0 = uv.u1 - du;
        } else {
            uv.u1 = uv.u0 + du;
        }
        r.width = cut;
    } else {
        const float cut = r.height * amount;
        const float dv = (uv.v1 - uv.v0) * amount;
        // v runs down while y runs up, so v0 belongs to the upper edge. At 0.25, Top keeps v 0 to
        // 0.25; any other origin grows from the bottom with v 0.75 to 1.
        if (origin == FillOrigin::Top) {
            r.y += r.height - cut;
            uv.v1 = uv.v0 + dv;
        } else {
            uv.v0 = uv.v1 - dv;
        }
        r.height = cut;
    }
    painter.DrawQuad(texture, uv, toPixels, r, tint);
}

}  // namespace

void Image::Draw(const UiDrawContext& context) {
    const Color tint = DrawColor(context.alpha);
    if (tint.a <= 0.0f) return;
    const Texture* texture = sprite ? sprite->texture.get() : nullptr;
    const UvRect uv = sprite ? UvRect::Of(*sprite) : UvRect{};
    const Rect area = sprite && preserveAspect ? Fit(context.rect, *sprite) : context.rect;
    Painter& painter = context.render.painter();
    switch (type) {
        case ImageType::Sliced:
            if (sprite && !sprite->border.Empty()) {
                // With 100 reference pixels, a sprite at 100 and a multiplier of 2 this is 0.5, so
                // a 20-pixel border covers 10 units.
                const float unitsPerPixel =
                    context.referencePixelsPerUnit / (sprite->pixelsPerUnit * pixelsPerUnitMultiplier);
                // Slicing uses the full rectangle, so preserveAspect has no effect here.
                painter.DrawSliced(*sprite, context.toPixels, context.rect, unitsPerPixel, tint);
            } else {
                painter.DrawQuad(texture, uv, context.toPixels, context.rect, tint);
            }
            break;
        case ImageType::Filled:
            if (fillMethod != FillMethod::Radial360) {
                DrawLinearFill(painter, texture, context.toPixels, area, uv, fillAmount, fillMethod,
                               fillOrigin, tint);
            } else if (fillAmount >= 1.0f) {
                // A complete ring is just the whole rectangle and needs no mesh.
                painter.DrawQuad(texture, uv, context.toPixels, area, tint);
            } else {
                Mesh& mesh = painter.BeginMesh();
                mesh.AddRadialFill(context.toPixels, area, uv, fillAmount, RadialStart(fillOrigin),
                                   fillClockwise, tint);
                painter.DrawMesh(mesh, texture);
            }
            break;
        case ImageType::Simple:
            painter.DrawQuad(texture, uv, context.toPixels, area, tint);
            break;
    }
}

}  // namespace engine
