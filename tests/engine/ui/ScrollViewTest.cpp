/*
 * Checks a scrolling list from three sides: which pixels are drawn, which elements the pointer
 * finds and how far the list moves. The fixture clips a list of five rows to a frame with a mask
 * and hands the list to the scroll view as its content. Drag and Wheel queue input and run frames,
 * and the tests then read the offset, which is in reference units while pointer positions are in
 * output pixels, four units to one. Drawn pixels count down from the top, pointer positions up
 * from the bottom.
 */
#include "engine/ui/ScrollView.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/render/DrawnEngine.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiSystem.h"

namespace engine::testing {
namespace {

// 180 x 320 output over the 720 x 1280 reference (a quarter pixel a unit): a 400-unit frame in the middle
// of the screen (output pixels 40..140 across, 110..210 down) holding five rows of 200 units, as tall as
// 1000 units together. Rows alternate a plain fill and a scaled picture, the two ways shapes are copied.
class ScrollViewTest : public DrawnEngine {
protected:
    static constexpr float kRowHeight = 200.0f;

    ScrollViewTest() {
        Scene& scene = engine_.scene();
        GameObject& canvas = MakeCanvas(scene, "Canvas");
        // Blue, so that a gap between rows shows up as a pixel that IsRow does not count.
        frame_ =
            &MakeImage(scene, canvas, "Frame", UiLayout::Centered({400.0f, 400.0f}), nullptr, {0, 0, 1, 1})
                 .gameObject();
        frame_->AddComponent<RectMask>();
        GameObject& list = MakePanel(
            scene, *frame_, "List", {{0.5f, 1.0f}, {0.5f, 1.0f}, {0.5f, 1.0f}, {}, {400.0f, 5 * kRowHeight}});
        view_ = &frame_->AddComponent<ScrollView>();
        view_->content = list.GetComponent<RectTransform>();
        const auto picture = Solid("green", 8, 8, 100.0f, 0, 255, 0);
        for (int i = 0; i < 5; ++i) {
            // Rows hang from the list's top edge: row 0 at 0, row 1 at -200, down to row 4 at
            // -800.
            const UiLayout row{
                {0.5f, 1.0f}, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -kRowHeight * i}, {400.0f, kRowHeight}};
            auto& image = MakeImage(scene, list, "Row" + std::to_string(i), row, i % 2 ? picture : nullptr,
                                    {1.0f, 0.0f, 0.0f, 1.0f});
            // White leaves the green picture as it is; the red tint would turn it black, and IsRow
            // would miss it.
            if (i % 2) image.color = {1.0f, 1.0f, 1.0f, 1.0f};
        }
        RunFrames(1);
    }

    static bool IsGreen(Pixel p) { return p.g > 200 && p.r < 40 && p.b < 40; }
    static bool IsRow(Pixel p) { return IsRed(p) || IsGreen(p); }

    // Moves in quarters with a frame after each, so the list follows a drag in progress instead of
    // one jump at the release.
    void Drag(Vec2 from, Vec2 to) {
        engine_.input.PushPointerDown(from);
        RunFrames(1);
        for (int step = 1; step <= 4; ++step) {
            const float t = static_cast<float>(step) / 4.0f;
            engine_.input.PushPointerMove({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
            RunFrames(1);
        }
        engine_.input.PushPointerUp(to);
        RunFrames(1);
    }
    void Wheel(Vec2 at, float notches) {
        // The pointer goes first, because a turn counts only for a view under it.
        engine_.input.PushPointerMove(at);
        engine_.input.PushWheel(notches);
        RunFrames(1);
    }

    GameObject* frame_ = nullptr;
    ScrollView* view_ = nullptr;
};

TEST_F(ScrollViewTest, RowsShowOnlyInsideTheFrame) {
    Draw();
    // Two rows of 200 units fill the 400-unit frame exactly, hence all 100 x 100 pixels.
    EXPECT_EQ(Count(40, 110, 140, 210, [](Pixel p) { return IsRow(p); }), 100 * 100);
    EXPECT_EQ(Count(0, 0, kWidth, 110, [](Pixel p) { return IsRow(p); }), 0);
    EXPECT_EQ(Count(0, 210, kWidth, kHeight, [](Pixel p) { return IsRow(p); }), 0)
        << "rows 3 to 5 hang below";

    view_->ScrollTo(300.0f);  // half of row 1 (a picture) above the top edge
    Draw();
    EXPECT_TRUE(IsGreen(At(90, 111)));
    EXPECT_EQ(Count(0, 0, kWidth, 110, [](Pixel p) { return IsRow(p); }), 0) << "the picture cut at the top";
    // Half of row 1, all of row 2 and half of row 3 make 100 + 200 + 100 = 400 units, so the frame
    // is full again.
    EXPECT_EQ(Count(40, 110, 140, 210, [](Pixel p) { return IsRow(p); }), 100 * 100);
}

TEST_F(ScrollViewTest, ARowOutsideTheFrameTakesNoPointer) {
    // The frame's lower edge is at y = 110. Unclipped, the element named Row3 would span 10..60
    // and be hit here; the message counts rows from one.
    const std::vector<GameObject*> below = engine_.ui().RaycastAll({90.0f, 50.0f});
    EXPECT_TRUE(below.empty()) << "row 4 lies there, hidden";
    const std::vector<GameObject*> inside = engine_.ui().RaycastAll({90.0f, 190.0f});
    ASSERT_FALSE(inside.empty());
    EXPECT_EQ(inside.front()->name, "Row0");
}

TEST_F(ScrollViewTest, DragAndWheelMoveTheListWithinItsEnds) {
    Drag({90.0f, 130.0f}, {90.0f, 180.0f});  // 50 pixels up: 200 units
    EXPECT_FLOAT_EQ(view_->Offset(), 200.0f);
    Wheel({90.0f, 160.0f}, -2.0f);
    EXPECT_FLOAT_EQ(view_->Offset(), 200.0f + 2 * view_->wheelStep);
    Wheel({90.0f, 160.0f}, -10.0f);
    // The end is the list's height less the frame's: 1000 - 400 = 600. The turn asks for more and
    // is cut there.
    EXPECT_FLOAT_EQ(view_->Offset(), 600.0f) << "the list's end";
    EXPECT_FLOAT_EQ(view_->MaxOffset(), 600.0f);
    Drag({90.0f, 200.0f}, {90.0f, 120.0f});
    // 80 pixels down are 320 units back: 600 - 320 = 280.
    EXPECT_FLOAT_EQ(view_->Offset(), 280.0f);
    Wheel({90.0f, 160.0f}, 100.0f);
    EXPECT_FLOAT_EQ(view_->Offset(), 0.0f) << "the list's top";

    // From offset 0 both the turn and the upward drag would raise the offset if they counted, so
    // the limit at the top cannot hide a mistake.
    Wheel({10.0f, 10.0f}, -3.0f);
    Drag({10.0f, 130.0f}, {10.0f, 230.0f});
    EXPECT_FLOAT_EQ(view_->Offset(), 0.0f) << "turns and drags away from the frame leave it";
}

}  // namespace
}  // namespace engine::testing
