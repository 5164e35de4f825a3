#include "panels/ConsentPanel.h"

#include "economy/GlobalValues.h"
#include "economy/PrefKeys.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/UrlOpener.h"
#include "engine/storage/SettingsStore.h"
#include "monetisation/AdmobBanner.h"

namespace panels {

bool ConsentPanel::Answered(const engine::SettingsStore& store) {
    return store.HasKey(economy::PrefKeys::kConsentActive);
}

void ConsentPanel::OnClickYes() { Answer(true); }

void ConsentPanel::OnClickNo() { Answer(false); }

void ConsentPanel::Answer(bool consent) {
    engine().settings().SetInt(economy::PrefKeys::kConsentActive, consent ? 1 : 0);
    engine().time.timeScale = 1.0f;
    if (auto* ads = monetisation::AdmobBanner::admob()) ads->RequestInterstitial();
    answered_.Raise(consent);
    Hide(true, nullptr);
}

void ConsentPanel::OnClickPrivacy() {
    const economy::GlobalValues* globals = economy::GlobalValues::Instance();
    if (!globals || !urlOpener) {
        engine::LogWarning("privacy policy: no address or no way to open it");
        return;
    }
    urlOpener->OpenURL(globals->Privacypolicy);
}

}  // namespace panels
