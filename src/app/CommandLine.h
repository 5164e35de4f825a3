#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace app {

// What the command line asked for. Parse() prints the help or a clear message itself; it returns the
// exit status to end with when the program must not run.
struct CommandLine {
    bool headless = false;
    int autoplay = 0;
    std::uint64_t seed = 1;
    long long frames = 0;  // 0: no limit
    std::string inputFile;
    std::string screenshotFile;
    std::string dataDir;
    std::string configFile;
    // --size WxH; 0 x 0 when not given: 720 x 1280 headless, a portrait window that fits the screen.
    int width = 0;
    int height = 0;

    static constexpr int kUsageError = 2;
    static constexpr int kMaxSide = 8192;

    // Returns nullopt to run, or the status to exit with (0 after --help, 2 for a bad value).
    std::optional<int> Parse(int argc, char** argv);
};

}  // namespace app
