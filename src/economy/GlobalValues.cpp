#include "economy/GlobalValues.h"

#include "economy/PrefKeys.h"
#include "engine/core/Engine.h"
#include "engine/storage/SettingsStore.h"

namespace economy {

void GlobalValues::Awake() {
    if (!ClaimInstance()) return;
    engine::SettingsStore& settings = engine().settings();
    if (settings.HasKey(PrefKeys::kCurrentBalls)) {
        currentBottle = settings.GetString(PrefKeys::kCurrentBalls, "");
    } else {
        settings.SetString(PrefKeys::kCurrentBalls, kStarterBottle);
        currentBottle = kStarterBottle;
    }
}

void GlobalValues::OnDestroy() { ReleaseInstance(); }

// Today plus one month, the first day of that month, minus one day.
int GlobalValues::getlastdate(const std::tm& today) {
    std::tm firstOfNext{};
    firstOfNext.tm_year = today.tm_year;
    firstOfNext.tm_mon = today.tm_mon + 1;
    firstOfNext.tm_mday = 1;
    firstOfNext.tm_hour = 12;  // midday keeps a daylight-saving shift from moving the date
    firstOfNext.tm_isdst = -1;
    std::time_t t = std::mktime(&firstOfNext);
    t -= std::time_t{24} * 60 * 60;
    std::tm last{};
    localtime_r(&t, &last);
    return last.tm_mday;
}

int GlobalValues::getlastdate() {
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    return getlastdate(today);
}

}  // namespace economy
