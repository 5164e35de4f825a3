#include "economy/PlayerSession.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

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

struct NamedId {
    std::string name;
    std::string id;
};

// Printed as the expected id, which holds no control characters, to name each case.
void PrintTo(const NamedId& named, std::ostream* out) { *out << named.id; }

class DocumentIdForTest : public testing::TestWithParam<NamedId> {};

TEST_P(DocumentIdForTest, ANameBecomesAnIdTheDatabaseCanHold) {
    const std::string id = PlayerSession::DocumentIdFor(GetParam().name, "A1B2");
    EXPECT_EQ(id, GetParam().id);
    EXPECT_EQ(id.find('/'), std::string::npos);
    for (const char c : id) EXPECT_GE(static_cast<unsigned char>(c), 0x20) << "a control character in " << id;
}

INSTANTIATE_TEST_SUITE_P(
    Names, DocumentIdForTest,
    testing::Values(
        // Plain names keep the ids stored documents are filed under.
        NamedId{"Guest12345", "Guest12345_A1B2"}, NamedId{"Robin Hood", "Robin Hood_A1B2"},
        NamedId{"Ana_Maria", "Ana_Maria_A1B2"},
        NamedId{"J\xc3\xbcrgen M\xc3\xbcller", "J\xc3\xbcrgen M\xc3\xbcller_A1B2"},
        NamedId{"\xe6\x9d\x8e\xe5\xb0\x8f\xe9\xbe\x99 \xf0\x9f\x90\x89",
                "\xe6\x9d\x8e\xe5\xb0\x8f\xe9\xbe\x99 \xf0\x9f\x90\x89_A1B2"},
        NamedId{"50% off", "50% off_A1B2"}, NamedId{"100%", "100%_A1B2"}, NamedId{"a.b", "a.b_A1B2"},
        NamedId{"..", ".._A1B2"},
        // What an id cannot hold is escaped.
        NamedId{"AC/DC", "AC%2FDC_A1B2"}, NamedId{"/", "%2F_A1B2"}, NamedId{"a\nb\tc", "a%0Ab%09c_A1B2"},
        NamedId{std::string("nul\0in", 6), "nul%00in_A1B2"}, NamedId{"del\x7f", "del%7F_A1B2"},
        // Bytes that are not UTF-8: a stray continuation, a cut-off sequence, an overlong slash, a surrogate.
        NamedId{"a\x80"
                "b",
                "a%80b_A1B2"},
        NamedId{"cut\xc3", "cut%C3_A1B2"}, NamedId{"\xc0\xaf", "%C0%AF_A1B2"},
        NamedId{"\xed\xa0\x80", "%ED%A0%80_A1B2"},
        // A "%" that would read as an escape is escaped, so "AC%2FDC" and "AC/DC" stay two ids.
        NamedId{"AC%2FDC", "AC%252FDC_A1B2"}, NamedId{"%41", "%2541_A1B2"}));

TEST(DocumentIdForTest, NamesThatDifferKeepDifferentIds) {
    const std::vector<std::string> names = {"AC/DC", "AC%2FDC", "AC%252FDC", "AC_DC",
                                            "a\x80", "a%80",    "a%",        "a%8"};
    std::set<std::string> ids;
    for (const auto& name : names) ids.insert(PlayerSession::DocumentIdFor(name, "A1B2"));
    EXPECT_EQ(ids.size(), names.size());
}

}  // namespace
}  // namespace economy
