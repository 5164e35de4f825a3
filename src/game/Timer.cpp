/*
 * Counts in a coroutine that wakes once a second and rewrites the label, so 00:59 is followed by
 * 01:00.
 */
#include "game/Timer.h"

#include <cstdio>

#include "engine/ui/Text.h"

namespace game {

void Timer::StartTimer() { StartCoroutine(Count()); }

void Timer::Show() {
    char label[16];
    std::snprintf(label, sizeof label, "%02d:%02d", min, sec);
    timerText->text = label;
}

engine::Routine Timer::Count() {
    isRunning = true;
    sec = 0;
    min = 0;
    Show();
    while (true) {
        co_await engine::WaitForSeconds{1.0f};
        // Clearing isRunning ends the count at the next wake, before the time advances.
        if (!isRunning) co_return;
        if (++sec == 60) {
            sec = 0;
            ++min;
        }
        Show();
    }
}

}  // namespace game
