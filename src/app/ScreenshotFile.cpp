/*
 * Matches the extension exactly: "shot.PNG" and a bare ".png" fail.
 */
#include "app/ScreenshotFile.h"

#include <filesystem>

namespace app {

bool IsScreenshotFile(const std::string& path) { return std::filesystem::path(path).extension() == ".png"; }

}  // namespace app
