/*
 * Moves the game between its screens by setting the visible panels, gameState and the time scale
 * together. Pausing lays its panel over gameplay and stops scaled time, so the ways out of it must
 * set the scale back to 1. Game over either returns to the menu or starts a countdown coroutine,
 * which a rewarded advert stops in order to resume the run with the score ScoreManager copied.
 */
#include "game/UIManager.h"

#include <cmath>
#include <string>

#include "economy/CoinWallet.h"
#include "economy/GlobalValues.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/AudioManager.h"
#include "game/GameManager.h"
#include "game/ScoreManager.h"
#include "monetisation/AdmobBanner.h"

namespace game {

namespace {

// Seconds are shown as a whole number: 10, 9, ... 0.
std::string WholeSeconds(float seconds) { return std::to_string(std::lround(seconds)); }

}  // namespace

void UIManager::Start() {
    ShowPanels(Screen::MainMenu);
    gameState = GameState::MENU;
}

// The pause panel goes off whatever the screen, since it is an overlay and not a Screen value.
void UIManager::ShowPanels(Screen screen) {
    mainMenuGui->SetActive(screen == Screen::MainMenu);
    pauseGui->SetActive(false);
    gameplayGui->SetActive(screen == Screen::Gameplay);
    gameOverGui->SetActive(screen == Screen::GameOver);
}

void UIManager::endless() {
    // Play from the menu starts at 0, also after leaving a paused game through the menu.
    scoreManager->currentScore = 0;
    PlayButtonClick();
    ShowGameplay();
    if (auto* ads = monetisation::AdmobBanner::admob()) ads->RequestInterstitial();
}

void UIManager::ShowGameplay() {
    ShowPanels(Screen::Gameplay);
    gameState = GameState::PLAYING;
    gameManager->checkplayersprite();
    PlayButtonClick();
}

void UIManager::ShowMainMenu() {
    // Has to be read before gameState changes below: it decides whether the time scale is
    // restored, and without that the next run would start frozen.
    const bool wasPaused = gameState == GameState::PAUSED;
    scoreManager->currentScoreLabel->text = std::to_string(0);
    ShowPanels(Screen::MainMenu);
    gameState = GameState::MENU;
    PlayButtonClick();
    if (wasPaused) engine().time.timeScale = 1.0f;
    gameManager->RebuildAfterStep();
}

void UIManager::ShowPauseMenu() {
    if (gameState == GameState::PAUSED) return;
    pauseGui->SetActive(true);
    engine().time.timeScale = 0.0f;
    gameState = GameState::PAUSED;
    PlayButtonClick();
}

void UIManager::HidePauseMenu() {
    pauseGui->SetActive(false);
    engine().time.timeScale = 1.0f;
    gameState = GameState::PLAYING;
    PlayButtonClick();
}

void UIManager::ShowGameOver() {
    // With playerrealive at 5, a score of 4 goes straight to the menu and 5 gets the continue
    // offer. ScoreManager::UpdateHighScore zeroes currentScore, so a call made after it compares
    // 0.
    if (scoreManager->currentScore < economy::GlobalValues::Instance()->playerrealive) {
        ShowMainMenu();
        return;
    }
    ShowPanels(Screen::GameOver);
    gameState = GameState::GAMEOVER;
    watchadend = StartCoroutine(Watchadsend());
}

void UIManager::ShowCountdown() {
    // The check avoids dividing by a zero totaltime; 7 of 10 seconds left gives a fill of 0.7.
    Watchads->fillAmount = totaltime > 0.0f ? timeRemaining / totaltime : 0.0f;
    Watchads_Text->text = WholeSeconds(timeRemaining);
}

// The zero is shown for a full second too: a totaltime of 10 runs from 10 down to 0 and reaches
// the menu after 11 seconds of scaled time.
engine::Routine UIManager::Watchadsend() {
    timeRemaining = totaltime;
    ShowCountdown();
    co_await engine::WaitForSeconds{1.0f};
    while (timeRemaining > 0.0f) {
        timeRemaining -= 1.0f;
        ShowCountdown();
        co_await engine::WaitForSeconds{1.0f};
    }
    StopCoroutine(watchadend);
    ShowMainMenu();
}

void UIManager::WatchAdsForContinue() {
    if (!monetisation::RewardedVideoReady(popUpPanel)) return;
    monetisation::AdmobBanner::admob()->showrewarded([this](bool rewarded) {
        if (!rewarded) return;
        gameState = GameState::PLAYING;
        // currentScore was zeroed when the best score was updated; current is the copy
        // UpdateScoreGameover took before that, so a run ended at 12 goes on from 12.
        scoreManager->currentScore = scoreManager->current;
        ShowPanels(Screen::Gameplay);
        // Left running, the countdown would reach zero during the resumed run and call
        // ShowMainMenu.
        StopCoroutine(watchadend);
        gameManager->resta();
    });
}

void UIManager::Watchadsforcoins() {
    if (!monetisation::RewardedVideoReady(popUpPanel)) return;
    monetisation::AdmobBanner::admob()->showcoinsReward([this](bool rewarded) {
        if (!rewarded) return;
        if (wallet) {
            wallet->AddReward(economy::GlobalValues::Instance()->adsreward,
                              monetisation::AdmobBanner::admob()->ResultShowing());
        } else {
            engine::LogWarning("coin reward earned but no wallet is available");
        }
    });
}

bool UIManager::IsButton() const {
    auto& e = engine();
    // Only a hit that has a Button component counts, so a plain image or text under the pointer
    // does not.
    return e.ui().AnyAt(e.input.mousePosition(), [](const engine::GameObject& hit) {
        return hit.GetComponent<engine::Button>() != nullptr;
    });
}

}  // namespace game
