/*
 * Turns a sprite's pixel borders into four cuts along each axis, in local space and in the
 * texture.
 */
#include "engine/render/NineSlice.h"

#include "engine/render/Sprite.h"

namespace engine {

NineSlice::NineSlice(const Rect& local, const Sprite& sprite, float unitsPerPixel) {
    const UvRect uv = UvRect::Of(sprite);
    const Sprite::Border& px = sprite.border;
    float left = px.left * unitsPerPixel;
    float right = px.right * unitsPerPixel;
    float bottom = px.bottom * unitsPerPixel;
    float top = px.top * unitsPerPixel;
    // Borders of 30 and 10 on a width of 20 scale by 0.5 to 15 and 5: both middle cuts land at 15,
    // leaving that column empty.
    if (left + right > local.width && left + right > 0.0f) {
        const float k = local.width / (left + right);
        left *= k;
        right *= k;
    }
    if (bottom + top > local.height && bottom + top > 0.0f) {
        const float k = local.height / (bottom + top);
        bottom *= k;
        top *= k;
    }
    const float tw = sprite.texture ? static_cast<float>(sprite.texture->Width()) : 1.0f;
    const float th = sprite.texture ? static_cast<float>(sprite.texture->Height()) : 1.0f;
    xs = {local.x, local.x + left, local.x + local.width - right, local.x + local.width};
    ys = {local.y, local.y + bottom, local.y + local.height - top, local.y + local.height};
    // These use the unshrunk pixel borders, so a squeezed border still shows its whole picture.
    us = {uv.u0, uv.u0 + px.left / tw, uv.u1 - px.right / tw, uv.u1};
    vs = {uv.v1, uv.v1 - px.bottom / th, uv.v0 + px.top / th, uv.v0};
}

}  // namespace engine
