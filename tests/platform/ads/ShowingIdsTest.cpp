#include "platform/ads/ShowingIds.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace platform::ads {
namespace {

// A reward is paid once per showing name, and the paid names outlive a run: a name that came up again
// in a later run (a namer started the same way each time) would pay that run's advert nothing.
TEST(ShowingIdsTest, NoTwoRunsNameAShowingAlike) {
    std::set<std::string> names;
    for (int run = 0; run < 3; ++run) {
        ShowingIds ids;
        for (int showing = 0; showing < 50; ++showing) EXPECT_TRUE(names.insert(ids.Next()).second);
    }
}

}  // namespace
}  // namespace platform::ads
