/*
 * Asks the backend for a one-row leaderboard around the player and passes on the score found
 * there.
 */
#include "economy/PublishedBest.h"

#include <utility>

#include "platform/backend/GameBackend.h"

namespace economy {

void PublishedBest::Read(platform::backend::GameBackend& backend, const std::string& playFabId,
                         platform::SuccessCallback<std::optional<std::int32_t>> onSuccess,
                         platform::FailureCallback onFailure) {
    platform::backend::GetLeaderboardAroundPlayerRequest request;
    request.PlayFabId = playFabId;
    request.StatisticName = kStatistic;
    request.MaxResultsCount = 1;
    backend.GetLeaderboardAroundPlayer(
        request,
        [playFabId, onSuccess = std::move(onSuccess)](const platform::backend::GetLeaderboardResult& board) {
            // Stays empty unless a row carries this player's own id, so another player's row is
            // never taken for theirs and "no score" stays distinct from a score of 0.
            std::optional<std::int32_t> best;
            for (const auto& row : board.Leaderboard)
                if (row.PlayFabId == playFabId) best = row.StatValue;
            if (onSuccess) onSuccess(best);
        },
        std::move(onFailure));
}

}  // namespace economy
