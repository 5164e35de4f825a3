#pragma once

#include <functional>
#include <memory>

#include "platform/ads/AdShowing.h"

namespace platform::ads {

// Where a network's adverts appear. The ad network and the game's advert player share it: the player
// attaches itself when the scene that draws it is built and takes each showing the network starts. With
// no player attached, or one that is busy, an advert cannot be shown.
class AdScreen {
public:
    // Takes the showing and starts playing it; false when it cannot now.
    using Player = std::function<bool(std::shared_ptr<AdShowing>)>;

    // Replaces the player; an empty one takes it away.
    void SetPlayer(Player player) { player_ = std::move(player); }
    bool HasPlayer() const { return static_cast<bool>(player_); }
    bool Present(const std::shared_ptr<AdShowing>& showing) const { return player_ && player_(showing); }

private:
    Player player_;
};

}  // namespace platform::ads
