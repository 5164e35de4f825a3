#include "app/CommandLine.h"

#include <CLI/CLI.hpp>

#include <iostream>

namespace app {

std::optional<int> CommandLine::Parse(int argc, char** argv) {
    CLI::App cli{"Pillar Hop: tap to hop from pillar to pillar."};
    cli.add_flag("--headless", headless, "no window and no audio device; a virtual clock of 1/60 s a frame");
    cli.add_option("--autoplay", autoplay, "a bot plays N games, printing one JSON line each, then exits")
        ->check(CLI::Range(1, 1000000));
    cli.add_option("--seed", seed, "seed of all randomness (pillar heights, colours, the bot's aim)");
    cli.add_option("--frames", frames, "stop after N frames")->check(CLI::Range(1LL, 1LL << 40));
    cli.add_option("--input", inputFile,
                   "scripted input: lines 'FRAME tap X Y' (0..1, top-left origin), 'FRAME press NAME', "
                   "'FRAME key NAME', 'FRAME screenshot FILE.png'")
        ->check(CLI::ExistingFile);
    cli.add_option("--screenshot", screenshotFile, "write the last frame as PNG before exiting")
        ->check([](const std::string& path) {
            return path.size() > 4 && path.substr(path.size() - 4) == ".png" ? std::string{}
                                                                             : "must name a .png file";
        });
    cli.add_option("--data-dir", dataDir, "settings and service files (default: the per-user data folder)");
    cli.add_option("--config", configFile, "JSON settings: addresses, ids, service faults")
        ->check(CLI::ExistingFile);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        std::cout << cli.help();
        return 0;
    } catch (const CLI::ParseError& e) {
        std::cerr << "pillarhop: " << e.what() << "\n"
                  << "Run with --help for the options.\n";
        return kUsageError;
    }
    return std::nullopt;
}

}  // namespace app
