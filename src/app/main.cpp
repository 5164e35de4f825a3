/*
 * Runs the game unless parsing the command line already yields an exit code.
 */
#include "app/CommandLine.h"
#include "app/GameApp.h"

int main(int argc, char** argv) {
    app::CommandLine options;
    if (const auto exit = options.Parse(argc, argv)) return *exit;
    return app::RunGame(options, app::Ending::Exit);
}
