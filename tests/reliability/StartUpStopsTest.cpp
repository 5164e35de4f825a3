#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>

#include "platform/TempDir.h"
#include "reliability/GameRun.h"

// Starts that cannot go on end, and say why: a data folder that cannot be used stops the program before
// the first frame with status 2; a service that fails every call makes a headless run give up after its
// bounded retries with status 1, its failure logged once rather than at every retry.
namespace reliability {
namespace {

struct Stop {
    const char* name;
    // Prepares `dir` and answers the data folder to run on.
    std::function<std::filesystem::path(const std::filesystem::path& dir)> folder;
    const char* config;  // JSON, or empty
    int status;
    const char* message;
    bool needsNonRoot = false;
};

std::ostream& operator<<(std::ostream& out, const Stop& stop) { return out << stop.name; }

std::filesystem::path AFile(const std::filesystem::path& dir) {
    std::ofstream(dir / "data") << "not a folder";
    return dir / "data";
}

const Stop kStops[] = {
    {"DataFolderIsAFile", AFile, "", 2, "cannot be used"},
    {"DataFolderInsideAFile", [](const auto& dir) { return AFile(dir) / "inner"; }, "", 2, "cannot be used"},
    {"DataFolderNotWritable",
     [](const auto& dir) {
         std::filesystem::create_directories(dir / "data");
         std::filesystem::permissions(
             dir / "data", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
         return dir / "data";
     },
     "", 2, "cannot write in it", true},
    {"DocumentsAlwaysFail", [](const auto& dir) { return dir / "data"; },
     R"({"documentFaults": {"failureShare": 1.0}})", 1, "Giving up (8 failures in a row)"},
    {"BackendAlwaysFails", [](const auto& dir) { return dir / "data"; },
     R"({"backendFaults": {"failureShare": 1.0}})", 1, "Giving up (8 failures in a row)"},
};

class StartUpStopsTest : public ::testing::TestWithParam<Stop> {
protected:
    platform::testing::TempDir dir;
};

TEST_P(StartUpStopsTest, EndsWithItsStatusAndOneClearLine) {
    const Stop& stop = GetParam();
    if (stop.needsNonRoot && ::geteuid() == 0)
        GTEST_SKIP() << "running as root, which may write in any folder: an unwritable one cannot be made";
    std::string arguments;
    if (*stop.config) {
        std::ofstream(dir.Path() / "config.json") << stop.config;
        arguments = "--config '" + (dir.Path() / "config.json").string() + "'";
    }
    const GameRun run = GameRun::OneGame(stop.folder(dir.Path()), arguments);
    ASSERT_TRUE(run.EndedCleanly()) << run;
    EXPECT_EQ(run.status, stop.status) << run;
    EXPECT_EQ(run.ErrorLinesWith(stop.message), 1) << run;
    if (stop.status == 2) {
        EXPECT_EQ(run.out, "") << "stopped before the first frame";
    }
    // The failure itself, the giving up and the count of repeats: not a line per retry.
    EXPECT_LE(run.Problems().size(), 6u) << run;
}

INSTANTIATE_TEST_SUITE_P(Starts, StartUpStopsTest, ::testing::ValuesIn(kStops),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace reliability
