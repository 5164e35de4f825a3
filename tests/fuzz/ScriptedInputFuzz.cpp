#include "app/ScriptedInput.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

// Any text is a script or a std::runtime_error naming its first bad line: no other exception, no crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        app::ScriptedInput::Parse(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const std::runtime_error&) {
    }
    return 0;
}
