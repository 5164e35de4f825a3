#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/SingleInstance.h"

namespace engine {
class Animator;
class Camera;
class GameObject;
class Rigidbody2D;
struct Sprite;
class SpriteRenderer;
}  // namespace engine

namespace game {

class AudioManager;
class ScoreManager;
class UIManager;

// The one controller of the play: builds the starting layout, turns a tap into a jump, keeps creating
// pillars ahead of the camera, and ends, restarts or continues a game. The screen state lives in
// UIManager; input is acted on only while it says PLAYING. A frame's press is taken at its first physics
// step, so the jump force acts in the first step after the input; a frame without a step takes it in
// Update, for the next one.
class GameManager : public engine::Cloneable<GameManager, engine::Behaviour>,
                    public engine::SingleInstance<GameManager> {
public:
    UIManager* uIManager = nullptr;
    ScoreManager* scoreManager = nullptr;
    AudioManager* audioManager = nullptr;
    engine::GameObject* player = nullptr;
    engine::Rigidbody2D* playerBody = nullptr;
    engine::GameObject* obstacleTemplate = nullptr;
    engine::Camera* cam = nullptr;
    engine::Animator* perfectAnimator = nullptr;
    float minYObstaclePosition = -4.0f;
    float maxYObstaclePosition = 2.0f;
    float obstacleSpeed = 2.0f;
    std::vector<engine::Color> obstacleColors;
    float xDistanceBetweenObstacles = 2.5f;
    engine::GameObject* lastObstacle = nullptr;
    engine::GameObject* newObstacle = nullptr;
    engine::Vec3 screenSize{};
    int obstacleIndex = 0;
    bool inAir = false;
    std::shared_ptr<engine::Sprite> NormalImage;
    engine::SpriteRenderer* state = nullptr;
    std::vector<std::shared_ptr<engine::Sprite>> Images_;

    static constexpr engine::Vec2 kJumpForce{95.0f, 440.0f};

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void OnDestroy() override;

    void CreateScene();
    void CreateNewObstacle();
    engine::Color GetRandomColor();
    void checkplayersprite();
    void ClearScene();
    // Clears the pillars and builds a fresh starting layout at this frame's Update. A game over comes
    // from a contact of the physics step; tearing the layout down inside that dispatch would pull
    // bodies from under the contacts still being handed out.
    void RebuildAfterStep();
    void RestartGame();
    void resta();
    void PlayPerfect();
    void GameOver();

private:
    engine::GameObject& PlacePillar(engine::Vec3 position, int index);
    void ApplySelectedBottle();
    void TakeTap();
    void Jump();
    void Relayout(bool resetScore);

    bool rebuildPending_ = false;
    std::int64_t tapTakenFrame_ = -1;  // the frame whose press has been acted on
    bool tapOnButton_ = false;         // that press was on a button
};

}  // namespace game
