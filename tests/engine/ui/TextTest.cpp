/*
 * Renders labels to a small offscreen picture and judges them by counting pixels that match a
 * colour test, or by the size of the rendered text. A test makes a label on the fixture's canvas,
 * draws, changes the label's public fields and draws again; the new values take effect at that
 * next draw, with no further call.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/render/DrawnEngine.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuild.h"

namespace engine::testing {
namespace {

class TextTest : public DrawnEngine {
protected:
    TextTest() { canvas_ = &MakeCanvas(engine_.scene(), "Canvas"); }
    GameObject* canvas_ = nullptr;
};

// A 600 x 200 label in the middle covers pixels 15..165 across and 135..185 down.
TEST_F(TextTest, LabelDrawsInsideItsRectangleAtItsAlignment) {
    Text& label = MakeText(engine_.scene(), *canvas_, "Score", UiLayout::Centered({600.0f, 200.0f}), "12",
                           120, {1.0f, 1.0f, 1.0f, 1.0f}, TextAnchor::MiddleLeft);
    Draw();
    const int inside = Count(15, 135, 165, 185, IsLit);
    EXPECT_GT(inside, 40);
    // The whole picture holds no more lit pixels than the rectangle, so nothing spills outside it.
    EXPECT_EQ(Count(0, 0, kWidth, kHeight, IsLit), inside);
    EXPECT_GT(Count(15, 135, 60, 185, IsLit), 0);
    EXPECT_EQ(Count(110, 135, 165, 185, IsLit), 0);

    label.alignment = TextAnchor::MiddleRight;
    Draw();
    EXPECT_EQ(Count(15, 135, 110, 185, IsLit), 0);
    EXPECT_GT(Count(120, 135, 165, 185, IsLit), 0);
}

TEST_F(TextTest, NewTextRendersAgainAndColourIsATint) {
    Text& label =
        MakeText(engine_.scene(), *canvas_, "Score", UiLayout::Centered({600.0f, 200.0f}), "1", 120);
    Draw();
    const int narrow = label.RenderedWidth();
    EXPECT_GT(narrow, 0);
    label.text = "1000";
    label.color = {1.0f, 0.0f, 0.0f, 1.0f};
    Draw();
    // Four digits against one: doubling the width is a loose bound that does not depend on exact
    // glyph sizes.
    EXPECT_GT(label.RenderedWidth(), 2 * narrow);
    EXPECT_GT(Count(0, 0, kWidth, kHeight, IsRed), 20);
    // Pure red does not count as lit, so a zero here shows that no untinted pixel is left.
    EXPECT_EQ(Count(0, 0, kWidth, kHeight, IsLit), 0);
}

TEST_F(TextTest, BestFitShrinksLongTextIntoItsBox) {
    Text& label = MakeText(engine_.scene(), *canvas_, "Name", UiLayout::Centered({400.0f, 80.0f}),
                           "A rather long player name", 80);
    // Without wrapping the text stays on one line and can run past its box, which gives best fit
    // something to shrink.
    label.wrap = false;
    Draw();
    const int wide = label.RenderedWidth();
    EXPECT_GT(wide, 100);
    label.bestFit = true;
    Draw();
    // At four canvas units a pixel, the 400 x 80 box is 100 x 20 pixels.
    EXPECT_LE(label.RenderedWidth(), 100);
    EXPECT_LE(label.RenderedHeight(), 20);
}

}  // namespace
}  // namespace engine::testing
