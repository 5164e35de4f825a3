#include "monetisation/AdmobBanner.h"

#include <string>

#include "engine/core/Log.h"
#include "panels/InfoDialog.h"

namespace monetisation {

void AdmobBanner::Awake() { ClaimInstance(); }

void AdmobBanner::OnDestroy() { ReleaseInstance(); }

bool RewardedVideoReady(panels::InfoDialog* dialog) {
    AdmobBanner* ads = AdmobBanner::admob();
    if (ads && ads->isloaded()) return true;
    if (dialog) {
        dialog->ShowAsInfo(kAdvertTitle, kAdsNotReady, nullptr);
    } else {
        engine::LogWarning(std::string(kAdvertTitle) + ": " + kAdsNotReady);
    }
    return false;
}

}  // namespace monetisation
