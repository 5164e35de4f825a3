#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/TempDir.h"
#include "reliability/GameRun.h"

// The game's exit closes its stores and skips the rest of the teardown; the status it ends with is still
// the one each way of ending calls for, and a store left open would leave its write-ahead log behind.
namespace reliability {
namespace {

struct Ending {
    const char* name;
    const char* arguments;  // after the data folder; "@" stands for the test's own folder
    int status;
    const char* printed;  // what standard output holds, or empty
};

std::ostream& operator<<(std::ostream& out, const Ending& ending) { return out << ending.name; }

const Ending kEndings[] = {
    {"AutoplayDone", "--autoplay 1 --seed 5", 0, "\"games\":1"},
    {"FramesReached", "--frames 30", 0, ""},
    {"ClosingScreenshotUnwritable", "--frames 5 --screenshot @/no-such-folder/last.png", 1, ""},
    {"ScriptedScreenshotUnwritable", "--frames 20 --input @/input.txt", 1, ""},
};

class ExitStatusTest : public ::testing::TestWithParam<Ending> {
protected:
    platform::testing::TempDir dir;
};

std::string WithFolder(std::string text, const std::string& folder) {
    for (auto at = text.find('@'); at != std::string::npos; at = text.find('@', at + folder.size()))
        text.replace(at, 1, folder);
    return text;
}

TEST_P(ExitStatusTest, EndsWithItsStatusAndLeavesEveryStoreClosed) {
    const Ending& ending = GetParam();
    const std::string folder = dir.Path().string();
    std::ofstream(dir.Path() / "input.txt") << "3 screenshot " << folder << "/no-such-folder/shot.png\n";
    const GameRun run = GameRun::Start(dir.Path() / "data", WithFolder(ending.arguments, folder));
    ASSERT_TRUE(run.EndedCleanly()) << run;
    EXPECT_EQ(run.status, ending.status) << run;
    if (*ending.printed) {
        EXPECT_NE(run.out.find(ending.printed), std::string::npos) << run;
    }
    int stores = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path() / "data")) {
        const std::string name = entry.path().filename().string();
        EXPECT_FALSE(name.ends_with("-wal")) << name << " was left open";
        if (name.ends_with(".db") || name.ends_with(".sqlite")) ++stores;
    }
    EXPECT_GT(stores, 0) << "the run made its stores";
}

INSTANTIATE_TEST_SUITE_P(Endings, ExitStatusTest, ::testing::ValuesIn(kEndings),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace reliability
