#include "economy/PlayerSession.h"

#include <gtest/gtest.h>

namespace economy {
namespace {

TEST(PlayerSessionTest, TheDocumentIdIsFixedAtTheSignInAndFollowsOnlyARename) {
    PlayerSession session;
    EXPECT_FALSE(session.Active());
    session.Begin("A1B2", "Guest12345");
    ASSERT_TRUE(session.Active());
    EXPECT_EQ(session.DocumentId(), "Guest12345_A1B2");

    session.Renamed("Robin");
    EXPECT_EQ(session.PlayerName(), "Robin");
    EXPECT_EQ(session.myPlayfabId(), "A1B2");
    EXPECT_EQ(session.DocumentId(), "Robin_A1B2");

    session.End();
    EXPECT_FALSE(session.Active());
    EXPECT_EQ(session.DocumentId(), "");
}

TEST(PlayerSessionTest, ASignInWithoutIdOrNameBeginsNoSession) {
    for (const auto& [id, name] : {std::pair{"", "Guest12345"}, std::pair{"A1B2", ""}}) {
        PlayerSession session;
        session.Begin(id, name);
        EXPECT_FALSE(session.Active()) << "id '" << id << "', name '" << name << "'";
        session.Renamed("Robin");
        EXPECT_EQ(session.DocumentId(), "") << "a rename cannot start a session";
    }
}

}  // namespace
}  // namespace economy
