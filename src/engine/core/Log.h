#pragma once

#include <string_view>

namespace engine {

// Plain text lines to the platform log (standard error on desktop). Standard output is kept for the
// program's own results (the autoplay lines).
void LogInfo(std::string_view line);
void LogWarning(std::string_view line);
void LogError(std::string_view line);

}  // namespace engine
