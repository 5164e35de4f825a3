#include "engine/core/KeyNames.h"

#include <SDL_keyboard.h>

#include <algorithm>
#include <cctype>

namespace engine {

namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

std::string KeyName(SDL_Keycode key) { return Lower(SDL_GetKeyName(key)); }

std::optional<std::string> KnownKeyName(std::string_view name) {
    const std::string text(name);
    const SDL_Keycode key = SDL_GetKeyFromName(text.c_str());
    if (key == SDLK_UNKNOWN) return std::nullopt;
    // SDL takes any single character as its own key; only a name that comes back from the key is one.
    std::string known = KeyName(key);
    if (known != Lower(text)) return std::nullopt;
    return known;
}

}  // namespace engine
