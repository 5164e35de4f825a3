#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/common/Outcome.h"

namespace platform::backend {
class GameBackend;
}

namespace economy {

// The best score the backend holds for a player: the statistic "Trophies", which the leaderboard ranks.
// It is read from the board around the player, the one backend call that answers with the player's
// own value; a player with no value yet has none.
class PublishedBest {
public:
    static constexpr const char* kStatistic = "Trophies";

    static void Read(platform::backend::GameBackend& backend, const std::string& playFabId,
                     platform::SuccessCallback<std::optional<std::int32_t>> onSuccess,
                     platform::FailureCallback onFailure);
};

}  // namespace economy
