/*
 * Checks the consent prompt, the rating prompt and the separate rating button by what they leave
 * behind: values in the settings store, addresses handed to the recording opener, and the panel's
 * state. The panels have no animator, so showing and hiding end inside the call and the result can
 * be read at once. The rating prompt and the button share the Rated value, so a press on either
 * one ends the prompting.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/storage/SettingsStore.h"
#include "engine/ui/Button.h"
#include "panels/ConsentPanel.h"
#include "panels/PanelFixture.h"
#include "panels/RatingButton.h"
#include "panels/RatingPopUp.h"

namespace panels::testing {
namespace {

class PromptsTest : public PanelFixture {
protected:
    // Both panels get the same opener, so its list holds the addresses from either of them in the
    // order they were opened.
    PromptsTest() {
        consent_ = &HiddenObject("Consent").AddComponent<ConsentPanel>();
        consent_->urlOpener = &opener_;
        consent_->privacyPolicyUrl = "https://pillarhop.example/privacy";
        rating_ = &HiddenObject("Rating").AddComponent<RatingPopUp>();
        rating_->urlOpener = &opener_;
        rating_->storeAppPagePrefix = kPrefix;
        rating_->packageIdentifier = "com.pillarhop.game";
    }

    engine::SettingsStore& Store() { return engine_.settings(); }

    static constexpr const char* kPrefix = "https://play.google.com/store/apps/details?id=";
    RecordingUrlOpener opener_;
    ConsentPanel* consent_;
    RatingPopUp* rating_;
};

TEST_F(PromptsTest, EitherConsentAnswerIsStoredRestartsTheClockIsHeardAndHides) {
    for (bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        // Clears the answer stored by the previous pass; otherwise the second one would start as
        // already answered.
        Store().DeleteAll();
        EXPECT_FALSE(ConsentPanel::Answered(Store()));
        std::vector<bool> heard;
        const auto token = consent_->SubscribeAnswered([&](bool consent) { heard.push_back(consent); });
        consent_->Show(false, nullptr);
        // Stopped by hand, so the return to 1 further down can only come from the answer.
        engine_.time.timeScale = 0.0f;
        RunFrames(30);
        EXPECT_TRUE(consent_->Showing()) << "the question waits for an answer while the clock is stopped";

        yes ? consent_->OnClickYes() : consent_->OnClickNo();
        EXPECT_TRUE(ConsentPanel::Answered(Store()));
        // A no is stored as 0, so the default of -1 tells it from a value that was not written.
        EXPECT_EQ(Store().GetInt("ConsentActive", -1), yes ? 1 : 0);
        EXPECT_EQ(engine_.time.timeScale, 1.0f);
        EXPECT_EQ(heard, std::vector<bool>{yes});
        EXPECT_FALSE(consent_->Showing());
        // The handler refers to heard, which ends with this pass. Left subscribed, it would write
        // to a dead vector on the next answer.
        consent_->UnsubscribeAnswered(token);
    }
}

TEST_F(PromptsTest, PrivacyOpensThePolicyAddressAndLeavesThePanelOpen) {
    consent_->Show(false, nullptr);
    // Reading the policy is not an answer, so the panel stays in Show and nothing is stored.
    consent_->OnClickPrivacy();
    EXPECT_EQ(opener_.opened, std::vector<std::string>{"https://pillarhop.example/privacy"});
    EXPECT_EQ(consent_->CurrentShowState(), ShowState::Show);
    EXPECT_FALSE(ConsentPanel::Answered(Store()));
}

TEST_F(PromptsTest, TheRatingPromptIsDueFromTheSixthStartUntilThePlayerHasRated) {
    // Due means an Opening of at least 5 and a Rated other than 1. Opening 4 is one short, an
    // absent Opening is not due, and Rated 2 still counts as not rated.
    const struct {
        std::optional<int> rated;
        std::optional<int> opening;
        bool due;
    } cases[] = {
        {std::nullopt, std::nullopt, false},
        {std::nullopt, 4, false},
        {std::nullopt, 5, true},
        {0, 5, true},
        {0, 12, true},
        {1, 5, false},
        {1, 40, false},
        {2, 5, true},
        {0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("Rated " + (c.rated ? std::to_string(*c.rated) : "absent") + ", Opening " +
                     (c.opening ? std::to_string(*c.opening) : "absent"));
        Store().DeleteAll();
        // An empty optional leaves its key out of the store, so absence is tested apart from a
        // stored 0.
        if (c.rated) Store().SetInt("Rated", *c.rated);
        if (c.opening) Store().SetInt("Opening", *c.opening);
        EXPECT_EQ(RatingPopUp::Available(Store()), c.due);
        // An empty optional compares unequal to 1, so an absent value is expected to mean not
        // rated.
        EXPECT_EQ(RatingButton::Rated(Store()), c.rated == 1);
    }
}

TEST_F(PromptsTest, RateOpensTheStorePageAndLaterStartsTheCountAgain) {
    Store().SetInt("Opening", 7);
    rating_->Show(false, nullptr);
    // Drops the count from 7 to 0, so the prompt is not due again until the count is back at 5.
    rating_->OnClickLater();
    EXPECT_EQ(Store().GetInt("Opening", -1), 0);
    EXPECT_FALSE(rating_->Showing());
    EXPECT_TRUE(opener_.opened.empty());

    Store().SetInt("Opening", 5);
    ASSERT_TRUE(RatingPopUp::Available(Store()));
    rating_->Show(false, nullptr);
    rating_->OnClickRate();
    EXPECT_EQ(opener_.opened, std::vector<std::string>{std::string(kPrefix) + "com.pillarhop.game"});
    EXPECT_EQ(Store().GetInt("Rated", 0), 1);
    EXPECT_FALSE(RatingPopUp::Available(Store()));
    EXPECT_FALSE(rating_->Showing());
}

TEST_F(PromptsTest, ARatingButtonAnywhereOpensTheStorePageOnEveryClick) {
    engine::GameObject& object = engine_.scene().CreateObject("RateButton");
    auto& button = object.AddComponent<engine::Button>();
    int sceneClicks = 0;
    // Set before RatingButton joins the same object, which must keep this handler and add its own.
    button.onClick = [&] { ++sceneClicks; };
    auto& rate = object.AddComponent<RatingButton>();
    rate.urlOpener = &opener_;
    rate.storeAppPagePrefix = kPrefix;
    rate.packageIdentifier = "com.example.other";
    // A count of 9 would make the prompt due, so the last check holds only if the click has stored
    // the rating.
    Store().SetInt("Opening", 9);
    button.onClick();
    button.onClick();
    EXPECT_EQ(opener_.opened.size(), 2u);
    EXPECT_EQ(opener_.opened.front(), std::string(kPrefix) + "com.example.other");
    EXPECT_EQ(sceneClicks, 2);
    EXPECT_TRUE(RatingButton::Rated(Store()));
    EXPECT_FALSE(RatingPopUp::Available(Store()));
}

}  // namespace
}  // namespace panels::testing
