#pragma once

#include "app/CommandLine.h"

namespace app {

// How a run ends once the game is built. Return tears everything down and answers the status, for a run
// inside another program (tests); Exit closes the stores and ends the process at once with the status.
enum class Ending { Return, Exit };

// Runs the game for a parsed command line: headless or in a window, scripted input, the autoplay bot,
// the frame limit and the closing screenshot. The exit status: 0, 2 for a config, script or data folder
// that cannot be used (before the first frame), 1 for a screenshot that cannot be written or a headless
// start-up that gave up.
int RunGame(const CommandLine& options, Ending ending = Ending::Return);

}  // namespace app
