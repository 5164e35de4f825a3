#include "game/ScoreManager.h"

#include <string>

#include "economy/GlobalValues.h"
#include "economy/PrefKeys.h"
#include "engine/core/Engine.h"
#include "engine/core/SingleInstance.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Text.h"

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

void ScoreManager::Awake() { engine::ClaimSingleInstance(instance_, *this); }

void ScoreManager::OnDestroy() { engine::ReleaseSingleInstance(instance_, *this); }

void ScoreManager::Start() {
    engine::SettingsStore& settings = engine().settings();
    if (!settings.HasKey(economy::PrefKeys::kHighScore)) settings.SetInt(economy::PrefKeys::kHighScore, 0);
    highScore = settings.GetInt(economy::PrefKeys::kHighScore, 0);
    // Until the player's own record is read, the device copy is the best score this device has seen.
    economy::GlobalValues& globals = *economy::GlobalValues::Instance();
    if (highScore > TrophyCount(globals.CurrentTrophy)) globals.CurrentTrophy = std::to_string(highScore);
    currentScore = 0;
    currentScoreLabel->text = "0";
    UpdateHighScore();
    UpdateScore(0);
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
    currentScoreGameOverLabel->text = std::to_string(currentScore);
    currentScore = 0;
}

}  // namespace game
