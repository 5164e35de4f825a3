#pragma once

#include "app/GameConfig.h"

namespace app::testing {

// The whole game for tests that are not about adverts: the ad network is made unreachable (through its
// fault wrapper), so no advert covers the screens they drive and every advert path takes its "not
// ready" branch, as a player without a network sees it.
inline GameConfig WithoutAdverts(GameConfig config = {}) {
    config.adFaults.failureShare = 1.0;
    return config;
}

}  // namespace app::testing
