#include "app/GameConfig.h"

#include <SDL_log.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

// Unknown keys are logged; a line per input would slow the run down to the terminal's pace.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SDL_LogSetOutputFunction([](void*, int, SDL_LogPriority, const char*) {}, nullptr);
    return 0;
}

// Any text is a config or a std::runtime_error naming the file: no other exception, no crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        app::GameConfig::Parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz.json");
    } catch (const std::runtime_error&) {
    }
    return 0;
}
