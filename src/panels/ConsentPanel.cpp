/*
 * Records the consent answer and lets the game run again. Both answer buttons go through Answer,
 * whose order matters to subscribers.
 */
#include "panels/ConsentPanel.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/UrlOpener.h"
#include "engine/storage/SettingsStore.h"
#include "panels/PromptKeys.h"

namespace panels {

bool ConsentPanel::Answered(const engine::SettingsStore& store) {
    return store.HasKey(PromptKeys::kConsentActive);
}

void ConsentPanel::OnClickYes() { Answer(true); }

void ConsentPanel::OnClickNo() { Answer(false); }

void ConsentPanel::Answer(bool consent) {
    engine().settings().SetInt(PromptKeys::kConsentActive, consent ? 1 : 0);
    engine().time.timeScale = 1.0f;
    // Raised after the key is stored and the clock restarted, so a handler that tests Answered on
    // these settings already gets true.
    answered_.Raise(consent);
    Hide(true, nullptr);
}

void ConsentPanel::OnClickPrivacy() {
    if (privacyPolicyUrl.empty() || !urlOpener) {
        engine::LogWarning("privacy policy: no address or no way to open it");
        return;
    }
    urlOpener->OpenURL(privacyPolicyUrl);
}

}  // namespace panels
