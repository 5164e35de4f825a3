/*
 * Checks the registry through which panels are found by static calls, and the speed of the loading
 * panel. The first registry made becomes the instance, a later one destroys its own object, and
 * the instance goes back to null with the engine that held it.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "panels/ConsentPanel.h"
#include "panels/LoadingPanel.h"
#include "panels/PanelFixture.h"
#include "panels/RatingPopUp.h"
#include "panels/SharedUIManager.h"

namespace panels::testing {
namespace {

using SharedUIManagerTest = PanelFixture;

TEST_F(SharedUIManagerTest, TheFirstRegistryServesThePanelsAndALaterOneRemovesItself) {
    EXPECT_EQ(SharedUIManager::LoadingPanel(), nullptr);
    EXPECT_EQ(SharedUIManager::RatingPopUp(), nullptr);

    auto& first = engine_.scene().CreateObject("Registry").AddComponent<SharedUIManager>();
    auto& consent = HiddenObject("Consent").AddComponent<ConsentPanel>();
    auto& loading = HiddenObject("Loading").AddComponent<LoadingPanel>();
    first._consentPanel = &consent;
    first._loadingPanel = &loading;
    EXPECT_EQ(SharedUIManager::Instance(), &first);
    // This accessor gives a reference where the other two give pointers that may be null, so it is
    // asked only once the panel is set.
    EXPECT_EQ(&SharedUIManager::ConsentPanel(), &consent);
    EXPECT_EQ(SharedUIManager::LoadingPanel(), &loading);
    EXPECT_EQ(SharedUIManager::RatingPopUp(), nullptr);

    engine::GameObject& later = engine_.scene().CreateObject("LaterRegistry");
    later.AddComponent<SharedUIManager>();
    EXPECT_TRUE(later.IsDestroyed());
    EXPECT_EQ(SharedUIManager::Instance(), &first);
    // Lets a frame pass over the destroyed object, because removing the later registry must not
    // clear the pointer to the first.
    RunFrames(1);
    EXPECT_EQ(SharedUIManager::Instance(), &first);
}

TEST_F(SharedUIManagerTest, TheRegistryIsReleasedWithItsScene) {
    {
        // A second engine in a block of its own, so its scene ends while the test can still look
        // at the instance.
        engine::Engine other(Options(""));
        auto& registry = other.scene().CreateObject("Registry").AddComponent<SharedUIManager>();
        EXPECT_EQ(SharedUIManager::Instance(), &registry);
    }
    EXPECT_EQ(SharedUIManager::Instance(), nullptr);
}

TEST_F(SharedUIManagerTest, LoadingSpeedIsThePlaybackSpeedOfItsAnimator) {
    engine::GameObject& object = HiddenObject("Loading");
    auto& loading = object.AddComponent<LoadingPanel>();
    loading.anim = &AddTransitions(object, 1.0f);
    loading.SetSpeed(2.0f);
    EXPECT_EQ(loading.anim->speed, 2.0f);
    EXPECT_EQ(loading.Speed(), 2.0f);
    loading.Show(true, nullptr);
    RunFrames(30);  // half a second at double speed ends the one-second transition
    EXPECT_EQ(loading.CurrentShowState(), ShowState::Show);
}

}  // namespace
}  // namespace panels::testing
