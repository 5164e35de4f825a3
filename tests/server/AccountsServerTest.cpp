/*
 * Drives the server's account endpoints over HTTP: anonymous sign-up, profile changes, token
 * refresh, lookup and linking of a social identity. Requests move between the two base URLs of the
 * fixture, so a token issued through one server has to be accepted by the other. Tokens flow from
 * reply to request, which makes the order of the calls inside a test matter. One test also opens
 * the database itself to see in what form secrets are kept.
 */
#include <gtest/gtest.h>

#include <pqxx/pqxx>

#include "server/TestServer.h"

namespace server::testing {
namespace {

using Json = nlohmann::json;

class AccountsServer : public ServerTest {
protected:
    // `verb` lands after the colon, so "signUp" gives `/accounts:signUp?key=any-key`. The key's
    // value is arbitrary, but leaving the parameter out is answered with 403, as the last check of
    // the first test shows.
    Reply Accounts(const std::string& base, const std::string& verb, const Json& body) {
        return Post(base, "/identitytoolkit.googleapis.com/v1/accounts:" + verb + "?key=any-key", body);
    }
    // Call this only on a reply that has an `error` object: operator[] on a const Json has no
    // fallback for a missing key. Only a missing `message` becomes an empty string.
    std::string ErrorOf(const Reply& reply) { return reply.body["error"].value("message", ""); }
};

TEST_F(AccountsServer, AnAnonymousAccountsTokensWorkOnEitherServerAndRefresh) {
    const Reply signUp = Accounts(servers.url, "signUp", {{"returnSecureToken", true}});
    ASSERT_EQ(signUp.status, 200) << signUp.raw;
    const std::string uid = signUp.body["localId"];
    EXPECT_EQ(signUp.body["expiresIn"], "3600");

    // `returnSecureToken` makes the reply carry a new ID token, and the next update signs in with
    // that one rather than the token from sign-up.
    const Reply updated = Accounts(servers.url2, "update",
                                   {{"idToken", signUp.body["idToken"]},
                                    {"displayName", "Guest1"},
                                    {"photoUrl", "https://example.com/a.png"},
                                    {"returnSecureToken", true}});
    ASSERT_EQ(updated.status, 200) << updated.raw;
    EXPECT_EQ(updated.body["displayName"], "Guest1");
    const Reply cleared = Accounts(
        servers.url, "update", {{"idToken", updated.body["idToken"]}, {"deleteAttribute", {"PHOTO_URL"}}});
    ASSERT_EQ(cleared.status, 200) << cleared.raw;
    EXPECT_FALSE(cleared.body.contains("photoUrl"));

    // The refresh endpoint takes a form-encoded body, hence Send with an explicit content type.
    // The refresh token is the one from sign-up, so it has to outlive both profile updates.
    const Reply refreshed =
        Send(servers.url2, "POST", "/securetoken.googleapis.com/v1/token?key=k",
             "grant_type=refresh_token&refresh_token=" + signUp.body["refreshToken"].get<std::string>(),
             "application/x-www-form-urlencoded", {});
    ASSERT_EQ(refreshed.status, 200) << refreshed.raw;
    EXPECT_EQ(refreshed.body["user_id"], uid);
    const Reply looked = Accounts(servers.url, "lookup", {{"idToken", refreshed.body["id_token"]}});
    ASSERT_EQ(looked.status, 200) << looked.raw;
    EXPECT_EQ(looked.body["users"][0]["localId"], uid);
    EXPECT_EQ(looked.body["users"][0]["displayName"], "Guest1");

    const Reply wrongRefresh =
        Send(servers.url, "POST", "/securetoken.googleapis.com/v1/token?key=k",
             "grant_type=refresh_token&refresh_token=made-up", "application/x-www-form-urlencoded", {});
    EXPECT_EQ(wrongRefresh.status, 400);
    // rfind with position 0 can match only at the start, so a result of 0 means the message begins
    // with this code; whatever follows it is free to vary.
    EXPECT_EQ(ErrorOf(wrongRefresh).rfind("INVALID_REFRESH_TOKEN", 0), 0u) << wrongRefresh.raw;
    EXPECT_EQ(ErrorOf(Accounts(servers.url, "lookup", {{"idToken", "x.y.z"}})).rfind("INVALID_ID_TOKEN", 0),
              0u);
    EXPECT_EQ(Post(servers.url, "/v1/accounts:signUp", Json::object()).status, 403) << "no API key";
}

// What the database keeps lets nobody sign in: tickets and refresh tokens only as their digests.
TEST_F(AccountsServer, TicketsAndRefreshTokensAreStoredOnlyAsDigests) {
    const Player player = NewPlayerWithAccount(servers.url);
    pqxx::connection connection(servers.database);
    pqxx::work tx(connection);
    // Table and column names cannot be bound as SQL parameters, so they are concatenated from
    // these literals, while the secret itself is bound as $1.
    for (const auto& [table, column, secret] :
         {std::tuple{"sessions", "ticket_hash", player.ticket},
          std::tuple{"refresh_tokens", "token_hash", player.refreshToken}}) {
        // An empty secret would let the next check pass without proving anything.
        ASSERT_FALSE(secret.empty());
        EXPECT_TRUE(
            tx.exec_params(std::string("SELECT 1 FROM ") + table + " WHERE " + column + " = $1", secret)
                .empty())
            << table;
        // Exactly one row must hold the lowercase hex SHA-256 of the secret's UTF-8 bytes. This
        // pins the stored format: another hash or encoding fails here.
        EXPECT_EQ(tx.exec_params(std::string("SELECT 1 FROM ") + table + " WHERE " + column +
                                     " = encode(sha256(convert_to($1, 'UTF8')), 'hex')",
                                 secret)
                      .size(),
                  1u)
            << table;
    }
}

TEST_F(AccountsServer, AnIdentityBelongsToOneAccountAndAnAccountHoldsOneOfAProvider) {
    const Reply token = Post(servers.url, "/Admin/SocialToken", {{"Name", Unique("ann-")}},
                             {{"X-SecretKey", servers.secretKey}});
    const Reply other = Post(servers.url, "/Admin/SocialToken", {{"Name", Unique("bob-")}},
                             {{"X-SecretKey", servers.secretKey}});
    ASSERT_EQ(token.status, 200) << token.raw;
    const std::string social = token.body["data"]["access_token"];
    // With an ID token the call attaches the identity to that account; with an empty one the field
    // is left out and the identity alone decides who signs in.
    const auto link = [&](const std::string& base, const std::string& accessToken,
                          const std::string& idToken) {
        Json body = {{"postBody", "access_token=" + accessToken + "&providerId=facebook.com"},
                     {"requestUri", "http://localhost"},
                     {"returnSecureToken", true}};
        if (!idToken.empty()) body["idToken"] = idToken;
        return Accounts(base, "signInWithIdp", body);
    };
    const Reply first = Accounts(servers.url, "signUp", {{"returnSecureToken", true}});
    const Reply linked = link(servers.url, social, first.body["idToken"]);
    ASSERT_EQ(linked.status, 200) << linked.raw;
    EXPECT_EQ(linked.body["localId"], first.body["localId"]);
    EXPECT_EQ(linked.body["providerUserInfo"][0]["rawId"], token.body["data"]["user_id"]);
    // The first account already holds a facebook.com identity, so a different one of the same
    // provider is refused.
    EXPECT_EQ(ErrorOf(link(servers.url2, other.body["data"]["access_token"], linked.body["idToken"]))
                  .rfind("PROVIDER_ALREADY_LINKED", 0),
              0u);
    const Reply second = Accounts(servers.url2, "signUp", {{"returnSecureToken", true}});
    // The reverse case: this account is new and holds nothing, but the identity is already taken
    // by the first.
    EXPECT_EQ(ErrorOf(link(servers.url2, social, second.body["idToken"]))
                  .rfind("FEDERATED_USER_ID_ALREADY_LINKED", 0),
              0u);
    EXPECT_EQ(
        ErrorOf(link(servers.url2, "not-a-token", second.body["idToken"])).rfind("INVALID_IDP_RESPONSE", 0),
        0u);
    // Without an ID token the identity signs in to the account that holds it.
    const Reply signIn = link(servers.url2, social, "");
    ASSERT_EQ(signIn.status, 200) << signIn.raw;
    EXPECT_EQ(signIn.body["localId"], first.body["localId"]);
    EXPECT_FALSE(signIn.body.contains("isNewUser"));
}

}  // namespace
}  // namespace server::testing
