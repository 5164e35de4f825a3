/*
 * Turns the game's command line into the fields of CommandLine. Parse declares the options, and
 * CLI11 writes most of them straight into the fields. Seed and size are taken as text, checked by
 * the Read helpers during the parse and converted by the same helpers after it, so the check and
 * the conversion can't disagree.
 */
#include "app/CommandLine.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <iostream>

#include "app/ScreenshotFile.h"

namespace app {

namespace {

// A side of "WxH": digits only, from 1 to kMaxSide.
bool ReadSide(std::string_view text, int& side) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, side);
    // A minus sign parses, as side is signed, and the lower bound then refuses it. An empty text
    // or "72a" fails the earlier tests. The number may already be in side when this returns false,
    // so callers must not use it then.
    return error == std::errc{} && stop == end && side >= 1 && side <= CommandLine::kMaxSide;
}

// A seed: decimal digits only, from 0 to 2^64 - 1. Anything else is refused rather than clamped or
// wrapped, since a seed read as another number repeats a different run than the one asked for.
bool ReadSeed(std::string_view text, std::uint64_t& seed) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, seed);
    return error == std::errc{} && stop == end;
}

bool ReadSize(const std::string& text, int& width, int& height) {
    // Splits at the first x: "648x1152" gives 648 and 1152. "1x2x3" leaves "2x3" as the height,
    // which ReadSide refuses, as it does the empty half of "x720".
    const std::size_t x = text.find_first_of("xX");
    return x != std::string::npos && ReadSide(std::string_view(text).substr(0, x), width) &&
           ReadSide(std::string_view(text).substr(x + 1), height);
}

}  // namespace

// Returns nothing when the program should go on, or the exit status when it should stop: 0 after
// help, kUsageError after a bad option. Fields whose option is absent keep the value they had.
std::optional<int> CommandLine::Parse(int argc, char** argv) {
    CLI::App cli{"Pillar Hop: tap to hop from pillar to pillar."};
    cli.add_flag("--headless", headless, "no window and no audio device; a virtual clock of 1/60 s a frame");
    cli.add_option("--autoplay", autoplay, "a bot plays N games, printing one JSON line each, then exits")
        ->check(CLI::Range(1, 1000000));
    std::string seedText;
    cli.add_option("--seed", seedText, "seed of all randomness (pillar heights, colours, the bot's aim)")
        ->type_name("S")
        ->check([](const std::string& text) {
            std::uint64_t value = 0;
            if (ReadSeed(text, value)) return std::string{};
            return "'" + text + "' is not a whole number from 0 to 18446744073709551615";
        });
    cli.add_option("--frames", frames, "stop after N frames")->check(CLI::Range(1LL, 1LL << 40));
    cli.add_option("--input", inputFile,
                   "scripted input: lines 'FRAME tap X Y' (0..1, top-left origin), 'FRAME press NAME', "
                   "'FRAME key NAME', 'FRAME scroll X Y DY', 'FRAME drag X0 Y0 X1 Y1 FRAMES', "
                   "'FRAME screenshot FILE.png'")
        ->check(CLI::ExistingFile);
    // The name is checked while parsing, so a refused one stops the program at once instead of
    // after the run.
    cli.add_option("--screenshot", screenshotFile, "write the last frame as PNG before exiting")
        ->check([](const std::string& path) { return IsScreenshotFile(path) ? "" : kScreenshotFileRule; });
    cli.add_option("--data-dir", dataDir, "settings and service files (default: the per-user data folder)");
    cli.add_option("--config", configFile, "JSON settings: addresses, ids, service faults")
        ->check(CLI::ExistingFile);
    std::string size;
    cli.add_option("--size", size,
                   "window or headless frame size in pixels, e.g. 648x1152 (default: 720x1280 "
                   "headless; a portrait window that fits the screen)")
        ->type_name("WxH")
        ->check([](const std::string& text) {
            // Scratch values: the check must not touch width and height, which are set only once
            // the whole line has been accepted.
            int w = 0;
            int h = 0;
            if (ReadSize(text, w, h)) return std::string{};
            return "'" + text + "' is not WIDTHxHEIGHT with each side from 1 to " + std::to_string(kMaxSide) +
                   " pixels, e.g. 720x1280";
        });
    try {
        // Help arrives as an exception derived from ParseError, so its handler has to come first.
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        std::cout << cli.help();
        return 0;
    } catch (const CLI::ParseError& e) {
        std::cerr << "pillarhop: " << e.what() << "\n"
                  << "Run with --help for the options.\n";
        return kUsageError;
    }
    // An empty text means the option was not given, since the check refuses an empty value, and
    // the field then keeps its default. The result can be ignored because the same helper has
    // already accepted this text; the size below follows the same rule.
    if (!seedText.empty()) ReadSeed(seedText, seed);
    if (!size.empty()) ReadSize(size, width, height);
    return std::nullopt;
}

}  // namespace app
