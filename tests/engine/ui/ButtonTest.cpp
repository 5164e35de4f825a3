/*
 * Drives buttons through the whole input path: pointer events are queued on the engine's input, a
 * frame delivers them, and the hit test picks the element that gets them. The fixture builds a
 * canvas, a panel with a group on it and a button inside that panel, whose callback counts clicks.
 * Many checks change the tree and ask again without a frame between, so hit tests and interactable
 * state must follow the tree at once. The parameterized suite does this for one structural change
 * at a time, after a first hit test on the old tree.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiSystem.h"

namespace engine::testing {
namespace {

// 180 x 320 output over the 720 x 1280 reference: a quarter pixel per reference unit.
class ButtonTest : public ::testing::Test {
protected:
    ButtonTest() : engine_(Options()) {
        Scene& scene = engine_.scene();
        canvas_ = &MakeCanvas(scene, "Canvas");
        panel_ =
            &MakeImage(scene, *canvas_, "Panel", UiLayout::Centered({600.0f, 600.0f}), nullptr).gameObject();
        group_ = &panel_->AddComponent<CanvasGroup>();
        button_ = &MakeButton(
            scene, *panel_, "Play", UiLayout::Centered({200.0f, 100.0f}), nullptr, [this] { ++clicks_; },
            "Play");
    }

    // Static because it is called to build engine_, before the other members have their values.
    static EngineOptions Options() {
        EngineOptions options;
        options.width = 180;
        options.height = 320;
        return options;
    }

    // Queues press and release before one single frame, so a tap shorter than a frame must still
    // count as a click.
    void Tap(Vec2 down, Vec2 up) {
        engine_.input.PushPointerDown(down);
        engine_.input.PushPointerUp(up);
        engine_.Frame(1.0f / 60.0f, false);
    }

    // In output pixels with y upwards, the panel spans 15..165 across and 85..235 up, and the
    // button 65..115 and 147.5..172.5. So (90, 210) lies on the panel 37.5 above the button, and x
    // = 10 misses both.
    static constexpr Vec2 kOnButton{90.0f, 160.0f};
    static constexpr Vec2 kOnPanelOnly{90.0f, 210.0f};
    static constexpr Vec2 kOffEverything{10.0f, 10.0f};

    // Declared first, so it is destroyed last; the pointers below refer to objects its scene
    // holds.
    Engine engine_;
    GameObject* canvas_ = nullptr;
    GameObject* panel_ = nullptr;
    CanvasGroup* group_ = nullptr;
    Button* button_ = nullptr;
    int clicks_ = 0;
};

TEST_F(ButtonTest, RaycastListsTargetsUnderThePointTopmostFirst) {
    const std::vector<GameObject*> hits = engine_.ui().RaycastAll(kOnButton);
    // The label is no raycast target by default.
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0], &button_->gameObject());
    EXPECT_EQ(hits[1], panel_);
    EXPECT_EQ(engine_.ui().RaycastAll(kOnPanelOnly), std::vector<GameObject*>{panel_});
    EXPECT_TRUE(engine_.ui().RaycastAll(kOffEverything).empty());
    // Switching the object off takes it out of the hits straight away, with no frame in between.
    button_->gameObject().SetActive(false);
    EXPECT_EQ(engine_.ui().RaycastAll(kOnButton), std::vector<GameObject*>{panel_});
}

TEST_F(ButtonTest, PressAndReleaseOverTheSameButtonClicksOnce) {
    // The pointer's two points, the three switches and the clicks they should give. Each row after
    // the first differs from the plain tap either in its points or in one switch.
    struct Case {
        const char* name;
        Vec2 down, up;
        bool groupBlocks, groupInteractable, buttonInteractable;
        int clicks;
    };
    const Case cases[] = {
        {"tap", kOnButton, kOnButton, true, true, true, 1},
        {"released elsewhere", kOnButton, kOnPanelOnly, true, true, true, 0},
        {"pressed elsewhere", kOnPanelOnly, kOnButton, true, true, true, 0},
        {"off the interface", kOffEverything, kOffEverything, true, true, true, 0},
        {"group lets hits through", kOnButton, kOnButton, false, true, true, 0},
        {"group not interactable", kOnButton, kOnButton, true, false, true, 0},
        {"button not interactable", kOnButton, kOnButton, true, true, false, 0},
    };
    for (const Case& c : cases) {
        // All rows share one button, so the counter and every switch are set again; otherwise one
        // row's state would leak into the next.
        clicks_ = 0;
        group_->blocksRaycasts = c.groupBlocks;
        group_->interactable = c.groupInteractable;
        button_->interactable = c.buttonInteractable;
        Tap(c.down, c.up);
        EXPECT_EQ(clicks_, c.clicks) << c.name;
        // Holds for the rows without a click too: a press let go elsewhere must not leave the
        // button stuck down.
        EXPECT_FALSE(button_->IsPressed()) << c.name;
    }
}

TEST_F(ButtonTest, PressHeldOverFramesClicksOnReleaseAndTintsMeanwhile) {
    auto& image = *button_->gameObject().GetComponent<Image>();
    engine_.input.PushPointerDown(kOnButton);
    engine_.Frame(1.0f / 60.0f, false);
    EXPECT_TRUE(button_->IsPressed());
    EXPECT_EQ(image.stateTint, button_->pressedColor);
    // A frame without new events: holding on neither clicks nor repeats.
    engine_.Frame(1.0f / 60.0f, false);
    EXPECT_EQ(clicks_, 0);
    engine_.input.PushPointerUp(kOnButton);
    engine_.Frame(1.0f / 60.0f, false);
    EXPECT_EQ(clicks_, 1);
    EXPECT_EQ(image.stateTint, button_->normalColor);
}

TEST_F(ButtonTest, ElementsOnTopTakeThePointerAndLabelsThatAreTargetsPassItToTheirButton) {
    auto& label = *button_->gameObject().GetComponentInChildren<Text>();
    // The label now is the topmost hit but has no button of its own, so the click has to climb to
    // the button above it in the tree.
    label.raycastTarget = true;
    Tap(kOnButton, kOnButton);
    EXPECT_EQ(clicks_, 1);

    // Created last under the canvas, so it lies over the panel. It is half transparent and has no
    // button, yet it still takes the pointer; the count stays at 1 from the first tap.
    MakeImage(engine_.scene(), *canvas_, "Cover", UiLayout::Stretch(), nullptr, {0.0f, 0.0f, 0.0f, 0.5f});
    Tap(kOnButton, kOnButton);
    EXPECT_EQ(clicks_, 1);
}

// Interactable depends on the groups above the button. No frame runs in this test, so an answer
// kept from an earlier call would show up as a failure at the next step.
TEST_F(ButtonTest, AGroupThatComesGoesOrMovesAboveTheButtonCountsAtOnce) {
    ASSERT_TRUE(button_->IsInteractable());
    auto& locking = canvas_->AddComponent<CanvasGroup>();
    locking.interactable = false;
    EXPECT_FALSE(button_->IsInteractable()) << "a group added above";
    engine_.scene().DestroyComponent(locking);
    EXPECT_TRUE(button_->IsInteractable()) << "the group taken off";

    GameObject& locked = engine_.scene().CreateObject("Locked", canvas_);
    locked.AddComponent<CanvasGroup>().interactable = false;
    // The button moves along inside its panel; its own parent does not change, so the new group
    // must be found further up.
    panel_->transform.SetParent(&locked.transform);
    EXPECT_FALSE(button_->IsInteractable()) << "moved under a locked group";
    panel_->transform.SetParent(&canvas_->transform);
    EXPECT_TRUE(button_->IsInteractable()) << "moved out again";
    group_->interactable = false;
    EXPECT_FALSE(button_->IsInteractable()) << "its own group switched off";
}

// The hit test keeps what it found on each element; a component that comes or goes after a first hit, or
// an element that moves, must count for the very next one.
struct StructureCase {
    const char* name;
    void (*change)(Scene& scene, GameObject& canvas, GameObject& panel, GameObject& button);
    Vec2 point;
    // Names of the hits, topmost first.
    std::vector<std::string> hits;
};

// Found by argument-dependent lookup, so it has to stay in the namespace of StructureCase.
void PrintTo(const StructureCase& c, std::ostream* os) { *os << c.name; }

// ButtonTest already brings the test base class, so only the parameter interface is added;
// TestWithParam would bring that base in a second time.
class ButtonStructureTest : public ButtonTest, public ::testing::WithParamInterface<StructureCase> {};

TEST_P(ButtonStructureTest, ChangesBetweenTwoHitsCountForTheSecond) {
    const StructureCase& c = GetParam();
    // Sticks out above the panel, which clips it only once it carries a mask.
    MakeImage(engine_.scene(), *panel_, "Above", UiLayout::Centered({100.0f, 100.0f}, {0.0f, 400.0f}),
              nullptr);
    (void)engine_.ui().RaycastAll(c.point);
    // The discarded hit test just before this call made the engine look at the old tree; without
    // it the case would pass even if stale results were kept.
    c.change(engine_.scene(), *canvas_, *panel_, button_->gameObject());
    std::vector<std::string> names;
    for (const GameObject* hit : engine_.ui().RaycastAll(c.point)) names.push_back(hit->name);
    EXPECT_EQ(names, c.hits);
}

INSTANTIATE_TEST_SUITE_P(
    Hits, ButtonStructureTest,
    ::testing::Values(StructureCase{"GroupThatLetsRaycastsThrough",
                                    [](Scene&, GameObject&, GameObject&, GameObject& button) {
                                        // The button's own group hides it from the hit test, and
                                        // the panel behind it becomes the only hit.
                                        button.AddComponent<CanvasGroup>().blocksRaycasts = false;
                                    },
                                    {90.0f, 160.0f},
                                    {"Panel"}},
                      StructureCase{"PanelImageTakenOff",
                                    [](Scene& scene, GameObject&, GameObject& panel, GameObject&) {
                                        // The panel loses its image but not its children, so the
                                        // button is still hit.
                                        scene.DestroyComponent(*panel.GetComponent<Image>());
                                    },
                                    {90.0f, 160.0f},
                                    {"Play"}},
                      StructureCase{"ImageAddedToTheCanvas",
                                    [](Scene&, GameObject& canvas, GameObject&, GameObject&) {
                                        // The point lies outside the panel and hit nothing until
                                        // the canvas itself got an image.
                                        canvas.AddComponent<Image>();
                                    },
                                    {10.0f, 10.0f},
                                    {"Canvas"}},
                      StructureCase{"SecondImageBesideAnOffOne",
                                    [](Scene&, GameObject&, GameObject&, GameObject& button) {
                                        // An image that is off must not hide the one beside it,
                                        // and the button is listed once.
                                        button.GetComponent<Image>()->SetEnabled(false);
                                        button.AddComponent<Image>();
                                    },
                                    {90.0f, 160.0f},
                                    {"Play", "Panel"}},
                      StructureCase{"MaskOnThePanel",
                                    [](Scene&, GameObject&, GameObject& panel, GameObject&) {
                                        // "Above" is centred at y = 160 + 400 / 4 = 260 and is hit
                                        // at first. The panel ends at 235, so its mask cuts the
                                        // element off and nothing is left.
                                        panel.AddComponent<RectMask>();
                                    },
                                    {90.0f, 260.0f},
                                    {}},
                      StructureCase{"ButtonMovedOutOfThePanel",
                                    [](Scene&, GameObject& canvas, GameObject&, GameObject& button) {
                                        button.transform.SetParent(&canvas.transform, false);
                                        // Canvas and panel share their centre, so a new parent
                                        // alone would leave the button under the point. 500 units
                                        // lift it by 125 pixels to y = 285.
                                        button.transform.localPosition = {0.0f, 500.0f, 0.0f};
                                    },
                                    {90.0f, 160.0f},
                                    {"Panel"}}),
    [](const ::testing::TestParamInfo<StructureCase>& info) { return std::string(info.param.name); });

// A copy that kept the original's targetGraphic would tint the wrong button. The tint is checked
// right after SetPressed, without a frame.
TEST_F(ButtonTest, ClonedButtonTintsItsOwnImage) {
    GameObject& copy = engine_.scene().Instantiate(button_->gameObject(), panel_);
    auto* cloned = copy.GetComponent<Button>();
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->targetGraphic, copy.GetComponent<Image>());
    cloned->SetPressed(true);
    EXPECT_EQ(copy.GetComponent<Image>()->stateTint, cloned->pressedColor);
    EXPECT_EQ(button_->gameObject().GetComponent<Image>()->stateTint, button_->normalColor);
}

}  // namespace
}  // namespace engine::testing
