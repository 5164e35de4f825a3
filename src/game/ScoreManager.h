#pragma once

#include "engine/core/Behaviour.h"

namespace engine {
class Text;
}

namespace game {

// Keeps the running score and its labels, the copy taken at game over for a continue, and the best
// score (the trophy count held in GlobalValues::CurrentTrophy, with a device copy under "HighScore").
class ScoreManager : public engine::Cloneable<ScoreManager, engine::Behaviour> {
public:
    static ScoreManager* Instance() { return instance_; }

    engine::Text* currentScoreLabel = nullptr;
    engine::Text* highScoreLabel = nullptr;
    engine::Text* currentScoreGameOverLabel = nullptr;
    engine::Text* highScoreGameOverLabel = nullptr;
    int currentScore = 0;
    int highScore = 0;
    int current = 0;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void UpdateScore(int value);
    void ResetCurrentScore();
    void UpdateScoreGameover();
    void UpdateHighScore();

private:
    static inline ScoreManager* instance_ = nullptr;
};

}  // namespace game
