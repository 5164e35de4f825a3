#pragma once

#include <string>

#include "engine/core/Behaviour.h"

namespace engine {
class Text;
}

namespace panels {

// The loading overlay of the start-up: a full-screen cover whose visibility is its object's activity.
// While a step the start-up waits for keeps failing, a short line under the spinner says so; the line
// is cleared when the overlay is shown again or the step goes through.
class LoadingOverlay : public engine::Cloneable<LoadingOverlay, engine::Behaviour> {
public:
    engine::Text* message = nullptr;  // set by the scene
    engine::GameObject* spinner = nullptr;

    // Degrees per second of the spinner's turn, in real time so a stopped game clock does not freeze it.
    float spinSpeed = 270.0f;

    void ShowProblem(const std::string& text);
    void ClearProblem();
    const std::string& Problem() const { return problem_; }

    void OnEnable() override;
    void Update() override;

private:
    std::string problem_;
};

}  // namespace panels
