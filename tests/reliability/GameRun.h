#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/TempDir.h"

namespace reliability {

// One run of the built game as a player's device runs it, headless, on a data folder: its exit status,
// what it printed and how long it took. A run that does not end within kTimeoutSeconds is killed and
// counts as hung.
struct GameRun {
    static constexpr int kTimeoutSeconds = 30;
    // What `timeout` answers for a run it had to stop.
    static constexpr int kHung = 124;
    // What a sanitizer's report ends the run with, so it is not mistaken for the game's own status 1.
    static constexpr int kSanitizerReport = 86;

    int status = -1;
    std::string out;
    std::string err;

    // `arguments` are added after the data folder, already quoted for the shell.
    static GameRun Start(const std::filesystem::path& dataDir, const std::string& arguments = "") {
        const platform::testing::TempDir logs;
        const auto out = logs.Path() / "out";
        const auto err = logs.Path() / "err";
        const std::string command =
            "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}exitcode=86\" "
            "UBSAN_OPTIONS=\"${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}exitcode=86\" timeout -k 5 " +
            std::to_string(kTimeoutSeconds) + " '" + PILLARHOP_BINARY_DIR +
            "/pillarhop' --headless --data-dir '" + dataDir.string() + "' " + arguments + " >'" +
            out.string() + "' 2>'" + err.string() + "'";
        GameRun run;
        const int wait = std::system(command.c_str());
        run.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
        run.out = Read(out);
        run.err = Read(err);
        return run;
    }

    // One game of the autoplay bot with a seed whose first game is short.
    static GameRun OneGame(const std::filesystem::path& dataDir, const std::string& arguments = "") {
        return Start(dataDir, "--autoplay 1 --seed 5 " + arguments);
    }

    // Lines of standard error holding `text`.
    int ErrorLinesWith(const std::string& text) const {
        int count = 0;
        std::istringstream lines(err);
        for (std::string line; std::getline(lines, line);)
            if (line.find(text) != std::string::npos) ++count;
        return count;
    }
    // Standard error without the informational lines.
    std::vector<std::string> Problems() const {
        std::vector<std::string> problems;
        std::istringstream lines(err);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("INFO:", 0) != 0) problems.push_back(line);
        return problems;
    }
    // Ended by itself: no hang, no crash, no sanitizer report.
    bool EndedCleanly() const {
        return status != kHung && status >= 0 && status < 128 && status != kSanitizerReport &&
               err.find("Sanitizer") == std::string::npos && err.find("runtime error:") == std::string::npos;
    }

private:
    static std::string Read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

inline std::ostream& operator<<(std::ostream& out, const GameRun& run) {
    return out << "status " << run.status << "\n--- stdout\n" << run.out << "--- stderr\n" << run.err;
}

}  // namespace reliability
