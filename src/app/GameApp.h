#pragma once

#include "app/CommandLine.h"

namespace app {

// Runs the game for a parsed command line: headless or in a window, scripted input, the autoplay bot,
// the frame limit and the closing screenshot. Returns the process exit status.
int RunGame(const CommandLine& options);

}  // namespace app
