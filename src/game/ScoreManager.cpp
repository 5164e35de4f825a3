#include "game/ScoreManager.h"

#include <algorithm>
#include <string>

#include "economy/AssetsManager.h"
#include "economy/CoinWallet.h"
#include "economy/FirebaseData.h"
#include "economy/GlobalValues.h"
#include "economy/PrefKeys.h"
#include "economy/RetryPolicy.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Text.h"
#include "platform/backend/GameBackend.h"
#include "platform/docdb/DocumentDatabase.h"

namespace game {

namespace {

int TrophyCount(const std::string& text) {
    try {
        return std::stoi(text);
    } catch (const std::exception&) {
        return 0;
    }
}

}  // namespace

void ScoreManager::Awake() { ClaimInstance(); }

void ScoreManager::OnDestroy() { ReleaseInstance(); }

void ScoreManager::Start() {
    engine::SettingsStore& settings = engine().settings();
    if (!settings.HasKey(economy::PrefKeys::kHighScore)) settings.SetInt(economy::PrefKeys::kHighScore, 0);
    highScore = settings.GetInt(economy::PrefKeys::kHighScore, 0);
    // Until the player's own record is read, the device copy is the best score this device has seen.
    economy::GlobalValues& globals = *economy::GlobalValues::Instance();
    if (highScore > TrophyCount(globals.CurrentTrophy)) globals.CurrentTrophy = std::to_string(highScore);
    currentScore = 0;
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
    // GCC 12 at -O3 reports an overlapping memcpy inside libstdc++'s _M_replace for a one-character string
    // literal; source and destination are different buffers, clang and GCC at -O2 see none.
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
    currentScoreLabel->text = "0";
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    UpdateHighScore();
    UpdateScore(0);
    StartCoroutine(CatchUpTheBoard());
}

void ScoreManager::UpdateScore(int value) {
    currentScore += value;
    currentScoreLabel->text = std::to_string(currentScore);
}

void ScoreManager::ResetCurrentScore() { UpdateScore(0); }

void ScoreManager::UpdateScoreGameover() {
    current = currentScore;
    currentScoreGameOverLabel->text = std::to_string(currentScore);
    UpdateHighScore();
    highScoreGameOverLabel->text = economy::GlobalValues::Instance()->CurrentTrophy;
}

void ScoreManager::UpdateHighScore() {
    economy::GlobalValues& globals = *economy::GlobalValues::Instance();
    if (currentScore > TrophyCount(globals.CurrentTrophy)) {
        globals.CurrentTrophy = std::to_string(currentScore);
        highScore = currentScore;
        engine().settings().SetInt(economy::PrefKeys::kHighScore, highScore);
    }
    highScoreLabel->text = globals.CurrentTrophy;
    const int best = TrophyCount(globals.CurrentTrophy);
    StoreBestScore(best);
    currentScoreGameOverLabel->text = std::to_string(currentScore);
    currentScore = 0;
    PublishBestScore(best);
}

// Until the player's own document has been read (the start-up run happens before the sign-in), the best
// score held here is a placeholder: it must neither create a document nor overwrite stored values.
void ScoreManager::StoreBestScore(int best) {
    economy::AssetsManager* assets = economy::AssetsManager::assetsManager();
    if (!db || !assets || !assets->PlayerDataLoaded()) return;
    db->RunTransaction(
        economy::AssetsManager::kCollection, economy::AssetsManager::PlayerDocumentId(),
        [best](const platform::docdb::DocumentSnapshot& snapshot) {
            if (!snapshot.exists) return platform::docdb::TransactionDecision::Abort("no player document");
            // The stored best only grows: a copy older than the document (another device) never lowers it.
            // A best stored in another type (33.0, "33") counts as well and is written back as an integer.
            const platform::docdb::DocValue* stored = snapshot.Field(kStatistic);
            const auto storedBest = stored ? economy::FirebaseData::ReadInteger(*stored) : std::nullopt;
            const bool integer = stored && stored->AsInteger();
            if (storedBest && *storedBest >= best && integer)
                return platform::docdb::TransactionDecision::Keep();
            return platform::docdb::TransactionDecision::Update(
                {{kStatistic, platform::docdb::DocValue(std::max(best, storedBest.value_or(best)))}});
        },
        [](const platform::docdb::DocumentSnapshot&) {
            engine::LogInfo("set data set to firebase");
            if (auto* refreshed = economy::AssetsManager::assetsManager()) refreshed->updatedata();
        },
        [](const platform::ServiceError& error) {
            engine::LogError("this is faulted " + error.ErrorMessage);
            engine::LogInfo("set data set to firebase");
            if (auto* refreshed = economy::AssetsManager::assetsManager()) refreshed->updatedata();
        });
}

void ScoreManager::PublishBestScore(int best, int attempt) {
    economy::AssetsManager* assets = economy::AssetsManager::assetsManager();
    if (!backend || !assets || !assets->PlayerDataLoaded()) return;
    platform::backend::UpdatePlayerStatisticsRequest request;
    request.Statistics.push_back({kStatistic, best});
    backend->UpdatePlayerStatistics(
        request, [](const platform::EmptyResult&) { engine::LogInfo("Updated Leaderboard"); },
        [this, attempt, alive = alive_.Watch()](const platform::ServiceError& error) {
            engine::LogError(error.ErrorMessage);
            if (!alive()) return;
            engine::LogError("the best score could not be published (attempt " + std::to_string(attempt) +
                             " of " + std::to_string(kPublishAttempts) + ")");
            // One chain of retries at a time; it sends the best score as it is then, never an older one.
            if (attempt < kPublishAttempts && !retryPending_) {
                retryPending_ = true;
                StartCoroutine(RetryPublish(attempt));
            }
        });
}

engine::Routine ScoreManager::RetryPublish(int failedAttempts) {
    // Real time: a paused game must not hold the board back.
    co_await engine::WaitForSecondsRealtime{economy::RetryPolicy::Delay(failedAttempts)};
    retryPending_ = false;
    PublishBestScore(TrophyCount(economy::GlobalValues::Instance()->CurrentTrophy), failedAttempts + 1);
}

engine::Routine ScoreManager::CatchUpTheBoard() {
    co_await engine::WaitUntil{[] {
        const economy::AssetsManager* assets = economy::AssetsManager::assetsManager();
        return assets && assets->PlayerDataLoaded();
    }};
    if (!backend) co_return;
    economy::PublishedBest::Read(
        *backend, economy::GlobalValues::Instance()->session.myPlayfabId(),
        [this, alive = alive_.Watch()](const std::optional<std::int32_t>& published) {
            if (!alive()) return;
            const int stored = TrophyCount(economy::GlobalValues::Instance()->CurrentTrophy);
            if (stored > published.value_or(0)) PublishBestScore(stored);
        },
        [](const platform::ServiceError& error) {
            engine::LogError("the board's best score could not be read: " + error.ErrorMessage);
        });
}

void ScoreManager::UpdateCoin() {
    const int amount = economy::GlobalValues::Instance()->WinCoinAmount;
    if (wallet) {
        wallet->AddCash(economy::AssetsManager::kCoinCurrency, amount);
    } else {
        engine::LogWarning("coin award of " + std::to_string(amount) + " earned but no wallet is available");
    }
}

}  // namespace game
