#include "app/AutoplayBot.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

#include "app/GameEndWitness.h"
#include "app/LandingPrediction.h"
#include "app/PillarRoster.h"
#include "app/PointerTaps.h"
#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"
#include "game/GameManager.h"
#include "game/Obstacle.h"
#include "game/Player.h"
#include "game/ScoreManager.h"
#include "game/UIManager.h"
#include "identity/PlayFabAuthentication.h"
#include "monetisation/AdmobBanner.h"
#include "panels/ConsentPanel.h"
#include "panels/PopUpPanel.h"
#include "panels/RatingPopUp.h"
#include "panels/SharedUIManager.h"

namespace app {

namespace {

constexpr long long kMenuWaitFrames = 30;
constexpr long long kStartWaitFrames = 20;
// The game-over card pops in over most of a second; the bot presses continue once it stands still.
constexpr long long kContinueWaitFrames = 60;
constexpr float kViewMargin = 0.8f;
constexpr const char* kAdvertScreen = "AdvertScreen";

engine::GameObject* NextPillar(const PillarRoster* roster, float playerX) {
    if (!roster) return nullptr;
    engine::GameObject* best = nullptr;
    for (engine::GameObject* pillar : roster->Pillars()) {
        if (pillar->IsDestroyed() || !pillar->ActiveInHierarchy()) continue;
        const float x = pillar->transform.Position().x;
        if (x > playerX + 0.5f && (!best || x < best->transform.Position().x)) best = pillar;
    }
    return best;
}

bool LoadingScreenUp() {
    const auto* auth = identity::PlayFabAuthentication::playfabauth();
    return auth && auth->loadingScreen && auth->loadingScreen->ActiveInHierarchy();
}

// Taps a prompt's answer once it is fully shown; true while any prompt is in view.
bool AnswerPrompts(engine::Engine& engine) {
    const auto* registry = panels::SharedUIManager::Instance();
    if (!registry) return false;
    bool inView = false;
    auto answer = [&](const panels::ShowHidable* prompt, const char* button) {
        if (!prompt || !prompt->Showing()) return;
        inView = true;
        if (prompt->CurrentShowState() == panels::ShowState::Show) TapObject(engine, button);
    };
    answer(registry->_consentPanel, "ConsentYesButton");
    answer(registry->_ratingPopUp, "RatingLaterButton");
    answer(registry->_popUpPanel, "PopUpCloseButton");
    return inView;
}

// An advert covers the game: the bot closes it as soon as it offers its close control, as a person
// would, and does nothing else meanwhile. True while an advert is on screen.
bool CloseAdvert(engine::Engine& engine) {
    if (!ScreenCentreOf(engine, kAdvertScreen)) return false;
    // A tap is released on the next frame: one tap, or the second would land on what the advert covered.
    const engine::GameObject* close = engine.scene().Find("AdCloseButton");
    const auto* button = close ? close->GetComponent<engine::Button>() : nullptr;
    if (button && !button->IsPressed()) TapObject(engine, "AdCloseButton");
    return true;
}

// Frames of 1/60 s and physics steps of 0.02 s line up every six frames of game time.
bool OnPhysicsPeriod(const engine::Engine& engine) {
    constexpr long long kFramesPerPeriod = 6;
    return std::llround(engine.time.time * 60.0) % kFramesPerPeriod == 0;
}

}  // namespace

AutoplayBot::AutoplayBot(int games, std::uint64_t seed, std::ostream& out)
    : games_(games), out_(out), random_(seed ^ 0x9e3779b97f4a7c15ULL) {}

void AutoplayBot::DrawAim() {
    std::normal_distribution<float> spread(0.0f, kAimSpread);
    aim_ = spread(random_);
    haveLastError_ = false;
}

void AutoplayBot::Bind() {
    const game::GameManager& manager = *game::GameManager::Instance();
    player_ = manager.player->GetComponent<game::Player>();
    witness_ = manager.player->GetComponent<GameEndWitness>();
    roster_ = manager.obstacleTemplate->GetComponent<PillarRoster>();
}

void AutoplayBot::BeforeFrame(engine::Engine& engine) {
    if (!player_) Bind();
    game::GameManager* manager = game::GameManager::Instance();
    if (witness_) witness_->seenThisFrame.clear();
    if (CloseAdvert(engine)) return;
    switch (manager->uIManager->gameState) {
        case game::GameState::MENU:
            // The start-up's loading screen covers the menu until the player's data is in, and the
            // consent question and the rating prompt may stand over it; the bot answers them as a person
            // would. Play is pressed on a whole physics period of game time, so when the loading ends
            // does not change how the games go.
            if (AnswerPrompts(engine) || LoadingScreenUp()) {
                menuFrames_ = 0;
                break;
            }
            if (++menuFrames_ >= kMenuWaitFrames && OnPhysicsPeriod(engine) &&
                TapObject(engine, "PlayButton"))
                menuFrames_ = 0;
            break;
        case game::GameState::PLAYING:
            PlayFrame(engine);
            break;
        case game::GameState::GAMEOVER:
            GameOverFrame(engine);
            break;
        default:
            break;
    }
}

void AutoplayBot::GameOverFrame(engine::Engine& engine) {
    if (!continuing_ || pressedContinue_ || ++gameOverFrames_ < kContinueWaitFrames) return;
    pressedContinue_ = TapObject(engine, "ContinueButton");
}

void AutoplayBot::PlayFrame(engine::Engine& engine) {
    game::GameManager& manager = *game::GameManager::Instance();
    const game::Player& player = *player_;
    const engine::Vec2 tapPoint{engine.render().Width() * 0.5f, engine.render().Height() * 0.35f};
    if (manager.inAir) return;
    if (!player.onPillar) {
        // Standing on the starting pillar: hop after a moment, as a person would.
        if (++waitFrames_ >= kStartWaitFrames) {
            waitFrames_ = 0;
            TapScreen(engine, tapPoint);
        }
        return;
    }
    const engine::Vec3 at = manager.player->transform.Position();
    const engine::Rect view = manager.cam->ViewRect();
    const bool leavingView = at.y > view.y + view.height - kViewMargin || at.y < view.y + kViewMargin;
    engine::GameObject* next = NextPillar(roster_, at.x);
    if (!next) return;
    const auto landing = landing_.LandingX({at.xy(), manager.playerBody->mass(), next->transform.Position().y,
                                            engine.physics().Gravity().y, engine.time.fixedDeltaTime});
    if (!landing) {
        if (leavingView) TapScreen(engine, tapPoint);
        return;
    }
    const float error = *landing - next->transform.Position().x - aim_;
    // The aim only gets worse from here once it crossed the target or started to drift away from it.
    const bool crossed = haveLastError_ && (error > 0.0f) != (lastError_ > 0.0f);
    const bool worsening = haveLastError_ && std::abs(error) > std::abs(lastError_);
    lastError_ = error;
    haveLastError_ = true;
    if (crossed || worsening || std::abs(error) < 0.01f || leavingView) TapScreen(engine, tapPoint);
}

std::pair<int, int> AutoplayBot::AdvertsSoFar() {
    const auto* ads = monetisation::AdmobBanner::admob();
    if (!ads) return {0, 0};
    const monetisation::AdmobBanner::Tally& shown = ads->Shown();
    return {shown.interstitials + shown.rewarded, shown.rewards};
}

void AutoplayBot::AfterFrame() {
    game::GameManager& manager = *game::GameManager::Instance();
    game::ScoreManager& score = *game::ScoreManager::Instance();
    const game::GameState state = manager.uIManager->gameState;
    if (lastState_ != game::GameState::PLAYING && state == game::GameState::PLAYING) {
        if (lastState_ == game::GameState::GAMEOVER && continuing_) {
            // The continue: the same game goes on from the score the game gave back.
            continuing_ = false;
            ++continues_;
            game_.restored = score.currentScore;
        } else {
            game_ = GameResult{};
            continues_ = 0;
            perfects_ = 0;
            gameFrames_ = 0;
            advertsAtStart_ = AdvertsSoFar();
        }
        lastScore_ = score.currentScore;
        waitFrames_ = 0;
        DrawAim();
    }
    if (state == game::GameState::PLAYING) {
        ++gameFrames_;
        if (score.currentScore == lastScore_ + 2) ++perfects_;
        if (score.currentScore != lastScore_) DrawAim();
        lastScore_ = score.currentScore;
    } else if (lastState_ == game::GameState::PLAYING && state != game::GameState::PAUSED) {
        Lost(state, score.current);
    } else if (lastState_ == game::GameState::GAMEOVER && state == game::GameState::MENU && continuing_) {
        // The continue did not come (the advert failed): the countdown ended the game.
        continuing_ = false;
        EndGame();
    }
    lastState_ = state;
}

void AutoplayBot::Lost(game::GameState state, int score) {
    // The frame of the loss counts to the game, as each frame played did.
    ++gameFrames_;
    game_.score = score;
    game_.end = witness_ && !witness_->seenThisFrame.empty() ? witness_->seenThisFrame : "out_of_view";
    monetisation::AdmobBanner* ads = monetisation::AdmobBanner::admob();
    continuing_ =
        state == game::GameState::GAMEOVER && continues_ < kContinuesPerGame && ads && ads->isloaded();
    pressedContinue_ = false;
    gameOverFrames_ = 0;
    if (!continuing_) EndGame();
}

void AutoplayBot::EndGame() {
    game_.perfects = perfects_;
    game_.frames = gameFrames_;
    const std::pair<int, int> now = AdvertsSoFar();
    game_.ads = now.first - advertsAtStart_.first;
    game_.rewards = now.second - advertsAtStart_.second;
    results_.push_back(game_);
    nlohmann::ordered_json line;
    line["game"] = results_.size();
    line["score"] = game_.score;
    line["perfects"] = game_.perfects;
    line["end"] = game_.end;
    line["frames"] = game_.frames;
    line["ads"] = game_.ads;
    line["rewards"] = game_.rewards;
    line["restored"] = game_.restored;
    out_ << line.dump() << std::endl;
    menuFrames_ = 0;
}

void AutoplayBot::PrintSummary(long long frames, long long wallMs) const {
    std::vector<int> scores;
    for (const auto& r : results_) scores.push_back(r.score);
    std::vector<int> sorted = scores;
    std::sort(sorted.begin(), sorted.end());
    nlohmann::ordered_json line;
    line["games"] = results_.size();
    line["scores"] = scores;
    if (sorted.empty()) {
        line["median"] = 0;
    } else if (sorted.size() % 2 == 1) {
        line["median"] = sorted[sorted.size() / 2];
    } else {
        const int a = sorted[sorted.size() / 2 - 1];
        const int b = sorted[sorted.size() / 2];
        if ((a + b) % 2 == 0) {
            line["median"] = (a + b) / 2;
        } else {
            line["median"] = (a + b) / 2.0;
        }
    }
    line["frames"] = frames;
    line["wall_ms"] = wallMs;
    out_ << line.dump() << std::endl;
}

}  // namespace app
