#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiSystem.h"

namespace engine::testing {
namespace {

void ExpectRect(const Rect& actual, const Rect& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.width, expected.width, tolerance);
    EXPECT_NEAR(actual.height, expected.height, tolerance);
}

TEST(RectTransformLayout, AnchorsPivotAndSizeDeltaPlaceTheRectangle) {
    struct Case {
        Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
        Rect expected;
    };
    const Rect parent{100.0f, 200.0f, 400.0f, 800.0f};
    const Case cases[] = {
        // A point anchor at the centre: the pivot sits on it.
        {{0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.0f, 0.0f},
         {100.0f, 50.0f},
         {250.0f, 575.0f, 100.0f, 50.0f}},
        // The top-right corner, pivot on the corner, moved in by 10.
        {{1.0f, 1.0f},
         {1.0f, 1.0f},
         {1.0f, 1.0f},
         {-10.0f, -10.0f},
         {60.0f, 40.0f},
         {430.0f, 950.0f, 60.0f, 40.0f}},
        // Stretched over the parent less 20 on every side.
        {{0.0f, 0.0f},
         {1.0f, 1.0f},
         {0.5f, 0.5f},
         {0.0f, 0.0f},
         {-40.0f, -40.0f},
         {120.0f, 220.0f, 360.0f, 760.0f}},
        // Stretched across the bottom quarter, 30 tall over it, pivot at the bottom.
        {{0.0f, 0.0f},
         {1.0f, 0.25f},
         {0.5f, 0.0f},
         {0.0f, 5.0f},
         {0.0f, 30.0f},
         {100.0f, 205.0f, 400.0f, 230.0f}},
    };
    for (const Case& c : cases) {
        RectTransform rect;
        rect.anchorMin = c.anchorMin;
        rect.anchorMax = c.anchorMax;
        rect.pivot = c.pivot;
        rect.anchoredPosition = c.anchoredPosition;
        rect.sizeDelta = c.sizeDelta;
        ExpectRect(rect.RectIn(parent), c.expected);
    }
}

EngineOptions Screen(int width, int height) {
    EngineOptions options;
    options.width = width;
    options.height = height;
    return options;
}

// The 720 x 1280 reference fits whole; the canvas covers the rest of the screen too.
TEST(RectTransformLayout, CanvasScalesTheReferenceToFitAndEdgesStickToTheScreen) {
    struct Case {
        int width, height;
        Rect centred;  // a 720 x 1280 element in the middle
        Rect corner;   // a 100 x 100 element in the top-right corner
    };
    const Case cases[] = {
        {180, 320, {0.0f, 0.0f, 180.0f, 320.0f}, {155.0f, 295.0f, 25.0f, 25.0f}},
        // Wider than the reference: same height scale, the reference area centred.
        {400, 320, {110.0f, 0.0f, 180.0f, 320.0f}, {375.0f, 295.0f, 25.0f, 25.0f}},
        // Taller: the width decides the scale.
        {360, 1280, {0.0f, 320.0f, 360.0f, 640.0f}, {310.0f, 1230.0f, 50.0f, 50.0f}},
    };
    for (const Case& c : cases) {
        Engine engine(Screen(c.width, c.height));
        GameObject& canvas = MakeCanvas(engine.scene(), "Canvas");
        GameObject& centred =
            MakePanel(engine.scene(), canvas, "Centred", UiLayout::Centered({720.0f, 1280.0f}));
        GameObject& corner =
            MakePanel(engine.scene(), canvas, "Corner", UiLayout::At({1.0f, 1.0f}, {100.0f, 100.0f}));
        ExpectRect(centred.GetComponent<RectTransform>()->ScreenRect(), c.centred);
        ExpectRect(engine.ui().ScreenRect(*corner.GetComponent<RectTransform>()), c.corner);
    }
}

TEST(RectTransformLayout, ScaleAndRotationApplyAboutThePivotDownTheTree) {
    Engine engine(Screen(180, 320));
    GameObject& canvas = MakeCanvas(engine.scene(), "Canvas");
    GameObject& popup = MakePanel(engine.scene(), canvas, "PopUp", UiLayout::Centered({400.0f, 200.0f}));
    GameObject& child = MakePanel(engine.scene(), popup, "Child", UiLayout::At({1.0f, 1.0f}, {40.0f, 40.0f}));
    popup.transform.localScale = {0.5f, 0.5f, 0.0f};
    // Half size about the centre (90, 160); the child keeps its corner of the shrunken parent.
    ExpectRect(popup.GetComponent<RectTransform>()->ScreenRect(), {65.0f, 147.5f, 50.0f, 25.0f});
    ExpectRect(child.GetComponent<RectTransform>()->ScreenRect(), {110.0f, 167.5f, 5.0f, 5.0f});

    popup.transform.localScale = {1.0f, 1.0f, 1.0f};
    popup.transform.localRotation = 90.0f;
    ExpectRect(popup.GetComponent<RectTransform>()->ScreenRect(), {65.0f, 110.0f, 50.0f, 100.0f});
    // The moved element: localPosition adds to the anchored position.
    popup.transform.localRotation = 0.0f;
    popup.transform.localPosition = {40.0f, 0.0f, 0.0f};
    ExpectRect(popup.GetComponent<RectTransform>()->ScreenRect(), {50.0f, 135.0f, 100.0f, 50.0f});
}

}  // namespace
}  // namespace engine::testing
