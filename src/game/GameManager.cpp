/*
 * Runs a game from its starting layout to its end. CreateScene puts the player above pillar 0 and
 * lays pillars 1 and 2 ahead of it; during play, Update adds another whenever the last one comes
 * near enough to the camera. A press passes through TakeTap, called from both FixedUpdate and
 * Update, and turns into a Jump only when the piece is not in flight. Jump sets inAir and a
 * landing in Player clears it, while the screen state is read from UIManager and changed through
 * calls to it.
 */
#include "game/GameManager.h"

#include "economy/GlobalValues.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "game/AudioManager.h"
#include "game/Obstacle.h"
#include "game/Player.h"
#include "game/ScoreManager.h"
#include "game/UIManager.h"

namespace game {

namespace {
constexpr engine::Vec3 kCameraHome{0.0f, 0.0f, -10.0f};
constexpr engine::Vec3 kPillarScale{1.0f, 20.0f, 0.0f};
}  // namespace

void GameManager::Awake() { ClaimInstance(); }

void GameManager::OnDestroy() { ReleaseInstance(); }

void GameManager::Start() {
    // Measured where the scene placed the camera, before CreateScene moves it.
    const auto& screen = engine().render();
    // The world position of the screen's (width, height) corner. With the camera at x 0, its x is
    // half the view's width, which Update uses to look ahead.
    screenSize = cam->ScreenToWorldPoint(
        {static_cast<float>(screen.Width()), static_cast<float>(screen.Height()), 0.0f});
    engine().physics().SetGravity({0.0f, -9.81f});
    engine().time.targetFrameRate = 60;
    CreateScene();
}

engine::GameObject& GameManager::PlacePillar(engine::Vec3 position, int index) {
    engine::GameObject& pillar = gameObject().scene().Instantiate(*obstacleTemplate);
    pillar.transform.SetPosition(position);
    pillar.GetComponent<engine::SpriteRenderer>()->color = GetRandomColor();
    // The index decides how the pillar behaves: 0 is the starting pillar, which neither moves nor
    // scores, and from 1 on its parity gives the direction of the slide.
    pillar.GetComponent<Obstacle>()->index = index;
    pillar.transform.localScale = kPillarScale;
    return pillar;
}

// Old pillars are not removed here, so a rebuild calls ClearScene first.
void GameManager::CreateScene() {
    obstacleIndex = 0;
    inAir = false;
    cam->transform().SetPosition(kCameraHome);
    lastObstacle = &PlacePillar({-1.5f, -1.0f, 0.0f}, 0);

    auto* body = player->GetComponent<engine::SpriteRenderer>();
    auto* trail = player->GetComponent<engine::TrailRenderer>();
    auto* piece = player->GetComponent<Player>();
    trail->Clear();
    player->transform.SetPosition({-1.5f, -0.6f, 0.0f});
    player->transform.SetRotation(0.0f);
    // Player switches its sprite and trail off when it leaves the view, so both are switched on
    // again for the new game.
    body->SetEnabled(true);
    state->sprite = NormalImage;
    ApplySelectedBottle();
    trail->SetEnabled(true);
    // While onPillar is set, Player::FixedUpdate overwrites the velocity in each step; cleared,
    // the piece can fall onto pillar 0.
    piece->onPillar = false;
    piece->speed = 0.0f;

    playerBody->SetGravityScale(3.0f);
    // The piece may still be flying from the game that just ended; a new game starts it at rest.
    playerBody->SetVelocity({0.0f, 0.0f});
    playerBody->SetAngularVelocity(0.0f);

    // CreateNewObstacle counts up first, so it makes number 2 here. With the default limits it
    // stands at x 1.0 + 2.5 = 3.5 and, being even, at a height between -4 and -0.25.
    obstacleIndex = 1;
    lastObstacle = &PlacePillar({1.0f, 0.0f, 0.0f}, 1);
    CreateNewObstacle();
}

void GameManager::FixedUpdate() { TakeTap(); }

void GameManager::Update() {
    // Handled ahead of the state test, so a rebuild asked for at a game over does not wait for
    // play to resume.
    if (rebuildPending_) {
        rebuildPending_ = false;
        ClearScene();
        CreateScene();
    }
    if (uIManager->gameState != GameState::PLAYING) return;
    TakeTap();
    if (tapOnButton_) return;
    // Adds at most one pillar a frame. If screenSize.x is 3 and the camera is at x 0, a new one is
    // due once the last stands left of x 6.
    if (lastObstacle->transform.Position().x < cam->transform().Position().x + 2.0f * screenSize.x)
        CreateNewObstacle();
}

// Once a frame: a press that came while the game was not in play stays ignored even if a button it
// pressed has started play by Update.
void GameManager::TakeTap() {
    const std::int64_t frame = engine().time.frameCount;
    // A frame can hold several physics steps as well as Update, and all of them would see the same
    // press; the frame number lets only the first act on it.
    if (tapTakenFrame_ == frame) return;
    tapTakenFrame_ = frame;
    tapOnButton_ = false;
    if (uIManager->gameState != GameState::PLAYING || !engine().input.GetMouseButtonDown(0)) return;
    tapOnButton_ = uIManager->IsButton();
    // A press during a flight is used up, not saved for the landing.
    if (!tapOnButton_ && !inAir) Jump();
}

void GameManager::Jump() {
    audioManager->PlayEffects(audioManager->jump);
    player->transform.SetParent(nullptr);
    // A landing turns gravity off and leaves the piece moving with its pillar. Both are undone
    // before the force is applied, so the slide adds nothing to the jump.
    playerBody->SetGravityScale(3.0f);
    playerBody->SetVelocity({0.0f, 0.0f});
    playerBody->AddForce(kJumpForce);
    player->GetComponent<Player>()->onPillar = false;
    inAir = true;
}

void GameManager::CreateNewObstacle() {
    obstacleIndex += 1;
    const engine::Vec3 last = lastObstacle->transform.Position();
    auto& random = engine().random;
    // Odd pillars stand at least 0.25 above the one before and even ones at least 0.25 below, so
    // the path zigzags. With the default limits, number 3 after a height of -2 lands between -1.75
    // and 2, and number 4 after a height of 1 between -4 and 0.75.
    const float y = obstacleIndex % 2 != 0 ? random.Range(last.y + 0.25f, maxYObstaclePosition)
                                           : random.Range(minYObstaclePosition, last.y - 0.25f);
    newObstacle = &PlacePillar({last.x + xDistanceBetweenObstacles, y, 0.0f}, obstacleIndex);
    lastObstacle = newObstacle;
}

engine::Color GameManager::GetRandomColor() {
    if (obstacleColors.empty()) return engine::Color{};
    return obstacleColors[static_cast<std::size_t>(
        engine().random.Range(0, static_cast<int>(obstacleColors.size())))];
}

// The last sprite whose name matches the selected bottle wins; no match keeps the current one.
void GameManager::ApplySelectedBottle() {
    const std::string& bottle = economy::GlobalValues::Instance()->currentBottle;
    auto* body = player->GetComponent<engine::SpriteRenderer>();
    for (const auto& sprite : Images_)
        if (sprite && sprite->name == bottle) body->sprite = sprite;
}

void GameManager::checkplayersprite() { ApplySelectedBottle(); }

// lastObstacle is not reset here, so CreateScene has to follow before Update reads it again.
void GameManager::ClearScene() {
    engine::Scene& scene = gameObject().scene();
    for (engine::GameObject* pillar : scene.FindGameObjectsWithTag("Obstacle")) scene.Destroy(*pillar);
}

void GameManager::RebuildAfterStep() { rebuildPending_ = true; }

void GameManager::Relayout(bool resetScore) {
    // Tested first, while the state can still say PAUSED, so that time runs at normal speed in the
    // new layout.
    if (uIManager->gameState == GameState::PAUSED) engine().time.timeScale = 1.0f;
    cam->transform().SetPosition(kCameraHome);
    if (resetScore) scoreManager->ResetCurrentScore();
    ClearScene();
    CreateScene();
    uIManager->ShowGameplay();
    inAir = false;
    audioManager->PlayMusic(audioManager->gameMusic);
}

// A restart is a new game: a score left over from a paused game does not carry into it.
void GameManager::RestartGame() {
    scoreManager->currentScore = 0;
    Relayout(true);
}

// Builds the layout afresh but keeps the running score.
void GameManager::resta() { Relayout(false); }

void GameManager::PlayPerfect() {
    if (perfectAnimator) perfectAnimator->Play("Show");
}

void GameManager::GameOver() {
    // Lets a game end only once: a side hit and the piece leaving the view can both report the
    // same end.
    if (uIManager->gameState != GameState::PLAYING) return;
    audioManager->PlayEffects(audioManager->gameOver);
    uIManager->ShowGameOver();
    scoreManager->UpdateScoreGameover();
}

}  // namespace game
