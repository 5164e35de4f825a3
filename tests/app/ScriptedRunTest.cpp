/*
 * Runs the program headless from command-line options to exit status and judges the run by what it
 * leaves: the status, the stderr text and the screenshot files. Run writes the script, plays it
 * and fills log_, so a test reads log_ and the folder only after it. Line numbers in the scripts
 * are frames, which decide what has happened by the time a run stops.
 */
#include "app/GameApp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/TempDir.h"

namespace app {
namespace {

// Whole headless runs of the program with a script, for what the script's lines make the run end with.
class ScriptedRun : public ::testing::Test {
protected:
    int Run(const std::string& script, long long frames, const std::string& lastShot = "") {
        const auto input = dir_.Path() / "input.txt";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the script before RunGame opens it.
        std::ofstream(input) << script;
        CommandLine options;
        options.screenshotFile = lastShot;
        options.headless = true;
        options.frames = frames;
        options.width = 90;
        options.height = 160;
        options.inputFile = input.string();
        options.dataDir = (dir_.Path() / "data").string();
        testing::internal::CaptureStderr();
        const int status = RunGame(options);
        log_ = testing::internal::GetCapturedStderr();
        return status;
    }
    std::string Shot(const std::string& name) const { return (dir_.Path() / name).string(); }

    platform::testing::TempDir dir_;
    std::string log_;
};

TEST_F(ScriptedRun, AScreenshotThatCannotBeWrittenEndsTheRunWithStatusOne) {
    const std::string unwritable = Shot("no-such-folder/shot.png");
    EXPECT_EQ(Run("2 screenshot " + unwritable + "\n4 screenshot " + Shot("later.png") + "\n", 6), 1);
    EXPECT_NE(log_.find("could not write screenshot " + unwritable), std::string::npos) << log_;
    // Frame 4 lies within the six asked for, so a missing file shows that the failure at frame 2
    // stopped the run.
    EXPECT_FALSE(std::filesystem::exists(Shot("later.png")));
}

TEST_F(ScriptedRun, AClosingScreenshotThatCannotBeWrittenEndsTheRunWithStatusOne) {
    const std::string unwritable = Shot("no-such-folder/last.png");
    EXPECT_EQ(Run("1 key escape\n", 3, unwritable), 1);
    EXPECT_NE(log_.find("could not write screenshot " + unwritable), std::string::npos) << log_;
}

TEST_F(ScriptedRun, APressOfAnUnknownNameIsRefusedBeforeTheFirstFrame) {
    // The bad name is due at frame 3 and the screenshot at frame 1, yet no first.png appears:
    // names are checked up front. The message counts script lines, hence 2.
    EXPECT_EQ(Run("1 screenshot " + Shot("first.png") + "\n3 press PlayButon\n", 4),
              CommandLine::kUsageError);
    EXPECT_NE(log_.find("input line 2: the game has no button named 'PlayButon'"), std::string::npos) << log_;
    EXPECT_FALSE(std::filesystem::exists(Shot("first.png")));
}

TEST_F(ScriptedRun, AScriptOfKnownNamesRunsToItsLastFrame) {
    EXPECT_EQ(Run("1 press PlayButton\n2 key escape\n3 screenshot " + Shot("third.png") + "\n", 4,
                  Shot("last.png")),
              0);
    EXPECT_TRUE(std::filesystem::exists(Shot("third.png")));
    EXPECT_TRUE(std::filesystem::exists(Shot("last.png")));
}

}  // namespace
}  // namespace app
