#pragma once

#include <ctime>
#include <string>

#include "platform/faults/FaultSettings.h"

namespace app {

// Settings read from the --config JSON file. Every field has a working default, so the game runs
// without a file; an unreadable file or a value of the wrong type is refused with a message naming it.
struct GameConfig {
    std::string privacyPolicyUrl = "https://pillarhop.example/privacy";
    // The rating controls open the store's app page: this prefix followed by the package identifier.
    std::string storeAppPagePrefix = "https://play.google.com/store/apps/details?id=";
    std::string packageId = "com.pillarhop.game";
    int playerrealive = 10;
    int adsreward = 50;
    // Coins the leaderboard pays at the month's end for ranks 1, 2, 3 and 4 to 50.
    int position1 = 1000;
    int position2 = 500;
    int position3 = 250;
    int position4to50 = 100;
    // The device's local date as "YYYY-MM-DD", for runs that must fall on a given day (the month-end
    // reward); empty: the clock's.
    std::string localDate;

    // The game backend's title id, sent with every sign-in.
    std::string titleId = "PILLARHOP";
    // Address of the avatar picture a new guest account gets; empty: the picture shipped in assets/.
    std::string defaultAvatarUrl;
    // Development switch: wipe the settings store at every start, so each start signs in as new.
    bool inDev = false;
    // Where the ad network asks for each advert (a VAST document's address); empty: the house adverts
    // shipped in assets/ads.
    std::string adServerUrl;
    // Which services the game talks to: "embedded" (in this program, over the data folder) or
    // "network" (over HTTP, to the cloud services or a pillarhop-server, at the addresses below).
    std::string services = "embedded";
    // The network services' base addresses (http:// or https://); the first three are needed for
    // "network", and without a social address there is no social sign-in.
    std::string backendUrl;
    std::string documentsUrl;
    std::string accountsUrl;
    std::string socialUrl;
    // The document database's project, needed for "network".
    std::string projectId;
    // The account service's web API key, when the service asks for one.
    std::string apiKey;
    // The social network's app token for a device login ("APP_ID|CLIENT_TOKEN").
    std::string socialAppToken;
    // How each service misbehaves on purpose:
    // {"latencyMs", "failureShare", "lostReplyShare", "seed"}.
    platform::FaultSettings backendFaults;
    platform::FaultSettings documentFaults;
    platform::FaultSettings accountFaults;
    platform::FaultSettings socialFaults;
    platform::FaultSettings adFaults;
    platform::FaultSettings downloadFaults;

    // Both throw std::runtime_error naming the file and the key of the first value they refuse.
    static GameConfig Load(const std::string& path);
    // `text` is the file's content; `path` names it in messages.
    static GameConfig Parse(const std::string& text, const std::string& path);
    // `date` as "YYYY-MM-DD", a real day of the calendar; throws std::invalid_argument otherwise.
    static std::tm ParseDate(const std::string& date);
};

}  // namespace app
