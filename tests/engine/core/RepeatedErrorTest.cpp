/*
 * Checks that a run of equal errors logs its text once, then the total when the run ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/LogCapture.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

TEST(RepeatedErrorTest, LogsALineOnceAndItsRepeatsAsOneCount) {
    testing::LogCapture log;
    {
        RepeatedError errors;
        for (int i = 0; i < 1000; ++i) errors.Log("backend.sqlite: disk I/O error");
        errors.Log("service unavailable");
        // Flush() ends the run: a lone line gets no count, and the same text afterwards begins a
        // new run, counted at destruction.
        errors.Flush();
        errors.Log("service unavailable");
        errors.Log("service unavailable");
    }
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{
                  "backend.sqlite: disk I/O error", "backend.sqlite: disk I/O error (1000 times in a row)",
                  "service unavailable", "service unavailable", "service unavailable (2 times in a row)"}));
}

}  // namespace
}  // namespace engine
