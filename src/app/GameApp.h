#pragma once

#include "app/CommandLine.h"

namespace app {

// Runs the game for a parsed command line: headless or in a window, scripted input, the autoplay bot,
// the frame limit and the closing screenshot. Returns the process exit status: 0, 2 for a config, script
// or data folder that cannot be used (before the first frame), 1 for a screenshot that cannot be written
// or a headless start-up that gave up.
int RunGame(const CommandLine& options);

}  // namespace app
