#include "app/GameEndWitness.h"

#include <ostream>
#include <string>

#include "game/GameFixture.h"

namespace app {
namespace {

struct LeavingCase {
    const char* name;
    float height;  // where the piece is put, in world units above the view's centre
    const char* end;
};

void PrintTo(const LeavingCase& c, std::ostream* os) { *os << c.name; }

class GameEndWitnessTest : public game::testing::GameFixture,
                           public ::testing::WithParamInterface<LeavingCase> {};

// The end names the side of the view the piece left by.
TEST_P(GameEndWitnessTest, LeavingTheViewNamesTheSide) {
    auto& witness = Manager().player->AddComponent<GameEndWitness>();
    Press("PlayButton");
    RunFrames(30);
    ASSERT_EQ(Screens().gameState, game::GameState::PLAYING);
    witness.seenThisFrame.clear();
    Manager().player->transform.SetPosition({-1.5f, GetParam().height, 0.0f});
    RunFrames(1);
    EXPECT_NE(Screens().gameState, game::GameState::PLAYING) << "leaving the view ends the game";
    EXPECT_EQ(witness.seenThisFrame, GetParam().end);
}

INSTANTIATE_TEST_SUITE_P(Sides, GameEndWitnessTest,
                         ::testing::Values(LeavingCase{"Top", 12.0f, "out_of_view_top"},
                                           LeavingCase{"Bottom", -12.0f, "out_of_view_bottom"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace app
