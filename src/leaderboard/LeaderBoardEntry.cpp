/*
 * Turns a row's data into text, pictures and visible objects, on parts it looks up late. Copying a
 * row reduces the source's part pointers to paths below the source's root; the first Awake or
 * setter call follows those paths in the new tree, keeps the pointers it finds and drops the
 * paths. A setter whose part is unset does nothing, so a template may leave parts out.
 */
#include "leaderboard/LeaderBoardEntry.h"

#include <cmath>
#include <type_traits>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace leaderboard {

namespace {

// A component's path is that of the object holding it; Find later looks the component up on that
// object by its type.
template <class Part>
std::optional<engine::ChildPath> PathOf(const engine::GameObject& root, const Part* part) {
    if (!part) return std::nullopt;
    if constexpr (std::is_same_v<Part, engine::GameObject>) {
        return engine::PathBelow(root, *part);
    } else {
        return engine::PathBelow(root, part->gameObject());
    }
}

template <class Part>
void Find(engine::GameObject& root, const std::optional<engine::ChildPath>& path, Part*& part) {
    // Cleared first, so that a missing path, object or component ends as null, which the setters
    // skip.
    part = nullptr;
    if (!path) return;
    engine::GameObject* at = engine::FollowPath(root, *path);
    if (!at) return;
    if constexpr (std::is_same_v<Part, engine::GameObject>) {
        part = at;
    } else {
        part = at->GetComponent<Part>();
    }
}

// "{0:0}" of a single-precision quotient: rounded to a whole number, halves away from zero.
std::string Rounded(float value) { return std::to_string(static_cast<long long>(std::lround(value))); }

}  // namespace

// A part outside the copied tree would belong to the template or another row: such a part is left unset.
LeaderBoardEntry::LeaderBoardEntry(const LeaderBoardEntry& other) : Cloneable(other) {
    // The paths come from the source's pointers, not from its own paths_, so the source needs its
    // parts in place when it is copied.
    const engine::GameObject& root = other.gameObject();
    Paths paths;
    paths.userPositionText = PathOf(root, other.userPositionText);
    paths.userNameText = PathOf(root, other.userNameText);
    paths.userPictureImage = PathOf(root, other.userPictureImage);
    paths.you = PathOf(root, other.you);
    paths.Coin = PathOf(root, other.Coin);
    paths.coins = PathOf(root, other.coins);
    paths.Times = PathOf(root, other.Times);
    paths.Time = PathOf(root, other.Time);
    paths.PlayerLevel = PathOf(root, other.PlayerLevel);
    paths_ = std::move(paths);
}

void LeaderBoardEntry::Awake() { FindParts(); }

// Also called by every operation: a row filled before it first wakes (its list hidden) has its parts.
void LeaderBoardEntry::FindParts() {
    // No paths means a template or a copy that has already looked: the pointers stand, and later
    // calls cost only this test.
    if (!paths_) return;
    engine::GameObject& root = gameObject();
    Find(root, paths_->userPositionText, userPositionText);
    Find(root, paths_->userNameText, userNameText);
    Find(root, paths_->userPictureImage, userPictureImage);
    Find(root, paths_->you, you);
    Find(root, paths_->Coin, Coin);
    Find(root, paths_->coins, coins);
    Find(root, paths_->Times, Times);
    Find(root, paths_->Time, Time);
    Find(root, paths_->PlayerLevel, PlayerLevel);
    paths_.reset();
}

void LeaderBoardEntry::SetUserPosition(int position) {
    FindParts();
    if (userPositionText) userPositionText->text = std::to_string(position);
}

void LeaderBoardEntry::SetUserName(const std::string& name) {
    FindParts();
    if (userNameText) userNameText->text = name;
}

void LeaderBoardEntry::SetUserPictureSprite(std::shared_ptr<engine::Sprite> picture) {
    FindParts();
    if (!picture || !userPictureImage) return;
    userPictureImage->sprite = std::move(picture);
}

void LeaderBoardEntry::SetYou() {
    FindParts();
    if (you) you->SetActive(true);
}

void LeaderBoardEntry::SetCoin(int c) {
    FindParts();
    if (coins) coins->text = AbbreviatedCoins(c);
}

// Nothing in this class switches back: a later SetCoin writes its text but leaves the Coin object
// hidden.
void LeaderBoardEntry::setuserscore(const std::string& time) {
    FindParts();
    if (Coin) Coin->SetActive(false);
    if (Times) Times->SetActive(true);
    if (Time) Time->text = time;
}

void LeaderBoardEntry::setUserLevel(const std::string& level) {
    FindParts();
    if (PlayerLevel) PlayerLevel->text = level;
}

// The float division keeps the fraction that Rounded needs: 1499 gives 1.499 and "1K", 1500 gives
// 1.5 and "2K", 1499999 gives "1M". Negative amounts take the first branch and are written in
// full.
std::string LeaderBoardEntry::AbbreviatedCoins(int c) {
    if (c <= 999) return std::to_string(c);
    if (c <= 999999) return Rounded(static_cast<float>(c) / 1000.0f) + "K";
    return Rounded(static_cast<float>(c) / 1000000.0f) + "M";
}

}  // namespace leaderboard
