#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "economy/PlayerSession.h"
#include "engine/core/Behaviour.h"
#include "engine/core/SingleInstance.h"

namespace engine {
struct Sprite;
}

namespace economy {

// Tuning values set by the scene and the signed-in player's globals, read by every screen.
class GlobalValues : public engine::Cloneable<GlobalValues, engine::Behaviour>,
                     public engine::SingleInstance<GlobalValues> {
public:
    static constexpr const char* kStarterBottle = "Cube01";

    bool loggedIn = false;
    // The signed-in player's name, backend id and document id (PlayerName(), myPlayfabId()).
    PlayerSession session;
    std::shared_ptr<engine::Sprite> userI;
    std::string currentBottle;
    std::string CurrentTrophy = "0";
    int position1 = 0;
    int position2 = 0;
    int position3 = 0;
    int position4to50 = 0;
    std::string totalCoin = "0";
    // Raised when a bottle is selected, so every store cell clears its selection mark.
    std::vector<std::function<void()>> Unselectall_Bottle;
    int adsreward = 0;
    float loadingtime = 4.0f;
    int playerrealive = 10;
    std::string Privacypolicy;
    int WinCoinAmount = 10;

    void Awake() override;
    void OnDestroy() override;

    // Number of days of the current month in local time (28 to 31).
    static int getlastdate();
    // The same rule for a given local date, so it can be checked for any month.
    static int getlastdate(const std::tm& today);
    void SavePlayer() { loggedIn = true; }
};

}  // namespace economy
