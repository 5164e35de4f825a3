#include "engine/core/Log.h"

#include <SDL.h>

#include <string>

namespace engine {

void LogInfo(std::string_view line) {
    SDL_LogInfo(SDL_LOG_CATEGORY_APPLICATION, "%s", std::string(line).c_str());
}

void LogWarning(std::string_view line) {
    SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "%s", std::string(line).c_str());
}

void LogError(std::string_view line) {
    SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "%s", std::string(line).c_str());
}

}  // namespace engine
