#pragma once

#include "engine/core/Behaviour.h"

namespace engine {
class Text;
}

namespace game {

// A minutes:seconds clock label counting scaled seconds from StartTimer().
class Timer : public engine::Cloneable<Timer, engine::Behaviour> {
public:
    engine::Text* timerText = nullptr;
    bool isRunning = false;

    int Sec() const { return sec; }
    int Min() const { return min; }
    void StartTimer();

private:
    engine::Routine Count();
    void Show();

    int sec = 0;
    int min = 0;
};

}  // namespace game
