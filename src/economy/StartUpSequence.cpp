/*
 * Drives the opening of a run as coroutines on the host behaviour. Begin starts two independent
 * waits, one leading to the data load and one to the consent question, and then updates the start
 * counter without waiting for either. The code that loads the data reports back through RetryRead,
 * ReadSucceeded and DataLoaded. The first two share failedReads_, which sets the retry delay, and
 * the last starts the wait that closes the overlay.
 */
#include "economy/StartUpSequence.h"

#include <string>
#include <utility>

#include "economy/GlobalValues.h"
#include "economy/PrefKeys.h"
#include "economy/PromotionLoader.h"
#include "economy/RetryPolicy.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/storage/SettingsStore.h"
#include "panels/ConsentPanel.h"
#include "panels/LoadingOverlay.h"
#include "panels/RatingPopUp.h"
#include "panels/SharedUIManager.h"
#include "platform/common/ServiceError.h"

namespace economy {

namespace {

const char* ReadProblem(StartUpSequence::Step step) {
    return step == StartUpSequence::Step::Store ? "Cannot load the store." : "Cannot load your player data.";
}

}  // namespace

bool StartUpSequence::HaveSetupConsent(const engine::SettingsStore& store) {
    // Tests that an answer exists, not what it was: a refusal is stored as 0 and still counts as
    // answered.
    return store.HasKey(PrefKeys::kConsentActive);
}

bool StartUpSequence::ConsentActive(const engine::SettingsStore& store) {
    // A missing key reads as 0, so an unanswered question counts as no consent.
    return store.GetInt(PrefKeys::kConsentActive, 0) == 1;
}

void StartUpSequence::SetConsentActive(engine::SettingsStore& store, bool consent) {
    store.SetInt(PrefKeys::kConsentActive, consent ? 1 : 0);
}

StartUpSequence::StartUpSequence(engine::Behaviour& host, engine::GameObject* loadingScreen,
                                 const PromotionLoader& promotion)
    : host_(host), loadingScreen_(loadingScreen), promotion_(promotion) {}

engine::Engine& StartUpSequence::engine() const { return host_.engine(); }

void StartUpSequence::Begin(std::function<void()> loadData) {
    host_.StartCoroutine(Waituntill(std::move(loadData)));
    host_.StartCoroutine(checkgdpr());
    engine::SettingsStore& settings = engine().settings();
    // Counts the starts before this one: the first run stores 0, the second 1, the third 2.
    if (!settings.HasKey(PrefKeys::kOpening)) {
        settings.SetInt(PrefKeys::kOpening, 0);
    } else {
        settings.SetInt(PrefKeys::kOpening, settings.GetInt(PrefKeys::kOpening, 0) + 1);
    }
    settings.Save();
}

void StartUpSequence::ShowOverlay(bool shown) {
    if (loadingScreen_) loadingScreen_->SetActive(shown);
}

bool StartUpSequence::OverlayShown() const { return loadingScreen_ && loadingScreen_->ActiveSelf(); }

panels::LoadingOverlay* StartUpSequence::Overlay() const {
    return loadingScreen_ ? loadingScreen_->GetComponent<panels::LoadingOverlay>() : nullptr;
}

engine::Routine StartUpSequence::Waituntill(std::function<void()> loadData) {
    co_await engine::WaitUntil{[] { return GlobalValues::Instance()->session.Active(); }};
    // The callback is a by-value parameter, so it lives in the coroutine frame and is still there
    // after the wait.
    loadData();
}

engine::Routine StartUpSequence::checkgdpr() {
    co_await engine::WaitUntil{[] { return GlobalValues::Instance()->loggedIn; }};
    if (HaveSetupConsent(engine().settings())) co_return;
    panels::SharedUIManager* registry = panels::SharedUIManager::Instance();
    // Leaving here stores no answer, so HaveSetupConsent stays false and a later start can ask
    // again.
    if (!registry || !registry->_consentPanel) {
        engine::LogWarning("no consent panel in this scene: the consent question is not asked");
        co_return;
    }
    panels::ConsentPanel& consent = *registry->_consentPanel;
    if (!consent.Showing()) consent.Show(true, nullptr);
    // With the game clock at zero, waits in game time, such as those in LoadingDeactivate, stand
    // still.
    engine().time.timeScale = 0.0f;
    co_await engine::WaitUntil{[&consent] { return !consent.Showing(); }};
}

void StartUpSequence::DataLoaded() { host_.StartCoroutine(LoadingDeactivate()); }

engine::Routine StartUpSequence::LoadingDeactivate() {
    co_await engine::WaitForSeconds{GlobalValues::Instance()->loadingtime};
    // Measured on the unscaled clock and only after the first wait: if that ends at 20 s, the
    // video has until 30 s, even with the game clock stopped.
    const double videoDeadline = engine().time.unscaledTime + kVideoWaitLimit;
    co_await engine::WaitUntil{[this, videoDeadline] {
        return promotion_.VideoPlaying() || engine().time.unscaledTime >= videoDeadline;
    }};
    // The wait ends for either of two reasons, so the video is checked again to tell a timeout
    // from a start.
    if (!promotion_.VideoPlaying())
        engine::LogWarning("the promotion video is not playing; closing the loading screen");
    ShowOverlay(false);
    // Changed only after this close has used the old value; a later LoadingDeactivate reads the
    // shared 0.5 instead.
    GlobalValues::Instance()->loadingtime = 0.5f;
    co_await engine::WaitForSeconds{1.0f};
    panels::RatingPopUp* rating =
        panels::SharedUIManager::Instance() ? panels::SharedUIManager::RatingPopUp() : nullptr;
    if (rating && panels::RatingPopUp::Available(engine().settings()) && !rating->Showing())
        rating->Show(true, nullptr);
}

void StartUpSequence::ReadSucceeded() {
    // Without an earlier failure there is no logged repeat to flush and no problem line to clear.
    if (failedReads_ == 0) return;
    failedReads_ = 0;
    readErrors_.Flush();
    if (auto* overlay = Overlay()) overlay->ClearProblem();
}

void StartUpSequence::RetryRead(Step step, const platform::ServiceError& error, std::function<void()> again) {
    readErrors_.Log("this is faulted" + error.ErrorMessage);
    // The count goes up before the policy sees it, so the first failure is passed as 1, and Delay
    // below works from the same number.
    if (RetryPolicy::GiveUp(engine(), ReadProblem(step), ++failedReads_, error)) {
        if (auto* overlay = Overlay()) overlay->ShowProblem(RetryPolicy::GaveUpMessage(ReadProblem(step)));
        // Giving up drops `again` and leaves the count as it is; only ReadSucceeded resets it.
        return;
    }
    const float delay = RetryPolicy::Delay(failedReads_);
    if (auto* overlay = Overlay()) overlay->ShowProblem(RetryPolicy::Message(ReadProblem(step), delay));
    host_.StartCoroutine(RetryAfter(delay, std::move(again)));
}

engine::Routine StartUpSequence::RetryAfter(float delay, std::function<void()> again) {
    // Real time: the consent question may hold the game clock while the store is being loaded.
    co_await engine::WaitForSecondsRealtime{delay};
    again();
}

}  // namespace economy
