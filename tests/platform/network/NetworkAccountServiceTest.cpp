/*
 * Checks the account service against a scripted local server: signing up, renewing tokens,
 * updating the profile, linking a social identity and signing out. Requests reach FakeAccounts,
 * which numbers the tokens and users it hands out, so a test can tell from a name which request
 * produced it. Each service opened in a test shares one temporary directory, and opening another
 * one plays the part of an app restart. Time comes from a clock that moves only when a test sets
 * `seconds`, so token expiry is tested without waiting.
 */
#include "platform/network/NetworkAccountService.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "engine/LogCapture.h"
#include "engine/net/CurlHttpClient.h"
#include "platform/ServiceAwait.h"
#include "platform/TempDir.h"
#include "platform/network/ScriptedServer.h"

namespace platform::accounts {
namespace {

using nlohmann::json;
using platform::testing::Answer;
using platform::testing::Await;
using platform::testing::ScriptedServer;
using TimePoint = std::chrono::system_clock::time_point;

constexpr const char* kAccounts = "/identitytoolkit.googleapis.com/v1/accounts:";
constexpr const char* kTokens = "/securetoken.googleapis.com/v1/token";

ScriptedServer::Reply Reply(int status, const json& body) {
    ScriptedServer::Reply reply;
    reply.status = status;
    reply.body = body.dump();
    return reply;
}

// The refusal's reason is only in the message text, since the status is 400 whatever went wrong.
// The tests check which ErrorCode the service makes of it.
ScriptedServer::Reply Refusal(const std::string& message) {
    return Reply(400, {{"error", {{"code", 400}, {"message", message}}}});
}

// The account service as a test scripts it: one account, fresh tokens at each sign-up and refresh,
// and whatever a test sets for the other verbs.
class FakeAccounts {
public:
    // Picks the reply by path: the token path first, then the verb at the end of an accounts path.
    // Sign-ups and refreshes draw from the same `issued` counter, so after one sign-up the token
    // is idtok-1 and the first refresh gives idtok-2.
    ScriptedServer::Reply Answer(const ScriptedServer::Request& request) {
        std::lock_guard lock(mutex_);
        if (request.path == kTokens) {
            // Returns before the counters move, so `refreshes` counts only the refreshes that
            // succeeded.
            if (refuseRefresh) return Refusal("INVALID_REFRESH_TOKEN");
            ++refreshes;
            const std::string n = std::to_string(++issued);
            return Reply(200, {{"access_token", "idtok-" + n},
                               {"id_token", "idtok-" + n},
                               {"expires_in", "3600"},
                               {"token_type", "Bearer"},
                               {"refresh_token", "refresh-secret"},
                               {"user_id", "uid-1"}});
        }
        // Assumes that the path starts with kAccounts. A path shorter than that prefix would make
        // substr throw.
        const std::string verb = request.path.substr(std::string(kAccounts).size());
        if (verb == "signUp") {
            ++signUps;
            const std::string n = std::to_string(++issued);
            // The user id follows the number of sign-ups, so uid-2 means that a second account was
            // made.
            return Reply(200, {{"idToken", "idtok-" + n},
                               {"refreshToken", "refresh-secret"},
                               {"expiresIn", "3600"},
                               {"localId", "uid-" + std::to_string(signUps)}});
        }
        // A verb that the test has not scripted is refused, so an unexpected call shows up as an
        // error.
        if (const auto it = replies.find(verb); it != replies.end()) return it->second;
        return Refusal("UNKNOWN_VERB");
    }

    std::mutex mutex_;
    bool refuseRefresh = false;
    int issued = 0;
    int signUps = 0;
    int refreshes = 0;
    // Replies by verb, such as "update" or "lookup". An entry stays until a test replaces it.
    std::map<std::string, ScriptedServer::Reply> replies;
};

class NetworkAccountServiceTest : public ::testing::Test {
protected:
    NetworkAccountServiceTest() {
        server.Handle([this](const ScriptedServer::Request& request) { return fake.Answer(request); });
    }
    // Builds a new service over the same directory and server, so it starts from whatever account
    // an earlier one saved there.
    std::unique_ptr<NetworkAccountService> Open() {
        NetworkAccountService::Options options;
        options.accountsUrl = server.Url() + "/";
        options.apiKey = "web-key";
        options.dataDir = dir.Path();
        // Read anew at each call, so a change to `seconds` also reaches services that are already
        // open.
        options.clock = [this] { return start + std::chrono::seconds(seconds.load()); };
        options.retry.firstBackoff = std::chrono::milliseconds(10);
        return std::make_unique<NetworkAccountService>(queue, http, options);
    }
    Answer<SignInResult> SignIn(AccountService& service) {
        return Await<SignInResult>(
            queue, [&](auto onSuccess, auto onFailure) { service.SignInAnonymously(onSuccess, onFailure); });
    }
    // With `force` the test asks for a new token even though the held one is still good.
    Answer<IdToken> Token(AccountService& service, bool force = false) {
        return Await<IdToken>(
            queue, [&](auto onSuccess, auto onFailure) { service.GetIdToken(force, onSuccess, onFailure); });
    }
    // Keeps the order of arrival, so back() is the latest. It fits only JSON requests: the bodies
    // sent to kTokens are form-encoded and would make the parser throw.
    std::vector<json> Bodies(const std::string& path) const {
        std::vector<json> bodies;
        for (const auto& request : server.Requests())
            if (request.path == path) bodies.push_back(json::parse(request.body));
        return bodies;
    }
    // A missing file gives an empty string.
    std::string SavedFile() const {
        std::ifstream in(dir.Path() / DeviceAccountFile::kFileName);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    engine::MainThreadQueue queue;
    ScriptedServer server;
    FakeAccounts fake;
    std::shared_ptr<engine::CurlHttpClient> http = std::make_shared<engine::CurlHttpClient>(queue);
    platform::testing::TempDir dir;
    const TimePoint start = std::chrono::system_clock::now();
    std::atomic<long long> seconds{0};
};

TEST_F(NetworkAccountServiceTest, TheDeviceKeepsItsAccountInAFileOnlyItsOwnerReads) {
    engine::testing::LogCapture log;
    {
        auto service = Open();
        auto signUp = SignIn(*service);
        ASSERT_TRUE(signUp.value) << signUp.error->ErrorMessage;
        EXPECT_TRUE(signUp.value->isNewUser);
        EXPECT_EQ(signUp.value->user.uid, "uid-1");
        EXPECT_TRUE(signUp.value->user.isAnonymous);
    }
    const auto requests = server.Requests();
    // A first sign-in takes exactly one request, with no refresh or lookup after it.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, std::string(kAccounts) + "signUp");
    EXPECT_EQ(requests[0].params.find("key")->second, "web-key");
    EXPECT_EQ(json::parse(requests[0].body), json({{"returnSecureToken", true}}));
    EXPECT_FALSE(requests[0].HasHeader("Authorization"));

    struct stat info {};
    ASSERT_EQ(::stat((dir.Path() / DeviceAccountFile::kFileName).c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions, which must be reading and
    // writing for the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600) << "the refresh token is a secret";
    const std::string saved = SavedFile();
    EXPECT_NE(saved.find("refresh-secret"), std::string::npos);
    EXPECT_EQ(saved.find("idtok-1"), std::string::npos) << "the ID token stays in memory";

    auto restarted = Open();
    // The user is known from the saved file before any request is made.
    ASSERT_TRUE(restarted->CurrentUser());
    EXPECT_EQ(restarted->CurrentUser()->uid, "uid-1");
    // The saved refresh token is exchanged for a new ID token, so the same account returns and no
    // second sign-up happens.
    auto again = SignIn(*restarted);
    ASSERT_TRUE(again.value) << again.error->ErrorMessage;
    EXPECT_FALSE(again.value->isNewUser);
    EXPECT_EQ(fake.signUps, 1);
    const auto refresh = server.Requests().back();
    EXPECT_EQ(refresh.path, kTokens);
    EXPECT_EQ(refresh.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(refresh.body, "grant_type=refresh_token&refresh_token=refresh-secret");

    // The log was captured from the start of the test, so this covers the sign-up, the restart and
    // the refresh.
    for (const std::string& line : log.Lines()) {
        EXPECT_EQ(line.find("refresh-secret"), std::string::npos) << line;
        EXPECT_EQ(line.find("web-key"), std::string::npos) << line;
    }
}

TEST_F(NetworkAccountServiceTest, TheTokenIsRenewedBeforeItExpiresAndOnlyOnceAtATime) {
    auto service = Open();
    ASSERT_TRUE(SignIn(*service).value);
    auto held = Token(*service);
    ASSERT_TRUE(held.value);
    EXPECT_EQ(held.value->token, "idtok-1");
    EXPECT_EQ(fake.refreshes, 0) << "a fresh token is used as it is";

    // Sets the clock to 3360 s, which leaves 240 s of the token's 3600. It is still valid, yet the
    // service has to renew it.
    seconds = 3600 - 4 * 60;
    int answers = 0;
    std::vector<std::string> tokens;
    // All three calls are made before the queue is pumped, so they are waiting at the same time.
    // Failures are counted too, so the wait below also ends when a call is refused.
    for (int i = 0; i < 3; ++i)
        service->GetIdToken(
            false,
            [&](const IdToken& token) {
                ++answers;
                tokens.push_back(token.token);
            },
            [&](const ServiceError&) { ++answers; });
    platform::testing::PumpUntil(queue, [&] { return answers == 3; });
    EXPECT_EQ(tokens, (std::vector<std::string>{"idtok-2", "idtok-2", "idtok-2"}));
    EXPECT_EQ(fake.refreshes, 1) << "calls made during a refresh share it";
    auto renewed = Token(*service);
    ASSERT_TRUE(renewed.value);
    // The new lifetime counts from the moment of renewal: 3360 + 3600 = 6960 s after the start.
    EXPECT_EQ(renewed.value->expiresAt, start + std::chrono::seconds(3600 - 4 * 60 + 3600));

    fake.refuseRefresh = true;
    // Has to be forced, because the token renewed above still has its full hour and would be
    // handed out without a request.
    auto refused = Token(*service, true);
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->code, ErrorCode::NotAuthenticated);
}

TEST_F(NetworkAccountServiceTest, AnAccountTheServiceForgotGivesWayToANewOne) {
    // The temporary service lives until the sign-in is answered and is then gone, leaving its
    // account in the file.
    ASSERT_TRUE(SignIn(*Open()).value);
    fake.refuseRefresh = true;
    auto service = Open();
    // The saved account's refresh is refused, so the service signs up afresh instead of reporting
    // the refusal.
    auto signIn = SignIn(*service);
    ASSERT_TRUE(signIn.value) << signIn.error->ErrorMessage;
    EXPECT_TRUE(signIn.value->isNewUser);
    EXPECT_EQ(signIn.value->user.uid, "uid-2");
    EXPECT_EQ(fake.signUps, 2);
}

TEST_F(NetworkAccountServiceTest, TwoSignInsAtOnceMakeOneAccount) {
    auto service = Open();
    std::vector<SignInResult> results;
    // Neither call has been answered when the second one starts, so the second must join the first
    // instead of signing up again.
    for (int i = 0; i < 2; ++i)
        service->SignInAnonymously([&](const SignInResult& result) { results.push_back(result); }, nullptr);
    platform::testing::PumpUntil(queue, [&] { return results.size() == 2; });
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(fake.signUps, 1);
    // Only the first caller is told that the user is new, although both get the same account.
    EXPECT_TRUE(results[0].isNewUser);
    EXPECT_FALSE(results[1].isNewUser);
    EXPECT_EQ(results[1].user.uid, results[0].user.uid);
}

TEST_F(NetworkAccountServiceTest, AProfileUpdateSendsWhatChangesAndKeepsTheStoredProfile) {
    auto service = Open();
    ASSERT_TRUE(SignIn(*service).value);
    // The token in this reply does not follow the idtok- pattern, so it can be told apart from
    // those issued by a sign-up or a refresh.
    fake.replies["update"] = Reply(200, {{"localId", "uid-1"},
                                         {"displayName", "Ann"},
                                         {"idToken", "id-new"},
                                         {"refreshToken", "refresh-secret"},
                                         {"expiresIn", "3600"}});
    auto updated = Await<AccountUser>(queue, [&](auto onSuccess, auto onFailure) {
        service->UpdateUserProfile({"Ann", ""}, onSuccess, onFailure);
    });
    ASSERT_TRUE(updated.value) << updated.error->ErrorMessage;
    EXPECT_EQ(updated.value->displayName, "Ann");
    EXPECT_EQ(updated.value->photoUrl, "");
    const json body = Bodies(std::string(kAccounts) + "update").back();
    EXPECT_EQ(body["idToken"], "idtok-1");
    EXPECT_EQ(body["displayName"], "Ann");
    // An empty photo URL is sent as a request to delete the attribute, not as an empty value.
    EXPECT_EQ(body["deleteAttribute"], json({"PHOTO_URL"}));
    EXPECT_EQ(Token(*service).value->token, "id-new") << "tokens handed out by the update are used";
    EXPECT_EQ(Open()->CurrentUser()->displayName, "Ann") << "the profile is kept on the device";
}

// A link takes two requests: signInWithIdp with the current ID token, then lookup with the token
// that the first reply handed out. The identities come from the lookup.
TEST_F(NetworkAccountServiceTest, ALinkSendsTheSocialTokenAndReadsTheAccountsIdentities) {
    auto service = Open();
    ASSERT_TRUE(SignIn(*service).value);
    fake.replies["signInWithIdp"] = Reply(200, {{"localId", "uid-1"},
                                                {"idToken", "id-linked"},
                                                {"refreshToken", "refresh-secret"},
                                                {"expiresIn", "3600"},
                                                {"providerId", "facebook.com"}});
    fake.replies["lookup"] =
        Reply(200, {{"users",
                     {{{"localId", "uid-1"},
                       {"providerUserInfo", {{{"providerId", "facebook.com"}, {"rawId", "ann"}}}}}}}});
    auto linked = Await<AccountUser>(queue, [&](auto onSuccess, auto onFailure) {
        service->LinkWithCredential(FacebookCredential("fb token&x=1"), onSuccess, onFailure);
    });
    ASSERT_TRUE(linked.value) << linked.error->ErrorMessage;
    ASSERT_EQ(linked.value->providers.size(), 1u);
    EXPECT_EQ(linked.value->providers[0].rawId, "ann");
    EXPECT_FALSE(service->CurrentUser()->isAnonymous);
    const json body = Bodies(std::string(kAccounts) + "signInWithIdp").back();
    // The token is percent-encoded: space becomes %20, & becomes %26 and = becomes %3D. A bare &
    // would end the token and begin another parameter.
    EXPECT_EQ(body["postBody"], "access_token=fb%20token%26x%3D1&providerId=facebook.com");
    EXPECT_EQ(body["idToken"], "idtok-1");
    EXPECT_EQ(Bodies(std::string(kAccounts) + "lookup").back()["idToken"], "id-linked");

    // A link can fail with status 200 too: through an errorMessage in the body, through a localId
    // other than uid-1, which means that the identity belongs to another account, or through a
    // token that is not text. In the second refusal the code must be recognised despite the detail
    // after the colon.
    for (const auto& [reply, code] : std::vector<std::pair<ScriptedServer::Reply, ErrorCode>>{
             {Refusal("FEDERATED_USER_ID_ALREADY_LINKED"), ErrorCode::AlreadyExists},
             {Refusal("INVALID_IDP_RESPONSE : bad token"), ErrorCode::InvalidArgument},
             {Reply(200, {{"errorMessage", "FEDERATED_USER_ID_ALREADY_LINKED"}}), ErrorCode::AlreadyExists},
             {Reply(200,
                    {{"localId", "uid-9"}, {"idToken", "x"}, {"refreshToken", "y"}, {"expiresIn", "60"}}),
              ErrorCode::AlreadyExists},
             {Reply(200, {{"localId", "uid-1"}, {"idToken", 7}}), ErrorCode::Internal}}) {
        fake.replies["signInWithIdp"] = reply;
        auto refused = Await<AccountUser>(queue, [&](auto onSuccess, auto onFailure) {
            service->LinkWithCredential(FacebookCredential("other"), onSuccess, onFailure);
        });
        ASSERT_TRUE(refused.error) << reply.body;
        EXPECT_EQ(refused.error->code, code) << reply.body;
    }
    EXPECT_EQ(service->CurrentUser()->providers.size(), 1u) << "refused links change nothing";
}

TEST_F(NetworkAccountServiceTest, SigningOutForgetsTheDeviceAtOnce) {
    auto service = Open();
    ASSERT_TRUE(SignIn(*service).value);
    service->SignOut();
    // Nothing pumps the queue between the sign-out and these checks, so both the user in memory
    // and the saved file must be gone when SignOut returns.
    EXPECT_FALSE(service->CurrentUser());
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / DeviceAccountFile::kFileName));
    auto token = Token(*service);
    ASSERT_TRUE(token.error);
    EXPECT_EQ(token.error->code, ErrorCode::NotAuthenticated);
    // A service opened afterwards finds nothing to restore.
    EXPECT_FALSE(Open()->CurrentUser());
}

TEST_F(NetworkAccountServiceTest, AnUnreadableSavedAccountStartsSignedOut) {
    // The texts are, in order: broken JSON, a uid of the wrong type, a missing refresh token, and
    // an array where an object belongs.
    for (const char* text : {"{not json", R"({"uid": 5, "refreshToken": "r"})", R"({"uid": "u"})", "[]"}) {
        // The temporary stream closes at the end of this statement, so the whole text is in the
        // file before Open reads it.
        std::ofstream(dir.Path() / DeviceAccountFile::kFileName) << text;
        EXPECT_FALSE(Open()->CurrentUser()) << text;
    }
}

}  // namespace
}  // namespace platform::accounts
