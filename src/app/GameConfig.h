#pragma once

#include <string>

namespace app {

// Settings read from the --config JSON file. Every field has a working default, so the game runs
// without a file; an unreadable file or a value of the wrong type is refused with a message naming it.
struct GameConfig {
    std::string storePageUrl = "https://play.google.com/store/apps/details?id=com.pillarhop.game";
    std::string privacyPolicyUrl = "https://pillarhop.example/privacy";
    // The rating controls open the store's app page: this prefix followed by the package identifier.
    std::string storeAppPagePrefix = "https://play.google.com/store/apps/details?id=";
    std::string packageId = "com.pillarhop.game";
    int playerrealive = 10;
    int adsreward = 50;

    static GameConfig Load(const std::string& path);
};

}  // namespace app
