/*
 * Checks the session tickets a BackendServer hands out: their form, their refusal when missing or
 * altered, and their end when the server object goes. The fixture builds the server on first use
 * over a temporary folder, so a test can drop it and carry on with a second one over the same
 * data. Tests sign in first, then pass the ticket from the result to the later calls.
 */
#include <gtest/gtest.h>

#include <functional>
#include <regex>

#include "platform/TempDir.h"
#include "platform/backend/BackendServer.h"

namespace platform::backend {
namespace {

constexpr const char* kTitle = "PILLAR";

class BackendServerTest : public ::testing::Test {
protected:
    // Tests go through this rather than the pointer, because `server` is null at the start and
    // again after a reset.
    BackendServer& Server() {
        if (!server)
            server = std::make_unique<BackendServer>(BackendServer::Options{dir.Path(), kTitle, facebook});
        return *server;
    }
    // A failed sign-in is recorded but does not stop the test; the caller then gets an empty
    // result. With `create` false, the sign-in is expected to find an account made earlier.
    LoginResult SignIn(const std::string& device, bool create = true) {
        auto outcome = Server().LoginWithAndroidDeviceID({kTitle, device, create, {}});
        EXPECT_TRUE(outcome.Ok()) << (outcome.Ok() ? "" : outcome.Error().ErrorMessage);
        return outcome.Ok() ? outcome.Value() : LoginResult{};
    }

    // Declared before `server`, so it is destroyed after it and the folder object outlives the
    // server using its path.
    testing::TempDir dir;
    FacebookDirectory facebook = FacebookDirectory::TokenIsUser();
    std::unique_ptr<BackendServer> server;
};

TEST_F(BackendServerTest, SessionTicketsAreLongRandomTexts) {
    const LoginResult first = SignIn("device-1");
    const LoginResult again = SignIn("device-1", false);
    for (const auto& ticket : {first.SessionTicket, again.SessionTicket})
        EXPECT_TRUE(std::regex_match(ticket, std::regex("[0-9a-f]{64}"))) << ticket;
    // Signing in twice on one device gives two different tickets, so a ticket belongs to a sign-in
    // and not to the device.
    EXPECT_NE(again.SessionTicket, first.SessionTicket);
}

TEST_F(BackendServerTest, EveryCallAfterSignInNeedsAValidTicket) {
    const LoginResult login = SignIn("device-1");
    // Each entry reduces one call to its error, so calls with different result types can share the
    // loop below. A call added to the server's interface is covered only once it is listed here.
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
    // Changes one character and keeps the length and the hex alphabet, so only the value is wrong:
    // a ticket starting with "a" now starts with "b", and one starting with "7" starts with "a".
    wrong[0] = wrong[0] == 'a' ? 'b' : 'a';
    for (const auto& [name, call] : calls) {
        EXPECT_EQ(call("").code, ErrorCode::NotAuthenticated) << name << " without a ticket";
        EXPECT_EQ(call(wrong).code, ErrorCode::NotAuthenticated) << name << " with a wrong ticket";
    }
    // The real ticket must still work after all the refusals, and the name "Valid" sent with the
    // bad tickets must not have been stored.
    EXPECT_TRUE(Server().GetPlayerProfile(login.SessionTicket, {}).Ok());
    EXPECT_EQ(Server().GetPlayerProfile(login.SessionTicket, {}).Value().PlayerProfile.DisplayName, "")
        << "the refused calls changed nothing";
}

TEST_F(BackendServerTest, TicketsDieWithTheServerThatIssuedThem) {
    const LoginResult login = SignIn("device-1");
    // The next Server() call opens a new server on the same folder: the old ticket is refused
    // there, while the account is still found without being created.
    server.reset();
    EXPECT_EQ(Server().GetPlayerProfile(login.SessionTicket, {}).Error().code, ErrorCode::NotAuthenticated);
    EXPECT_EQ(SignIn("device-1", false).PlayFabId, login.PlayFabId);
}

}  // namespace
}  // namespace platform::backend
