/*
 * Passes lines to SDL's log and folds runs of the same error into a count.
 */
#include "engine/core/Log.h"

#include <SDL.h>

#include <string>

namespace engine {

void LogInfo(std::string_view line) {
    // The copy supplies the terminating null a view may lack, and the fixed format keeps percent
    // signs in the line literal.
    SDL_LogInfo(SDL_LOG_CATEGORY_APPLICATION, "%s", std::string(line).c_str());
}

void LogWarning(std::string_view line) {
    SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "%s", std::string(line).c_str());
}

void LogError(std::string_view line) {
    SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "%s", std::string(line).c_str());
}

void RepeatedError::Log(std::string_view line) {
    if (!last_.empty() && line == last_) {
        ++repeats_;
        return;
    }
    Flush();
    LogError(line);
    last_ = line;
}

void RepeatedError::Flush() {
    // Three equal lines leave repeats_ at 2 and report 3.
    if (repeats_ > 0) LogError(last_ + " (" + std::to_string(repeats_ + 1) + " times in a row)");
    last_.clear();
    repeats_ = 0;
}

}  // namespace engine
