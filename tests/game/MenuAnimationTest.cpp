/*
 * Drives the menu animation components headlessly, with bare scene objects in place of the full
 * game scene. Each test builds its objects, sets the component's fields, runs a whole number of
 * frames and then reads scale, rotation, alpha or the active flag at a chosen moment. Objects
 * whose component reacts to being enabled are switched off before it is added and switched on once
 * its fields are set, so that order must be kept.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/HeadlessEngine.h"
#include "engine/core/Engine.h"
#include "engine/ui/CanvasGroup.h"
#include "game/PopUpAnimation.h"
#include "game/RotationAnimation.h"
#include "game/StarsAnimation.h"
#include "game/StarsCanvsAnimation.h"
#include "game/UIAnimation.h"
#include "game/home.h"

namespace game::testing {
namespace {

class MenuAnimationTest : public engine::testing::HeadlessEngine {
protected:
    // Rounds to whole frames at 60 per second. Truncating could lose a frame when the float
    // product falls just below a whole number; 0.45 s has to be 27 frames.
    void RunSeconds(float seconds) { RunFrames(static_cast<int>(std::lround(seconds * 60.0f))); }
};

TEST_F(MenuAnimationTest, APopUpScalesInAgainFromItsStartEachTimeItIsEnabled) {
    engine::GameObject& popUp = Create("PopUp");
    // Inactive before the component is added, so that the first enabling already sees the start
    // scale set below.
    popUp.SetActive(false);
    auto& animation = popUp.AddComponent<PopUpAnimation>();
    animation.scaleX = 0.2f;
    animation.scaleY = 0.4f;
    // The second round begins at full scale, so reading the start scale again proves that enabling
    // resets it.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        popUp.SetActive(true);
        EXPECT_EQ(popUp.transform.localScale, (engine::Vec3{0.2f, 0.4f, 0.0f}));
        RunSeconds(0.2f);
        EXPECT_GT(popUp.transform.localScale.x, 1.0f) << "ease-out-back passes full size before settling";
        // 12 frames and then 9 make 0.35 s in all, by when the overshoot has settled at exactly
        // full size, z included.
        RunSeconds(0.15f);
        EXPECT_EQ(popUp.transform.localScale, (engine::Vec3{1.0f, 1.0f, 1.0f}));
        popUp.SetActive(false);
    }
    EXPECT_EQ(animation.tweenGo, &popUp);
}

TEST_F(MenuAnimationTest, RaysTurnWithGameTimeAndStopWhileItIsPaused) {
    engine::GameObject& rays = Create("Rays");
    auto& rotation = rays.AddComponent<RotationAnimation>();
    rotation.rotationSpeed = 30;
    RunSeconds(1.0f);
    EXPECT_EQ(rotation.direction, 1) << "a direction of 0 turns forwards";
    // One frame at 30 degrees per second turns 0.5 degrees, so the tolerance forgives one frame
    // more or less.
    EXPECT_NEAR(rays.transform.localRotation, 30.0f, 0.6f);
    engine_.time.timeScale = 0.0f;
    const float stopped = rays.transform.localRotation;
    RunSeconds(1.0f);
    EXPECT_EQ(rotation.rotation, 0.0f);
    EXPECT_EQ(rays.transform.localRotation, stopped);
}

TEST_F(MenuAnimationTest, MenuItemsFadeInHalfASecondAfterTheSiblingBeforeThem) {
    engine::GameObject& row = Create("Row");
    std::vector<engine::CanvasGroup*> groups;
    for (int i = 0; i < 3; ++i) {
        engine::GameObject& item = Create("Item" + std::to_string(i), &row);
        auto& group = item.AddComponent<engine::CanvasGroup>();
        group.alpha = 0.0f;
        item.AddComponent<UIAnimation>();
        groups.push_back(&group);
    }
    // The checks fall at 0.45, 0.95 and 1.45 s, each just before the next item's half-second
    // start. At each one the current item must have finished and the next must still be at zero.
    RunSeconds(0.45f);
    EXPECT_EQ(groups[0]->alpha, 1.0f);
    EXPECT_EQ(groups[1]->alpha, 0.0f);
    RunSeconds(0.5f);
    EXPECT_EQ(groups[1]->alpha, 1.0f);
    EXPECT_EQ(groups[2]->alpha, 0.0f);
    RunSeconds(0.5f);
    EXPECT_EQ(groups[2]->alpha, 1.0f);
}

TEST_F(MenuAnimationTest, StarGroupsOpenOneAfterAnotherAndCloseTogether) {
    engine::GameObject& group = Create("Stars");
    group.SetActive(false);  // laid out first, like the scene, so the stars fade with their settings
    auto& opener = group.AddComponent<StarsCanvsAnimation>();
    std::vector<engine::CanvasGroup*> faders;
    for (int i = 0; i < 2; ++i) {
        engine::GameObject& star = Create("Star" + std::to_string(i), &group);
        faders.push_back(&star.AddComponent<engine::CanvasGroup>());
        auto& animation = star.AddComponent<StarsAnimation>();
        animation.fadeValue = 0.8f;
        animation.timeAnimation = 0.2f;
        animation.delayAnimation = 0.3f;
        opener.starAnimation.push_back(&animation);
    }
    // Visible beforehand, so the zero read after enabling can only come from the reset.
    faders[0]->alpha = 1.0f;
    group.SetActive(true);
    EXPECT_EQ(faders[0]->alpha, 0.0f) << "enabling starts each star from nothing";
    // The first fade takes 0.2 s and is over by 0.25 s, while the second star is still waiting out
    // its 0.3 s delay. It finishes by 0.3 + 0.2 = 0.5 s, inside the 0.55 s run by the next check.
    RunSeconds(0.25f);
    EXPECT_FLOAT_EQ(faders[0]->alpha, 0.8f);
    EXPECT_EQ(faders[1]->alpha, 0.0f);
    RunSeconds(0.3f);
    EXPECT_FLOAT_EQ(faders[1]->alpha, 0.8f);

    opener.Close();
    // Less than the 0.5 s that opening both stars one after the other needs.
    RunSeconds(0.45f);
    EXPECT_EQ(faders[0]->alpha, 0.0f);
    EXPECT_EQ(faders[1]->alpha, 0.0f);
    opener.Open();
    EXPECT_EQ(faders[1]->alpha, 0.0f);
    RunSeconds(0.6f);
    EXPECT_FLOAT_EQ(faders[1]->alpha, 0.8f);
}

TEST_F(MenuAnimationTest, TheMenuAlwaysOpensOnItsHomeTab) {
    engine::GameObject& menu = Create("Menu");
    menu.SetActive(false);
    engine::GameObject& homeMark = Create("HomeMark");
    engine::GameObject& storeMark = Create("StoreMark");
    engine::GameObject& boardMark = Create("BoardMark");
    auto& tabs = menu.AddComponent<home>();
    tabs.selected = &homeMark;
    // The home mark is also in the unselected list, so the test fails if the selected mark is
    // switched on before the list is switched off.
    tabs.unselected = {&storeMark, &boardMark, &homeMark};
    homeMark.SetActive(false);
    menu.SetActive(true);
    EXPECT_TRUE(homeMark.ActiveSelf()) << "selected comes on after every other mark went off";
    EXPECT_FALSE(storeMark.ActiveSelf());
    EXPECT_FALSE(boardMark.ActiveSelf());
    menu.SetActive(false);
    // Left on while the menu is closed, to show that reopening clears a stale mark.
    storeMark.SetActive(true);
    menu.SetActive(true);
    EXPECT_FALSE(storeMark.ActiveSelf());
}

}  // namespace
}  // namespace game::testing
