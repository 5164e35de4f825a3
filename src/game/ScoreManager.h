#pragma once

#include <optional>

#include "economy/AliveToken.h"
#include "economy/PublishedBest.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Routine.h"
#include "engine/core/SingleInstance.h"

namespace engine {
class Text;
}
namespace economy {
class CoinWallet;
}
namespace platform::backend {
class GameBackend;
}
namespace platform::docdb {
class DocumentDatabase;
}

namespace game {

// Keeps the running score and its labels, the copy taken at game over for a continue, and the best
// score (the trophy count held in GlobalValues::CurrentTrophy, with a device copy under "HighScore").
// The best score goes to the player document as "Trophies" and to the backend as the statistic
// "Trophies"; the coin balance is never written from here, only changed through the wallet. A
// publication that fails is tried again a few times, each after a longer wait, and once the player's
// data is in at start a stored best above the backend's is published again, so the board catches up
// with a best that never reached it.
class ScoreManager : public engine::Cloneable<ScoreManager, engine::Behaviour>,
                     public engine::SingleInstance<ScoreManager> {
public:
    engine::Text* currentScoreLabel = nullptr;
    engine::Text* highScoreLabel = nullptr;
    engine::Text* currentScoreGameOverLabel = nullptr;
    engine::Text* highScoreGameOverLabel = nullptr;
    int currentScore = 0;
    int highScore = 0;
    int current = 0;

    // Services, set by the scene; without them the best score stays on this device.
    platform::docdb::DocumentDatabase* db = nullptr;
    platform::backend::GameBackend* backend = nullptr;
    economy::CoinWallet* wallet = nullptr;

    static constexpr const char* kStatistic = economy::PublishedBest::kStatistic;
    // Tries of one publication before it waits for the next best score or the next start.
    static constexpr int kPublishAttempts = 5;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void UpdateScore(int value);
    void ResetCurrentScore();
    void UpdateScoreGameover();
    void UpdateHighScore();
    void UpdateCoin();

private:
    void StoreBestScore(int best);
    void PublishBestScore(int best, int attempt = 1);
    engine::Routine RetryPublish(int failedAttempts);
    engine::Routine CatchUpTheBoard();

    bool retryPending_ = false;
    economy::AliveToken alive_;
};

}  // namespace game
