#pragma once

#include <SDL_keycode.h>

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Keys reach Input under SDL's key names in lower case ("escape", "space", "a", "f1"), so that game code
// and scripts name a key the same way whatever keyboard produced it.
std::string KeyName(SDL_Keycode key);

// The name Input gives the key SDL knows as `name` (in any case), or nothing when SDL knows no such key.
std::optional<std::string> KnownKeyName(std::string_view name);

}  // namespace engine
