/*
 * Passes the address to SDL_OpenURL and logs SDL's error text when that call fails.
 */
#include "engine/platform/UrlOpener.h"

#include <SDL.h>

#include "engine/core/Log.h"

namespace engine {

void SdlUrlOpener::OpenURL(const std::string& address) {
    if (SDL_OpenURL(address.c_str()) != 0) LogWarning("cannot open " + address + ": " + SDL_GetError());
}

}  // namespace engine
