#pragma once

#include <string>

namespace app {

// Screenshots are written as PNG, so a name that does not end in ".png" (after a file name of at least one
// character) is refused before the run starts rather than saved under a name that says otherwise.
bool IsScreenshotFile(const std::string& path);

inline constexpr const char* kScreenshotFileRule = "must name a .png file";

}  // namespace app
