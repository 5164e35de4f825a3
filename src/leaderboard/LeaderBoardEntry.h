#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/ChildPath.h"

namespace engine {
class GameObject;
class Image;
class Text;
struct Sprite;
}  // namespace engine

namespace leaderboard {

// One row of the leaderboard screen: the parts of the row template it writes to. The parts are set on
// the template; a row cloned from it finds its own copies of them again, so a row never writes into the
// template or another row.
class LeaderBoardEntry : public engine::Cloneable<LeaderBoardEntry, engine::Behaviour> {
public:
    engine::Text* userPositionText = nullptr;
    engine::Text* userNameText = nullptr;
    engine::Image* userPictureImage = nullptr;
    engine::GameObject* you = nullptr;
    engine::GameObject* Coin = nullptr;
    engine::Text* coins = nullptr;
    engine::GameObject* Times = nullptr;
    engine::Text* Time = nullptr;
    engine::Text* PlayerLevel = nullptr;

    LeaderBoardEntry() = default;
    LeaderBoardEntry(const LeaderBoardEntry& other);

    void Awake() override;

    void SetUserPosition(int position);
    void SetUserName(const std::string& name);
    // Does nothing without a picture or without the picture part.
    void SetUserPictureSprite(std::shared_ptr<engine::Sprite> picture);
    void SetYou();
    void SetCoin(int c);
    // Shows the time instead of the coins.
    void setuserscore(const std::string& time);
    void setUserLevel(const std::string& level);

    // Coins as the row shows them: up to 999 as they are, then whole thousands ("1K", rounded half away
    // from zero; 999999 is "1000K") and from a million whole millions ("2M").
    static std::string AbbreviatedCoins(int c);

private:
    // Where each part sits below the template, while this copy has not found its own parts yet.
    struct Paths {
        std::optional<engine::ChildPath> userPositionText, userNameText, userPictureImage, you, Coin, coins,
            Times, Time, PlayerLevel;
    };
    void FindParts();

    std::optional<Paths> paths_;
};

}  // namespace leaderboard
