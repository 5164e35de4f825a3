#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "economy/AliveToken.h"
#include "engine/core/Behaviour.h"
#include "leaderboard/PositionReward.h"
#include "platform/backend/BackendTypes.h"

namespace engine {
class Downloader;
class GameObject;
class ScrollView;
class Texture;
struct Sprite;
}  // namespace engine
namespace identity {
class PlayFabAuthentication;
}
namespace platform::docdb {
class DocumentDatabase;
}

namespace leaderboard {

class LeaderBoardEntry;

// The leaderboard screen: the top players of a backend statistic ("Trophies", the best score, or
// "FastShot"), one row per player cloned from the row template: rank, first word of the name, picture,
// and the coins (or, on other boards than "Trophies", the time) and best score read from that player's
// document. The player's own row is marked, shows their own avatar, and pays the month-end reward by rank
// (PositionReward). Rows fill as their replies arrive, in any order; a reply for a row that is gone, or
// for an earlier fill than the one shown, is dropped.
class LeaderBoard : public engine::Cloneable<LeaderBoard, engine::Behaviour> {
public:
    static constexpr const char* kTrophies = "Trophies";
    static constexpr const char* kFastShot = "FastShot";
    static constexpr const char* kGuest = "Guest";
    // The cut of another player's picture: from pixel (1, 1), counted from its lower-left corner, 300
    // pixels square; a picture this many pixels high or less is no picture.
    static constexpr int kPictureOffset = 1;
    static constexpr int kPictureSide = 300;
    static constexpr int kSmallestPictureHeight = 8;

    // Scene values.
    int _maxResultsCount = 50;
    engine::GameObject* _entryTemplate = nullptr;
    engine::GameObject* _leaderboardEntryParent = nullptr;
    std::shared_ptr<engine::Sprite> defaultImage;
    // The list's scroll view, brought back to the top at each fill (optional).
    engine::ScrollView* scrollView = nullptr;

    std::string lName;
    identity::PlayFabAuthentication* playFabAuthentication = nullptr;
    platform::docdb::DocumentDatabase* db = nullptr;
    engine::Downloader* downloader = nullptr;
    // The device's local date; empty: the clock's.
    std::function<std::tm()> today;
    // Told after the month's reward has changed the stored balance, so the coin labels show it.
    std::function<void()> coinsChanged;
    // Told of each reward decision (logs, tests).
    PositionReward::Done rewardDone;

    LeaderBoard() = default;
    // A copy takes the scene values; its rows and replies are its own.
    LeaderBoard(const LeaderBoard& other);

    void Start() override;

    void NewClearLeaderboard(bool val);
    void GetLeaderboard(const std::string& statisticName, bool friendsOnlyi, int startPosition);
    void GetLeaderboardCallback(const platform::backend::GetLeaderboardResult& result);
    // Downloads a picture and hands its texture to `callback`, or null when the download or the picture
    // failed (the reason is logged).
    engine::Routine LoadTex(std::string urlid,
                            std::function<void(std::shared_ptr<engine::Texture>)> callback);
    void Share();

    // What another player's row shows for a downloaded texture: the default picture, the cut picture, or
    // (monostate) what it shows already.
    using Picture = std::variant<std::monostate, std::shared_ptr<engine::Sprite>>;
    static Picture PictureFor(const std::shared_ptr<engine::Texture>& texture,
                              const std::shared_ptr<engine::Sprite>& defaultImage);
    // The display name up to its first space.
    static std::string FirstWord(const std::string& name);

private:
    engine::Routine WaitForSignIn();
    LeaderBoardEntry& AddRow(int index);
    // The month-end reward for the own row at `position`.
    void PayOwnRow(int position);
    void FillValues(LeaderBoardEntry& row, const std::string& documentId);
    void LoadPicture(LeaderBoardEntry& row, const std::string& url, bool own);
    PositionReward& Reward();

    // Each fill's number: replies of an earlier fill are dropped.
    int fill_ = 0;
    int rows_ = 0;
    std::unique_ptr<PositionReward> reward_;
    economy::AliveToken alive_;
};

}  // namespace leaderboard
