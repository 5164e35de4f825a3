#include "engine/render/Mesh.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// SDL refuses a whole draw over one texture coordinate outside 0..1. Rectangles at uneven places (as a
// canvas scaled to an odd window size puts them) must keep every coordinate of their picture inside it.
TEST(MeshTest, TextureCoordinatesStayInsideThePictureAtAnyPlace) {
    const UvRect whole{};
    const UvRect region{0.25f, 0.5f, 0.75f, 1.0f};
    int checked = 0;
    for (int i = 0; i < 400; ++i) {
        const Rect local{i * 1.7317f - 50.0f, i * 0.9173f + 101.3f, 7.0f + i * 0.613f, 3.0f + i * 0.2371f};
        const Affine2 toPixels = Affine2::Scale(0.7583f, -0.7583f);
        for (const UvRect& uv : {whole, region}) {
            Mesh mesh;
            mesh.AddQuad(toPixels, local, uv, {});
            mesh.AddRadialFill(toPixels, local, uv, 0.37f + (i % 50) * 0.01f, 90.0f * (i % 4), i % 2 == 0,
                               {});
            for (const SDL_Vertex& v : mesh.Vertices()) {
                ASSERT_GE(v.tex_coord.x, uv.u0) << i;
                ASSERT_LE(v.tex_coord.x, uv.u1) << i;
                ASSERT_GE(v.tex_coord.y, uv.v0) << i;
                ASSERT_LE(v.tex_coord.y, uv.v1) << i;
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 400 * 2 * 6);
}

}  // namespace
}  // namespace engine
