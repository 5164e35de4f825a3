#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <regex>

#include "platform/TempDir.h"
#include "platform/backend/BackendServer.h"

namespace platform::backend {
namespace {

constexpr const char* kTitle = "PILLAR";

class BackendServerTest : public ::testing::Test {
protected:
    BackendServer& Server() {
        if (!server)
            server = std::make_unique<BackendServer>(BackendServer::Options{dir.Path(), kTitle, facebook});
        return *server;
    }
    LoginResult SignIn(const std::string& device, bool create = true,
                       GetPlayerCombinedInfoRequestParams info = {}) {
        auto outcome = Server().LoginWithAndroidDeviceID({kTitle, device, create, info});
        EXPECT_TRUE(outcome.Ok()) << (outcome.Ok() ? "" : outcome.Error().ErrorMessage);
        return outcome.Ok() ? outcome.Value() : LoginResult{};
    }
    // A player with a name and one value of `statistic`.
    LoginResult Ranked(const std::string& name, const std::string& statistic, std::int32_t value) {
        LoginResult login = SignIn("device-" + name);
        EXPECT_TRUE(Server().UpdateUserTitleDisplayName(login.SessionTicket, {name}).Ok());
        EXPECT_TRUE(Server().UpdatePlayerStatistics(login.SessionTicket, {{{statistic, value}}}).Ok());
        return login;
    }
    std::vector<std::string> Names(const Outcome<GetLeaderboardResult>& board) {
        EXPECT_TRUE(board.Ok()) << (board.Ok() ? "" : board.Error().ErrorMessage);
        std::vector<std::string> names;
        if (board.Ok()) {
            for (const auto& entry : board.Value().Leaderboard) names.push_back(entry.DisplayName);
        }
        return names;
    }

    testing::TempDir dir;
    FacebookDirectory facebook = FacebookDirectory::TokenIsUser();
    std::unique_ptr<BackendServer> server;
};

TEST_F(BackendServerTest, DeviceSignInCreatesOnlyWhenAskedAndThenFindsTheSameAccount) {
    auto refused = Server().LoginWithAndroidDeviceID({kTitle, "device-1", false, {}});
    ASSERT_FALSE(refused.Ok());
    EXPECT_EQ(refused.Error().code, ErrorCode::NotFound);

    const LoginResult first = SignIn("device-1");
    EXPECT_TRUE(first.NewlyCreated);
    EXPECT_TRUE(std::regex_match(first.PlayFabId, std::regex("[0-9A-F]{16}"))) << first.PlayFabId;
    EXPECT_TRUE(std::regex_match(first.SessionTicket, std::regex("[0-9a-f]{64}")));

    const LoginResult again = SignIn("device-1", false);
    EXPECT_FALSE(again.NewlyCreated);
    EXPECT_EQ(again.PlayFabId, first.PlayFabId);
    EXPECT_NE(again.SessionTicket, first.SessionTicket);
    EXPECT_NE(SignIn("device-2").PlayFabId, first.PlayFabId);
}

TEST_F(BackendServerTest, SignInChecksTheTitleAndTheDevice) {
    EXPECT_EQ(Server().LoginWithAndroidDeviceID({"", "d", true, {}}).Error().code,
              ErrorCode::InvalidArgument);
    EXPECT_EQ(Server().LoginWithAndroidDeviceID({"OTHER", "d", true, {}}).Error().code,
              ErrorCode::InvalidArgument);
    auto noDevice = Server().LoginWithAndroidDeviceID({kTitle, "", true, {}});
    ASSERT_FALSE(noDevice.Ok());
    EXPECT_EQ(noDevice.Error().ErrorDetails.at("AndroidDeviceId").size(), 1u);
}

TEST_F(BackendServerTest, SignInReturnsOnlyTheInformationAskedFor) {
    const LoginResult bare = SignIn("device-1");
    EXPECT_FALSE(bare.InfoResultPayload.PlayerProfile);
    EXPECT_FALSE(bare.InfoResultPayload.AccountInfo);
    ASSERT_TRUE(Server().UpdateUserTitleDisplayName(bare.SessionTicket, {"Guest12345"}).Ok());
    ASSERT_TRUE(Server().UpdateAvatarUrl(bare.SessionTicket, {"file:///avatar.png"}).Ok());

    const LoginResult full = SignIn("device-1", false, {true, true});
    ASSERT_TRUE(full.InfoResultPayload.PlayerProfile);
    EXPECT_EQ(full.InfoResultPayload.PlayerProfile->DisplayName, "Guest12345");
    EXPECT_EQ(full.InfoResultPayload.PlayerProfile->PlayerId, bare.PlayFabId);
    ASSERT_TRUE(full.InfoResultPayload.AccountInfo);
    EXPECT_EQ(full.InfoResultPayload.AccountInfo->TitleInfo.AvatarUrl, "file:///avatar.png");
    ASSERT_EQ(full.InfoResultPayload.AccountInfo->AndroidDeviceInfo.size(), 1u);
    EXPECT_EQ(full.InfoResultPayload.AccountInfo->AndroidDeviceInfo[0].AndroidDeviceId, "device-1");
}

TEST_F(BackendServerTest, EveryCallAfterSignInNeedsAValidTicket) {
    const LoginResult login = SignIn("device-1");
    const std::vector<std::pair<const char*, std::function<ServiceError(const std::string&)>>> calls = {
        {"GetPlayerProfile", [&](auto& t) { return Server().GetPlayerProfile(t, {}).Error(); }},
        {"GetAccountInfo", [&](auto& t) { return Server().GetAccountInfo(t, {}).Error(); }},
        {"UpdateUserTitleDisplayName",
         [&](auto& t) { return Server().UpdateUserTitleDisplayName(t, {"Valid"}).Error(); }},
        {"UpdateAvatarUrl", [&](auto& t) { return Server().UpdateAvatarUrl(t, {"file:///a.png"}).Error(); }},
        {"UpdatePlayerStatistics",
         [&](auto& t) {
             return Server().UpdatePlayerStatistics(t, {{{"Trophies", 5}}}).Error();
         }},
        {"GetLeaderboard",
         [&](auto& t) {
             return Server().GetLeaderboard(t, {"Trophies", 0, 10, {}}).Error();
         }},
        {"GetLeaderboardAroundPlayer",
         [&](auto& t) {
             return Server().GetLeaderboardAroundPlayer(t, {"", "Trophies", 10, {}}).Error();
         }},
        {"GetFriendLeaderboard",
         [&](auto& t) {
             return Server().GetFriendLeaderboard(t, {"Trophies", 0, 10, true, {}}).Error();
         }},
        {"GetFriendsList", [&](auto& t) { return Server().GetFriendsList(t, {true}).Error(); }},
        {"LinkFacebookAccount",
         [&](auto& t) {
             return Server().LinkFacebookAccount(t, {"token", false}).Error();
         }},
        {"LinkAndroidDeviceID",
         [&](auto& t) {
             return Server().LinkAndroidDeviceID(t, {"device-9", true}).Error();
         }},
        {"UnlinkAndroidDeviceID",
         [&](auto& t) { return Server().UnlinkAndroidDeviceID(t, {"device-1"}).Error(); }},
    };
    std::string wrong = login.SessionTicket;
    wrong[0] = wrong[0] == 'a' ? 'b' : 'a';
    for (const auto& [name, call] : calls) {
        EXPECT_EQ(call("").code, ErrorCode::NotAuthenticated) << name << " without a ticket";
        EXPECT_EQ(call(wrong).code, ErrorCode::NotAuthenticated) << name << " with a wrong ticket";
    }
    EXPECT_TRUE(Server().GetPlayerProfile(login.SessionTicket, {}).Ok());
    EXPECT_EQ(Server().GetPlayerProfile(login.SessionTicket, {}).Value().PlayerProfile.DisplayName, "")
        << "the refused calls changed nothing";
}

TEST_F(BackendServerTest, TicketsDieWithTheServerThatIssuedThemButAccountsStay) {
    const LoginResult login = SignIn("device-1");
    ASSERT_TRUE(Server().UpdateUserTitleDisplayName(login.SessionTicket, {"Keeper"}).Ok());
    server.reset();
    EXPECT_EQ(Server().GetPlayerProfile(login.SessionTicket, {}).Error().code, ErrorCode::NotAuthenticated);
    const LoginResult again = SignIn("device-1", false, {true, false});
    EXPECT_EQ(again.PlayFabId, login.PlayFabId);
    EXPECT_EQ(again.InfoResultPayload.PlayerProfile->DisplayName, "Keeper");
}

struct NameCase {
    std::string name;
    bool accepted;
};

class DisplayNameTest : public BackendServerTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(DisplayNameTest, NamesMustHaveThreeToTwentyFiveCharacters) {
    const LoginResult login = SignIn("device-1");
    ASSERT_TRUE(Server().UpdateUserTitleDisplayName(login.SessionTicket, {"Before"}).Ok());
    auto outcome = Server().UpdateUserTitleDisplayName(login.SessionTicket, {GetParam().name});
    const std::string stored =
        Server().GetPlayerProfile(login.SessionTicket, {}).Value().PlayerProfile.DisplayName;
    if (GetParam().accepted) {
        ASSERT_TRUE(outcome.Ok()) << outcome.Error().ErrorMessage;
        EXPECT_EQ(outcome.Value().DisplayName, GetParam().name);
        EXPECT_EQ(stored, GetParam().name);
    } else {
        ASSERT_FALSE(outcome.Ok());
        EXPECT_EQ(outcome.Error().code, ErrorCode::InvalidArgument);
        EXPECT_TRUE(outcome.Error().ErrorDetails.contains("DisplayName"));
        EXPECT_EQ(stored, "Before");
    }
}

std::string Repeat(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

INSTANTIATE_TEST_SUITE_P(Lengths, DisplayNameTest,
                         ::testing::Values(NameCase{"", false}, NameCase{"ab", false}, NameCase{"abc", true},
                                           NameCase{"Guest12345", true}, NameCase{Repeat("x", 25), true},
                                           NameCase{Repeat("x", 26), false},
                                           NameCase{Repeat("\xc3\xa9", 25), true},  // 25 characters, 50 bytes
                                           NameCase{Repeat("\xe4\xb8\x96", 2), false},
                                           NameCase{"ab\xff", false}));

TEST_F(BackendServerTest, StatisticsAreThirtyTwoBitValuesThatReplaceTheLastOne) {
    const LoginResult login = SignIn("device-1");
    const std::int32_t extremes[] = {std::numeric_limits<std::int32_t>::max(),
                                     std::numeric_limits<std::int32_t>::min(), 0, 37};
    for (std::int32_t value : extremes) {
        ASSERT_TRUE(Server().UpdatePlayerStatistics(login.SessionTicket, {{{"Trophies", value}}}).Ok());
        auto board = Server().GetLeaderboard(login.SessionTicket, {"Trophies", 0, 10, {}});
        ASSERT_EQ(board.Value().Leaderboard.size(), 1u);
        EXPECT_EQ(board.Value().Leaderboard[0].StatValue, value);
    }
    EXPECT_EQ(Server().UpdatePlayerStatistics(login.SessionTicket, {}).Error().code,
              ErrorCode::InvalidArgument);
    EXPECT_EQ(Server().UpdatePlayerStatistics(login.SessionTicket, {{{"", 1}}}).Error().code,
              ErrorCode::InvalidArgument);
}

TEST_F(BackendServerTest, LeaderboardIsHighestFirstWithPositionsFromZero) {
    const LoginResult me = Ranked("Carol", "Trophies", 30);
    Ranked("Alice", "Trophies", 50);
    Ranked("Bob", "Trophies", 30);
    Ranked("Dave", "Trophies", -4);
    Ranked("Erin", "FastShot", 99);
    ASSERT_TRUE(Server().UpdateAvatarUrl(me.SessionTicket, {"https://example.com/carol.png"}).Ok());

    auto board = Server().GetLeaderboard(me.SessionTicket, {"Trophies", 0, 10, {true, true}});
    EXPECT_EQ(Names(board), (std::vector<std::string>{"Alice", "Carol", "Bob", "Dave"}))
        << "equal values keep the order the players were made in; other statistics stay off the board";
    for (std::size_t i = 0; i < board.Value().Leaderboard.size(); ++i) {
        EXPECT_EQ(board.Value().Leaderboard[i].Position, static_cast<int>(i));
    }
    const PlayerLeaderboardEntry& carol = board.Value().Leaderboard[1];
    EXPECT_EQ(carol.PlayFabId, me.PlayFabId);
    EXPECT_EQ(carol.Profile.PlayerId, me.PlayFabId);
    EXPECT_EQ(carol.Profile.DisplayName, "Carol");
    EXPECT_EQ(carol.Profile.AvatarUrl, "https://example.com/carol.png");

    auto page = Server().GetLeaderboard(me.SessionTicket, {"Trophies", 2, 10, {}});
    EXPECT_EQ(Names(page), (std::vector<std::string>{"Bob", "Dave"}));
    EXPECT_EQ(page.Value().Leaderboard[0].Position, 2);
    EXPECT_TRUE(page.Value().Leaderboard[0].Profile.DisplayName.empty())
        << "the profile shows only what is asked";
    EXPECT_EQ(page.Value().Leaderboard[0].Profile.PlayerId, page.Value().Leaderboard[0].PlayFabId);
    EXPECT_TRUE(Names(Server().GetLeaderboard(me.SessionTicket, {"Trophies", 9, 10, {}})).empty());
    EXPECT_TRUE(Names(Server().GetLeaderboard(me.SessionTicket, {"Nothing", 0, 10, {}})).empty());
}

TEST_F(BackendServerTest, ARequestMayAskForAtMostOneHundredRows) {
    const LoginResult me = SignIn("device-0");
    for (int i = 0; i < 105; ++i) {
        const LoginResult player = SignIn("device-" + std::to_string(i + 1));
        ASSERT_TRUE(Server().UpdatePlayerStatistics(player.SessionTicket, {{{"Trophies", i}}}).Ok());
    }
    auto hundred = Server().GetLeaderboard(me.SessionTicket, {"Trophies", 0, 100, {}});
    ASSERT_TRUE(hundred.Ok());
    ASSERT_EQ(hundred.Value().Leaderboard.size(), 100u);
    EXPECT_EQ(hundred.Value().Leaderboard.front().StatValue, 104);
    EXPECT_EQ(hundred.Value().Leaderboard.back().StatValue, 5);
    auto tooMany = Server().GetLeaderboard(me.SessionTicket, {"Trophies", 0, 101, {}});
    ASSERT_FALSE(tooMany.Ok());
    EXPECT_TRUE(tooMany.Error().ErrorDetails.contains("MaxResultsCount"));
    EXPECT_EQ(Server().GetLeaderboard(me.SessionTicket, {"Trophies", -1, 10, {}}).Error().code,
              ErrorCode::InvalidArgument);
    EXPECT_EQ(Server().GetLeaderboard(me.SessionTicket, {"", 0, 10, {}}).Error().code,
              ErrorCode::InvalidArgument);
}

TEST_F(BackendServerTest, TheBoardAroundAPlayerCentresOnThePlayer) {
    std::vector<LoginResult> players;
    for (int i = 0; i < 9; ++i) players.push_back(Ranked("Player" + std::to_string(i), "Trophies", 100 - i));
    auto around = Server().GetLeaderboardAroundPlayer(players[0].SessionTicket,
                                                      {players[5].PlayFabId, "Trophies", 3, {}});
    EXPECT_EQ(Names(around), (std::vector<std::string>{"Player4", "Player5", "Player6"}));
    EXPECT_EQ(around.Value().Leaderboard[1].Position, 5);
    auto top = Server().GetLeaderboardAroundPlayer(players[0].SessionTicket, {"", "Trophies", 3, {}});
    EXPECT_EQ(Names(top), (std::vector<std::string>{"Player0", "Player1", "Player2"}));
    const LoginResult unranked = SignIn("device-unranked");
    EXPECT_TRUE(
        Names(Server().GetLeaderboardAroundPlayer(unranked.SessionTicket, {"", "Trophies", 3, {}})).empty());
}

TEST_F(BackendServerTest, DeviceLinksMoveOnlyWhenForced) {
    const LoginResult owner = SignIn("device-1");
    const LoginResult other = SignIn("device-2");
    auto refused = Server().LinkAndroidDeviceID(other.SessionTicket, {"device-1", false});
    ASSERT_FALSE(refused.Ok());
    EXPECT_EQ(refused.Error().code, ErrorCode::AlreadyExists);
    EXPECT_EQ(SignIn("device-1", false).PlayFabId, owner.PlayFabId);

    ASSERT_TRUE(Server().LinkAndroidDeviceID(other.SessionTicket, {"device-1", true}).Ok());
    EXPECT_EQ(SignIn("device-1", false).PlayFabId, other.PlayFabId);

    ASSERT_TRUE(Server().UnlinkAndroidDeviceID(other.SessionTicket, {"device-1"}).Ok());
    EXPECT_EQ(Server().UnlinkAndroidDeviceID(other.SessionTicket, {"device-1"}).Error().code,
              ErrorCode::NotFound);
    const LoginResult fresh = SignIn("device-1");
    EXPECT_TRUE(fresh.NewlyCreated) << "after the unlink the device belongs to no account";
}

TEST_F(BackendServerTest, FacebookSignInAndLinkingFollowTheLinkedAccount) {
    facebook.friendsOf = [](const std::string& user) {
        return user == "fb-ann" ? std::vector<std::string>{"fb-ben", "fb-nobody"}
                                : std::vector<std::string>{};
    };
    const LoginResult ann = Ranked("Ann", "Trophies", 10);
    const LoginResult ben = Ranked("Ben", "Trophies", 20);
    Ranked("Stranger", "Trophies", 99);
    ASSERT_TRUE(Server().LinkFacebookAccount(ann.SessionTicket, {"fb-ann", false}).Ok());
    ASSERT_TRUE(Server().LinkFacebookAccount(ben.SessionTicket, {"fb-ben", false}).Ok());

    auto claimed = Server().LinkFacebookAccount(ben.SessionTicket, {"fb-ann", false});
    ASSERT_FALSE(claimed.Ok());
    EXPECT_EQ(claimed.Error().code, ErrorCode::AlreadyExists);
    EXPECT_EQ(Server().LinkFacebookAccount(ann.SessionTicket, {"", false}).Error().code,
              ErrorCode::InvalidArgument);

    auto viaFacebook = Server().LoginWithFacebook({kTitle, "fb-ann", false, {true, false}});
    ASSERT_TRUE(viaFacebook.Ok());
    EXPECT_EQ(viaFacebook.Value().PlayFabId, ann.PlayFabId);
    EXPECT_EQ(viaFacebook.Value().InfoResultPayload.PlayerProfile->DisplayName, "Ann");
    EXPECT_EQ(Server().LoginWithFacebook({kTitle, "fb-new", false, {}}).Error().code, ErrorCode::NotFound);
    EXPECT_TRUE(Server().LoginWithFacebook({kTitle, "fb-new", true, {}}).Value().NewlyCreated);

    EXPECT_EQ(Names(Server().GetFriendLeaderboard(ann.SessionTicket, {"Trophies", 0, 10, true, {}})),
              (std::vector<std::string>{"Ben", "Ann"}));
    auto friends = Server().GetFriendsList(ann.SessionTicket, {true});
    ASSERT_EQ(friends.Value().Friends.size(), 1u);
    EXPECT_EQ(friends.Value().Friends[0].FriendPlayFabId, ben.PlayFabId);
    EXPECT_EQ(friends.Value().Friends[0].FacebookInfo->FacebookId, "fb-ben");
    EXPECT_EQ(Server().GetAccountInfo(ann.SessionTicket, {}).Value().AccountInfo.FacebookInfo->FacebookId,
              "fb-ann");
    // Another player's links would let the caller sign in as that player.
    const UserAccountInfo seen =
        Server().GetAccountInfo(ann.SessionTicket, {ben.PlayFabId}).Value().AccountInfo;
    EXPECT_EQ(seen.PlayFabId, ben.PlayFabId);
    EXPECT_FALSE(seen.FacebookInfo);
    EXPECT_TRUE(seen.AndroidDeviceInfo.empty());
}

}  // namespace
}  // namespace platform::backend
