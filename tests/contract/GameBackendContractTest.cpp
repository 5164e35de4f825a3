/*
 * Holds the game backend implementations to one behaviour by running the same tests over an
 * embedded backend, that backend in a fault wrapper, and a network client talking to a local
 * server. The fixture opens clients over its temporary folder, and clients opened over one folder
 * share one service. Ask sends a request and waits for its answer on the fixture's queue, Must
 * also expects success, and SignIn and Ranked build players on top of Must. The session lives in
 * the client, so each sign-in changes the player for whom the following calls act.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "contract/LocalServer.h"
#include "contract/SocialAccounts.h"
#include "engine/net/CurlHttpClient.h"
#include "platform/ServiceAwait.h"
#include "platform/TempDir.h"
#include "platform/backend/EmbeddedGameBackend.h"
#include "platform/backend/GameBackend.h"
#include "platform/faults/FaultyGameBackend.h"
#include "platform/network/NetworkGameBackend.h"

namespace platform::backend {
namespace {

using platform::testing::Answer;
using platform::testing::Await;

// The title is used three times over: servers are started with it, embedded backends are made with
// it and sign-in requests carry it. They have to agree, or sign-ins are refused.
constexpr const char* kTitle = "PILLAR";
// How a server of a test's own is started: serving the contract's title.
const std::vector<std::string> kServerArguments = {"--title", kTitle};

// What an implementation is made over: a fresh folder (a second client made over the same folder talks
// to the same service), the title it serves, and who owns which social token and who is friends with
// whom.
struct BackendWorld {
    engine::MainThreadQueue& queue;
    std::filesystem::path folder;
    std::string titleId;
    // Used by the embedded backends. The network client does not receive it, since its server
    // checks tokens against accounts of its own.
    FacebookDirectory facebook;
};

struct BackendImplementation {
    std::string name;
    std::function<std::unique_ptr<GameBackend>(const BackendWorld&)> make;
    // Made over a pillarhop-server of the test's own, which needs the test cluster; its social network
    // is the server's own social accounts.
    bool needsServer = false;
};

// Lets GoogleTest print the parameter by name in its messages.
void PrintTo(const BackendImplementation& implementation, std::ostream* out) { *out << implementation.name; }

class GameBackendContract : public ::testing::TestWithParam<BackendImplementation> {
protected:
    GameBackendContract() {
        // Runs after the member initialisers, so it replaces only the friends lookup of the
        // TokenIsUser directory. The lookup is made at call time, so friendships a test adds later
        // are seen as well.
        facebook.friendsOf = [this](const std::string& user) { return localAccounts.FriendsOf(user); };
    }
    void SetUp() override {
        // Without a cluster the server tests are skipped, which still counts as a passing run.
        // Setting the environment variable turns that into a failure, so a run meant to cover the
        // server cannot quietly leave it out. FAIL returns from SetUp, so the skip below is not
        // reached then.
        if (GetParam().needsServer && !platform::testing::LocalServer::Available()) {
            if (std::getenv("PILLARHOP_REQUIRE_TEST_SERVER"))
                FAIL() << "no test cluster: run through with-test-server.sh";
            GTEST_SKIP() << "no test cluster: run through scripts/with-test-server.sh";
        }
    }
    // The social network the backend checks tokens with.
    platform::testing::SocialAccounts& Social() {
        // Tests must make friends and tokens through this and not through localAccounts, because a
        // server backend knows nothing of the local ones.
        if (!GetParam().needsServer) return localAccounts;
        // Made on first use. It names the same folder and arguments as OverTheWire, so the
        // accounts belong to the server the clients talk to.
        if (!serverAccounts)
            serverAccounts = std::make_unique<platform::testing::ServerSocialAccounts>(
                platform::testing::LocalServer::ForFolder(dir.Path(), kServerArguments));
        return *serverAccounts;
    }

    // A client of the backend; every client of one test shares the same service.
    std::unique_ptr<GameBackend> Open() { return GetParam().make({queue, dir.Path(), kTitle, facebook}); }
    GameBackend& Client() {
        // Opened on first use, and again after client.reset(). The new client has no session but
        // finds the accounts kept for the folder.
        if (!client) client = Open();
        return *client;
    }

    // One call of `operation` on `backend`, answered.
    template <class T, class Request>
    Answer<T> Ask(void (GameBackend::*operation)(const Request&, SuccessCallback<T>, FailureCallback),
                  GameBackend& backend, const Request& request) {
        // T and Request are deduced from the member pointer, so a test names only the operation.
        // Await supplies the two callbacks, and whichever runs fills the value or the error of the
        // answer.
        return Await<T>(queue, [&](auto onSuccess, auto onFailure) {
            (backend.*operation)(request, std::move(onSuccess), std::move(onFailure));
        });
    }
    template <class T, class Request>
    Answer<T> Ask(void (GameBackend::*operation)(const Request&, SuccessCallback<T>, FailureCallback),
                  const Request& request) {
        return Ask(operation, Client(), request);
    }
    template <class T, class Request>
    T Must(void (GameBackend::*operation)(const Request&, SuccessCallback<T>, FailureCallback),
           const Request& request) {
        Answer<T> answer = Ask(operation, Client(), request);
        // A plain EXPECT, since an ASSERT cannot return from a function with a result. After a
        // failure the test goes on with a default T, so later checks may fail as a consequence;
        // the first message is the one to read.
        EXPECT_TRUE(answer.value) << Why(answer.error);
        return answer.value.value_or(T{});
    }

    // Signs the client in with a device, as that device's player.
    LoginResult SignIn(const std::string& device, bool create = true,
                       GetPlayerCombinedInfoRequestParams info = {}) {
        // Goes through the shared client, so the previous player's session is replaced. With
        // create left true, an unknown device quietly gets a new account; pass false to insist on
        // an existing one.
        return Must(&GameBackend::LoginWithAndroidDeviceID,
                    LoginWithAndroidDeviceIDRequest{kTitle, device, create, info});
    }
    // A player with a name and one value of `statistic`; the client is left signed in as that player.
    LoginResult Ranked(const std::string& name, const std::string& statistic, std::int32_t value) {
        // The device is derived from the name, so a test can come back to the player later:
        // Ranked("Carol", ...) is reached again by SignIn("device-Carol", false).
        LoginResult login = SignIn("device-" + name);
        Must(&GameBackend::UpdateUserTitleDisplayName, UpdateUserTitleDisplayNameRequest{name});
        Must(&GameBackend::UpdatePlayerStatistics, UpdatePlayerStatisticsRequest{{{statistic, value}}});
        return login;
    }
    std::vector<std::string> Names(const Answer<GetLeaderboardResult>& board) {
        // A failed request gives an empty list but also fails the test here, so tests that expect
        // an empty board cannot pass on an error.
        EXPECT_TRUE(board.value) << Why(board.error);
        std::vector<std::string> names;
        if (board.value) {
            for (const auto& entry : board.value->Leaderboard) names.push_back(entry.DisplayName);
        }
        return names;
    }
    static std::string Why(const std::optional<ServiceError>& error) {
        return error ? error->ErrorMessage : "(no error)";
    }
    static ErrorCode Code(const std::optional<ServiceError>& error) {
        EXPECT_TRUE(error) << "the call succeeded";
        // A call that wrongly succeeded has failed the test above; Internal is a code none of
        // these tests expects, so the comparison fails too.
        return error ? error->code : ErrorCode::Internal;
    }
    static std::string Name(const std::optional<ServiceError>& error) { return error ? error->Error : ""; }

    platform::testing::TempDir dir;
    engine::MainThreadQueue queue;
    platform::testing::TokenIsUserAccounts localAccounts;
    std::unique_ptr<platform::testing::SocialAccounts> serverAccounts;
    FacebookDirectory facebook = FacebookDirectory::TokenIsUser();
    // Declared last and so destroyed first, while the queue, the folder and the accounts its
    // friends lookup reaches through the fixture still exist.
    std::unique_ptr<GameBackend> client;
};

TEST_P(GameBackendContract, AnswersComeOnTheMainThreadOnlyWhenTheQueueIsDrained) {
    int answers = 0;
    std::thread::id answeredOn;
    Client().LoginWithAndroidDeviceID(
        {kTitle, "device-1", true, {}},
        [&](const LoginResult&) {
            // Both callbacks count, so the later check for exactly 1 also catches a call that
            // answers twice or reports success and failure together.
            ++answers;
            answeredOn = std::this_thread::get_id();
        },
        [&](const ServiceError&) { ++answers; });
    EXPECT_EQ(answers, 0) << "never inside the call";
    // The wait shows that the answer has arrived, and the check after it that arriving is not
    // enough: callbacks run inside Drain, on the thread that calls it.
    ASSERT_TRUE(queue.WaitForExpected(std::chrono::seconds(10))) << "a call is expected work of the queue";
    EXPECT_EQ(answers, 0);
    queue.Drain();
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(answeredOn, std::this_thread::get_id());

    // Null callbacks are allowed. The call must still count as expected work and finish, or a
    // caller waiting on the queue would be stuck.
    Client().GetPlayerProfile({}, nullptr, nullptr);
    EXPECT_TRUE(queue.WaitForExpected(std::chrono::seconds(10))) << "a call without callbacks still ends";
    queue.Drain();
}

TEST_P(GameBackendContract, TheClientCarriesItsSessionFromTheSignInReplyOn) {
    EXPECT_EQ(Code(Ask(&GameBackend::GetPlayerProfile, GetPlayerProfileRequest{}).error),
              ErrorCode::NotAuthenticated);

    // No callbacks are passed, so the session can only come from the client itself taking it out
    // of the reply.
    Client().LoginWithAndroidDeviceID({kTitle, "device-1", true, {}}, nullptr, nullptr);
    // Read before the queue is pumped, since pumping lets the reply in and the value at the moment
    // of the call would be lost.
    const bool signedInWhenCalled = Client().IsClientLoggedIn();
    platform::testing::PumpUntil(queue, [&] { return Client().IsClientLoggedIn(); });
    EXPECT_FALSE(signedInWhenCalled) << "the session exists once the reply has arrived";
    ASSERT_TRUE(Client().IsClientLoggedIn());

    EXPECT_EQ(Must(&GameBackend::UpdateUserTitleDisplayName, UpdateUserTitleDisplayNameRequest{"Guest54321"})
                  .DisplayName,
              "Guest54321");
    const auto profile = Must(&GameBackend::GetPlayerProfile, GetPlayerProfileRequest{});
    EXPECT_EQ(profile.PlayerProfile.DisplayName, "Guest54321");
    EXPECT_EQ(profile.PlayerProfile.PlayerId, Client().LoggedInPlayFabId());

    // Takes effect at once, without a pump, and later calls are refused just as before the first
    // sign-in.
    Client().ForgetAllCredentials();
    EXPECT_FALSE(Client().IsClientLoggedIn());
    EXPECT_EQ(Code(Ask(&GameBackend::UpdatePlayerStatistics, UpdatePlayerStatisticsRequest{{{"Trophies", 3}}})
                       .error),
              ErrorCode::NotAuthenticated);
}

TEST_P(GameBackendContract, DeviceSignInCreatesOnlyWhenAskedAndThenFindsTheSameAccount) {
    // An unknown device with create set to false is an error, and must neither make an account nor
    // leave a session behind.
    auto refused = Ask(&GameBackend::LoginWithAndroidDeviceID,
                       LoginWithAndroidDeviceIDRequest{kTitle, "device-1", false, {}});
    EXPECT_EQ(Code(refused.error), ErrorCode::NotFound);
    EXPECT_FALSE(Client().IsClientLoggedIn());

    const LoginResult first = SignIn("device-1");
    EXPECT_TRUE(first.NewlyCreated);
    // Player ids are exactly 16 hexadecimal digits in upper case; regex_match tests the whole
    // string, so a longer id fails.
    EXPECT_TRUE(std::regex_match(first.PlayFabId, std::regex("[0-9A-F]{16}"))) << first.PlayFabId;
    EXPECT_FALSE(first.SessionTicket.empty());
    EXPECT_EQ(Client().LoggedInPlayFabId(), first.PlayFabId);

    // With create false this succeeds only if the first sign-in stored the account. The id stays
    // the same, while each sign-in gives a new session ticket.
    const LoginResult again = SignIn("device-1", false);
    EXPECT_FALSE(again.NewlyCreated);
    EXPECT_EQ(again.PlayFabId, first.PlayFabId);
    EXPECT_NE(again.SessionTicket, first.SessionTicket);
    EXPECT_NE(SignIn("device-2").PlayFabId, first.PlayFabId);
}

TEST_P(GameBackendContract, SignInChecksTheTitleAndTheDevice) {
    // A missing title and a title other than the one served are refused with the same code.
    for (const std::string title : {"", "OTHER"}) {
        EXPECT_EQ(Code(Ask(&GameBackend::LoginWithAndroidDeviceID,
                           LoginWithAndroidDeviceIDRequest{title, "d", true, {}})
                           .error),
                  ErrorCode::InvalidArgument)
            << title;
    }
    auto noDevice =
        Ask(&GameBackend::LoginWithAndroidDeviceID, LoginWithAndroidDeviceIDRequest{kTitle, "", true, {}});
    ASSERT_TRUE(noDevice.error);
    // The details are keyed by the request's field name and here hold exactly one message; at()
    // throws if the key is absent, which GoogleTest reports as a failure.
    EXPECT_EQ(noDevice.error->ErrorDetails.at("AndroidDeviceId").size(), 1u);
    EXPECT_FALSE(Client().IsClientLoggedIn());
}

TEST_P(GameBackendContract, SignInReturnsOnlyTheInformationAskedFor) {
    const LoginResult bare = SignIn("device-1");
    EXPECT_FALSE(bare.InfoResultPayload.PlayerProfile);
    EXPECT_FALSE(bare.InfoResultPayload.AccountInfo);
    Must(&GameBackend::UpdateUserTitleDisplayName, UpdateUserTitleDisplayNameRequest{"Guest12345"});
    Must(&GameBackend::UpdateAvatarUrl, UpdateAvatarUrlRequest{"file:///avatar.png"});

    // The two flags ask for the player profile and the account info, in that order. The first
    // sign-in left both false and got neither.
    const LoginResult full = SignIn("device-1", false, {true, true});
    ASSERT_TRUE(full.InfoResultPayload.PlayerProfile);
    EXPECT_EQ(full.InfoResultPayload.PlayerProfile->DisplayName, "Guest12345");
    EXPECT_EQ(full.InfoResultPayload.PlayerProfile->PlayerId, bare.PlayFabId);
    ASSERT_TRUE(full.InfoResultPayload.AccountInfo);
    EXPECT_EQ(full.InfoResultPayload.AccountInfo->TitleInfo.AvatarUrl, "file:///avatar.png");
    ASSERT_EQ(full.InfoResultPayload.AccountInfo->AndroidDeviceInfo.size(), 1u);
    EXPECT_EQ(full.InfoResultPayload.AccountInfo->AndroidDeviceInfo[0].AndroidDeviceId, "device-1");
}

TEST_P(GameBackendContract, EveryCallAfterSignInNeedsASession) {
    using Call = std::function<std::optional<ServiceError>(GameBackend&)>;
    // One entry for each call that needs a session, with the name used in the failure message. A
    // new operation of that kind has to be added here by hand. Each entry takes the backend as a
    // parameter, so the calls go to the stranger and not to the fixture's client.
    const std::vector<std::pair<const char*, Call>> calls = {
        {"GetPlayerProfile",
         [&](auto& b) { return Ask(&GameBackend::GetPlayerProfile, b, GetPlayerProfileRequest{}).error; }},
        {"GetAccountInfo",
         [&](auto& b) { return Ask(&GameBackend::GetAccountInfo, b, GetAccountInfoRequest{}).error; }},
        {"UpdateUserTitleDisplayName",
         [&](auto& b) {
             return Ask(&GameBackend::UpdateUserTitleDisplayName, b,
                        UpdateUserTitleDisplayNameRequest{"Valid"})
                 .error;
         }},
        {"UpdateAvatarUrl",
         [&](auto& b) {
             return Ask(&GameBackend::UpdateAvatarUrl, b, UpdateAvatarUrlRequest{"file:///a.png"}).error;
         }},
        {"UpdatePlayerStatistics",
         [&](auto& b) {
             return Ask(&GameBackend::UpdatePlayerStatistics, b,
                        UpdatePlayerStatisticsRequest{{{"Trophies", 5}}})
                 .error;
         }},
        {"GetLeaderboard",
         [&](auto& b) {
             return Ask(&GameBackend::GetLeaderboard, b, GetLeaderboardRequest{"Trophies", 0, 10, {}}).error;
         }},
        {"GetLeaderboardAroundPlayer",
         [&](auto& b) {
             return Ask(&GameBackend::GetLeaderboardAroundPlayer, b,
                        GetLeaderboardAroundPlayerRequest{"", "Trophies", 10, {}})
                 .error;
         }},
        {"GetFriendLeaderboard",
         [&](auto& b) {
             return Ask(&GameBackend::GetFriendLeaderboard, b,
                        GetFriendLeaderboardRequest{"Trophies", 0, 10, true, {}})
                 .error;
         }},
        {"GetFriendsList",
         [&](auto& b) { return Ask(&GameBackend::GetFriendsList, b, GetFriendsListRequest{true}).error; }},
        {"LinkFacebookAccount",
         [&](auto& b) {
             return Ask(&GameBackend::LinkFacebookAccount, b, LinkFacebookAccountRequest{"token", false})
                 .error;
         }},
        {"LinkAndroidDeviceID",
         [&](auto& b) {
             return Ask(&GameBackend::LinkAndroidDeviceID, b, LinkAndroidDeviceIDRequest{"device-9", true})
                 .error;
         }},
        {"UnlinkAndroidDeviceID",
         [&](auto& b) {
             return Ask(&GameBackend::UnlinkAndroidDeviceID, b, UnlinkAndroidDeviceIDRequest{"device-1"})
                 .error;
         }},
    };
    const LoginResult player = SignIn("device-1");
    // A second client over the same folder: the service knows a signed-in player, but this client
    // has no session. A session kept by the service instead of the client would let these calls
    // through.
    auto stranger = Open();
    for (const auto& [name, call] : calls)
        EXPECT_EQ(Code(call(*stranger)), ErrorCode::NotAuthenticated) << name;
    const auto profile = Must(&GameBackend::GetPlayerProfile, GetPlayerProfileRequest{});
    EXPECT_EQ(profile.PlayerProfile.DisplayName, "") << "the refused calls changed nothing";
    // The list ends by unlinking device-1. Had that gone through, a sign-in that may not create an
    // account would find none.
    EXPECT_EQ(SignIn("device-1", false).PlayFabId, player.PlayFabId) << "the refused unlink changed nothing";
}

TEST_P(GameBackendContract, AccountsOutliveTheClientThatMadeThem) {
    const LoginResult login = SignIn("device-1");
    Must(&GameBackend::UpdateUserTitleDisplayName, UpdateUserTitleDisplayNameRequest{"Keeper"});
    // Drops the client together with its session; the next SignIn opens a new one, so the name
    // below must have been stored by the service.
    client.reset();
    const LoginResult again = SignIn("device-1", false, {true, false});
    EXPECT_EQ(again.PlayFabId, login.PlayFabId);
    ASSERT_TRUE(again.InfoResultPayload.PlayerProfile);
    EXPECT_EQ(again.InfoResultPayload.PlayerProfile->DisplayName, "Keeper");
}

TEST_P(GameBackendContract, NamesMustHaveThreeToTwentyFiveCharacters) {
    struct NameCase {
        std::string name;
        bool accepted;
    };
    const auto repeat = [](const std::string& piece, int times) {
        std::string text;
        for (int i = 0; i < times; ++i) text += piece;
        return text;
    };
    // Length is counted in characters, not bytes: 25 two-byte characters pass with 50 bytes, while
    // 2 three-byte characters fail although they make 6 bytes. The last case has three bytes but
    // is not valid UTF-8.
    const NameCase cases[] = {{"", false},
                              {"ab", false},
                              {"abc", true},
                              {"Guest12345", true},
                              {repeat("x", 25), true},
                              {repeat("x", 26), false},
                              {repeat("\xc3\xa9", 25), true},  // 25 characters, 50 bytes
                              {repeat("\xe4\xb8\x96", 2), false},
                              {"ab\xff", false}};
    SignIn("device-1");
    for (const NameCase& c : cases) {
        // Puts a known name back before each case, so a refused name can be shown to have left the
        // stored one alone and no case depends on the one before.
        Must(&GameBackend::UpdateUserTitleDisplayName, UpdateUserTitleDisplayNameRequest{"Before"});
        auto answer =
            Ask(&GameBackend::UpdateUserTitleDisplayName, UpdateUserTitleDisplayNameRequest{c.name});
        const std::string stored =
            Must(&GameBackend::GetPlayerProfile, GetPlayerProfileRequest{}).PlayerProfile.DisplayName;
        if (c.accepted) {
            ASSERT_TRUE(answer.value) << c.name << ": " << Why(answer.error);
            EXPECT_EQ(answer.value->DisplayName, c.name);
            EXPECT_EQ(stored, c.name);
        } else {
            ASSERT_TRUE(answer.error) << c.name;
            EXPECT_EQ(answer.error->code, ErrorCode::InvalidArgument) << c.name;
            // The error must point at the field by name, not only say that the argument is
            // invalid.
            EXPECT_TRUE(answer.error->ErrorDetails.contains("DisplayName")) << c.name;
            EXPECT_EQ(stored, "Before") << c.name;
        }
    }
}

TEST_P(GameBackendContract, StatisticsAreThirtyTwoBitValuesThatReplaceTheLastOne) {
    SignIn("device-1");
    // Starts with both ends of the range, so a narrower type, or a rule that keeps the best value,
    // fails. The maximum comes first and each later value must still replace it.
    for (std::int32_t value :
         {std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min(), 0, 37}) {
        Must(&GameBackend::UpdatePlayerStatistics, UpdatePlayerStatisticsRequest{{{"Trophies", value}}});
        const auto board = Must(&GameBackend::GetLeaderboard, GetLeaderboardRequest{"Trophies", 0, 10, {}});
        // One row after each update: a new value overwrites the player's entry and does not add a
        // second one.
        ASSERT_EQ(board.Leaderboard.size(), 1u);
        EXPECT_EQ(board.Leaderboard[0].StatValue, value);
    }
    // An update without statistics and one whose statistic has no name are errors, not updates
    // that do nothing.
    EXPECT_EQ(Code(Ask(&GameBackend::UpdatePlayerStatistics, UpdatePlayerStatisticsRequest{}).error),
              ErrorCode::InvalidArgument);
    EXPECT_EQ(Code(Ask(&GameBackend::UpdatePlayerStatistics, UpdatePlayerStatisticsRequest{{{"", 1}}}).error),
              ErrorCode::InvalidArgument);
}

TEST_P(GameBackendContract, LeaderboardIsHighestFirstWithPositionsFromZero) {
    // Carol and Bob tie at 30 with Carol made first, which gives Alice 50, Carol 30, Bob 30, Dave
    // -4. Erin has only another statistic.
    Ranked("Carol", "Trophies", 30);
    Ranked("Alice", "Trophies", 50);
    Ranked("Bob", "Trophies", 30);
    Ranked("Dave", "Trophies", -4);
    Ranked("Erin", "FastShot", 99);
    // Ranked left the client signed in as Erin; the avatar must go to Carol, whose row is checked
    // below.
    const LoginResult me = SignIn("device-Carol", false);
    Must(&GameBackend::UpdateAvatarUrl, UpdateAvatarUrlRequest{"https://example.com/carol.png"});

    auto board = Ask(&GameBackend::GetLeaderboard, GetLeaderboardRequest{"Trophies", 0, 10, {true, true}});
    EXPECT_EQ(Names(board), (std::vector<std::string>{"Alice", "Carol", "Bob", "Dave"}))
        << "equal values keep the order the players were made in; other statistics stay off the board";
    ASSERT_EQ(board.value->Leaderboard.size(), 4u);
    for (std::size_t i = 0; i < board.value->Leaderboard.size(); ++i) {
        EXPECT_EQ(board.value->Leaderboard[i].Position, static_cast<int>(i));
    }
    const PlayerLeaderboardEntry& carol = board.value->Leaderboard[1];
    EXPECT_EQ(carol.PlayFabId, me.PlayFabId);
    EXPECT_EQ(carol.Profile.PlayerId, me.PlayFabId);
    EXPECT_EQ(carol.Profile.DisplayName, "Carol");
    EXPECT_EQ(carol.Profile.AvatarUrl, "https://example.com/carol.png");

    // Starts at position 2 and so skips Alice and Carol. Positions count from the top of the whole
    // board, not of the page, so Bob is still at 2.
    auto page = Ask(&GameBackend::GetLeaderboard, GetLeaderboardRequest{"Trophies", 2, 10, {}});
    EXPECT_EQ(Names(page), (std::vector<std::string>{"Bob", "Dave"}));
    ASSERT_EQ(page.value->Leaderboard.size(), 2u);
    EXPECT_EQ(page.value->Leaderboard[0].Position, 2);
    EXPECT_TRUE(page.value->Leaderboard[0].Profile.DisplayName.empty())
        << "the profile shows only what is asked";
    EXPECT_EQ(page.value->Leaderboard[0].Profile.PlayerId, page.value->Leaderboard[0].PlayFabId);
    // A start beyond the last row gives an empty page, and so does a statistic nobody has a value
    // for; neither is an error.
    EXPECT_TRUE(
        Names(Ask(&GameBackend::GetLeaderboard, GetLeaderboardRequest{"Trophies", 9, 10, {}})).empty());
    EXPECT_TRUE(
        Names(Ask(&GameBackend::GetLeaderboard, GetLeaderboardRequest{"Nothing", 0, 10, {}})).empty());
}

TEST_P(GameBackendContract, ARequestMayAskForAtMostOneHundredRows) {
    // Makes players with the values 0 to 104, five more than one request may return, so the limit
    // cuts the board and not the number of players.
    for (int i = 0; i < 105; ++i) {
        SignIn("device-" + std::to_string(i + 1));
        Must(&GameBackend::UpdatePlayerStatistics, UpdatePlayerStatisticsRequest{{{"Trophies", i}}});
    }
    // The reader has no statistic, so it adds no row. The hundred highest values run from 104 down
    // to 5.
    SignIn("device-0");
    const auto hundred = Must(&GameBackend::GetLeaderboard, GetLeaderboardRequest{"Trophies", 0, 100, {}});
    ASSERT_EQ(hundred.Leaderboard.size(), 100u);
    EXPECT_EQ(hundred.Leaderboard.front().StatValue, 104);
    EXPECT_EQ(hundred.Leaderboard.back().StatValue, 5);
    // One row over the limit is refused, not cut down to 100, and the error names the field.
    auto tooMany = Ask(&GameBackend::GetLeaderboard, GetLeaderboardRequest{"Trophies", 0, 101, {}});
    ASSERT_TRUE(tooMany.error);
    EXPECT_TRUE(tooMany.error->ErrorDetails.contains("MaxResultsCount"));
    EXPECT_EQ(Code(Ask(&GameBackend::GetLeaderboard, GetLeaderboardRequest{"Trophies", -1, 10, {}}).error),
              ErrorCode::InvalidArgument);
    EXPECT_EQ(Code(Ask(&GameBackend::GetLeaderboard, GetLeaderboardRequest{"", 0, 10, {}}).error),
              ErrorCode::InvalidArgument);
}

TEST_P(GameBackendContract, TheBoardAroundAPlayerCentresOnThePlayer) {
    std::vector<LoginResult> players;
    players.reserve(9);
    // Falling values make number and position agree: Player0 has 100 at position 0, and Player5
    // has 95 at position 5.
    for (int i = 0; i < 9; ++i) players.push_back(Ranked("Player" + std::to_string(i), "Trophies", 100 - i));
    SignIn("device-Player0", false);
    // Three rows round position 5 are positions 4, 5 and 6, with one neighbour on each side.
    auto around = Ask(&GameBackend::GetLeaderboardAroundPlayer,
                      GetLeaderboardAroundPlayerRequest{players[5].PlayFabId, "Trophies", 3, {}});
    EXPECT_EQ(Names(around), (std::vector<std::string>{"Player4", "Player5", "Player6"}));
    ASSERT_EQ(around.value->Leaderboard.size(), 3u);
    EXPECT_EQ(around.value->Leaderboard[1].Position, 5);
    // An empty player id means the signed-in player, here Player0. Nobody stands above position 0,
    // so the window moves down to positions 0 to 2 and keeps its three rows.
    auto top = Ask(&GameBackend::GetLeaderboardAroundPlayer,
                   GetLeaderboardAroundPlayerRequest{"", "Trophies", 3, {}});
    EXPECT_EQ(Names(top), (std::vector<std::string>{"Player0", "Player1", "Player2"}));
    SignIn("device-unranked");
    // A player without a value has no place to centre on, and the answer is an empty board, not an
    // error.
    EXPECT_TRUE(Names(Ask(&GameBackend::GetLeaderboardAroundPlayer,
                          GetLeaderboardAroundPlayerRequest{"", "Trophies", 3, {}}))
                    .empty());
}

TEST_P(GameBackendContract, DeviceLinksMoveOnlyWhenForced) {
    const LoginResult owner = SignIn("device-1");
    // The client is now signed in as this player, so the link below tries to take device-1 away
    // from its owner.
    const LoginResult other = SignIn("device-2");
    EXPECT_EQ(
        Code(Ask(&GameBackend::LinkAndroidDeviceID, LinkAndroidDeviceIDRequest{"device-1", false}).error),
        ErrorCode::AlreadyExists);
    EXPECT_EQ(SignIn("device-1", false).PlayFabId, owner.PlayFabId);

    // Checking the owner signed the client in as the owner, so it has to go back to the other
    // player before forcing the link.
    SignIn("device-2", false);
    // With force set, the device leaves its old account and leads to the caller's from then on.
    Must(&GameBackend::LinkAndroidDeviceID, LinkAndroidDeviceIDRequest{"device-1", true});
    EXPECT_EQ(SignIn("device-1", false).PlayFabId, other.PlayFabId);

    // The unlink acts for the other player, who signed in through device-1 just now; the session
    // outlasts the link, so the second unlink is answered with NotFound and not with
    // NotAuthenticated.
    Must(&GameBackend::UnlinkAndroidDeviceID, UnlinkAndroidDeviceIDRequest{"device-1"});
    EXPECT_EQ(Code(Ask(&GameBackend::UnlinkAndroidDeviceID, UnlinkAndroidDeviceIDRequest{"device-1"}).error),
              ErrorCode::NotFound);
    EXPECT_TRUE(SignIn("device-1").NewlyCreated) << "after the unlink the device belongs to no account";
}

TEST_P(GameBackendContract, FacebookSignInAndLinkingFollowTheLinkedAccount) {
    auto& social = Social();
    social.MakeFriends("ann", "ben");
    // This friend never gets a player, so the friends list must leave the name out and hold Ben
    // alone.
    social.MakeFriends("ann", "nobody");
    const LoginResult ben = Ranked("Ben", "Trophies", 20);
    Must(&GameBackend::LinkFacebookAccount, LinkFacebookAccountRequest{social.Token("ben"), false});
    // Has the highest value but is no friend of Ann, so a friend board that forgot to filter would
    // show this player first.
    Ranked("Stranger", "Trophies", 99);
    const LoginResult ann = Ranked("Ann", "Trophies", 10);
    Must(&GameBackend::LinkFacebookAccount, LinkFacebookAccountRequest{social.Token("ann"), false});

    // Ben now tries to link Ann's account, which her player holds already. Without force that is
    // refused, under an error name of its own.
    SignIn("device-Ben", false);
    const auto claimed =
        Ask(&GameBackend::LinkFacebookAccount, LinkFacebookAccountRequest{social.Token("ann"), false});
    EXPECT_EQ(Code(claimed.error), ErrorCode::AlreadyExists);
    EXPECT_EQ(Name(claimed.error), "LinkedAccountAlreadyClaimed");
    const auto noToken = Ask(&GameBackend::LinkFacebookAccount, LinkFacebookAccountRequest{"", false});
    EXPECT_EQ(Code(noToken.error), ErrorCode::InvalidArgument);
    EXPECT_EQ(Name(noToken.error), "InvalidFacebookToken");

    // The client is signed in as Ben at this point, and signing in with Ann's token must switch it
    // to the player she linked earlier, without creating one.
    const LoginResult viaFacebook =
        Must(&GameBackend::LoginWithFacebook,
             LoginWithFacebookRequest{kTitle, social.Token("ann"), false, {true, false}});
    EXPECT_EQ(viaFacebook.PlayFabId, ann.PlayFabId);
    EXPECT_EQ(Client().LoggedInPlayFabId(), ann.PlayFabId);
    ASSERT_TRUE(viaFacebook.InfoResultPayload.PlayerProfile);
    EXPECT_EQ(viaFacebook.InfoResultPayload.PlayerProfile->DisplayName, "Ann");

    // The friend board includes the caller: Ben with 20, then Ann with 10. The friends list below
    // leaves her out.
    EXPECT_EQ(Names(Ask(&GameBackend::GetFriendLeaderboard,
                        GetFriendLeaderboardRequest{"Trophies", 0, 10, true, {}})),
              (std::vector<std::string>{"Ben", "Ann"}));
    const auto friends = Must(&GameBackend::GetFriendsList, GetFriendsListRequest{true});
    ASSERT_EQ(friends.Friends.size(), 1u);
    EXPECT_EQ(friends.Friends[0].FriendPlayFabId, ben.PlayFabId);
    ASSERT_TRUE(friends.Friends[0].FacebookInfo);
    EXPECT_EQ(friends.Friends[0].FacebookInfo->FacebookId, social.Id("ben"));
    const auto mine = Must(&GameBackend::GetAccountInfo, GetAccountInfoRequest{});
    ASSERT_TRUE(mine.AccountInfo.FacebookInfo);
    EXPECT_EQ(mine.AccountInfo.FacebookInfo->FacebookId, social.Id("ann"));
    // Another player's links would let the caller sign in as that player.
    const UserAccountInfo seen =
        Must(&GameBackend::GetAccountInfo, GetAccountInfoRequest{ben.PlayFabId}).AccountInfo;
    EXPECT_EQ(seen.PlayFabId, ben.PlayFabId);
    EXPECT_FALSE(seen.FacebookInfo);
    EXPECT_TRUE(seen.AndroidDeviceInfo.empty());

    // A social account that is valid but linked to no player follows the same rule as an unknown
    // device: NotFound unless creation is asked for.
    EXPECT_EQ(Code(Ask(&GameBackend::LoginWithFacebook,
                       LoginWithFacebookRequest{kTitle, social.Token("new"), false, {}})
                       .error),
              ErrorCode::NotFound);
    EXPECT_TRUE(
        Must(&GameBackend::LoginWithFacebook, LoginWithFacebookRequest{kTitle, social.Token("new"), true, {}})
            .NewlyCreated);
}

std::unique_ptr<GameBackend> Embedded(const BackendWorld& world) {
    // The options carry the folder the accounts are kept in, which is how a second backend over
    // the same folder finds them again.
    return std::make_unique<EmbeddedGameBackend>(
        world.queue, EmbeddedGameBackend::Options{world.folder, world.titleId, world.facebook});
}

// The fault wrapper with no faults set must not change a thing.
std::unique_ptr<GameBackend> EmbeddedInAFaultWrapper(const BackendWorld& world) {
    return std::make_unique<FaultyGameBackend>(Embedded(world),
                                               FaultInjector::Make(world.queue, {}, "game backend"));
}

// The network client against a pillarhop-server of the folder's own.
std::unique_ptr<GameBackend> OverTheWire(const BackendWorld& world) {
    // The server is looked up by folder, so clients of one test reach the same one, while each
    // gets an HTTP client of its own.
    auto& server = platform::testing::LocalServer::ForFolder(world.folder, kServerArguments);
    return std::make_unique<NetworkGameBackend>(world.queue,
                                                std::make_shared<engine::CurlHttpClient>(world.queue),
                                                NetworkGameBackend::Options{server.Url(), {}, nullptr});
}

INSTANTIATE_TEST_SUITE_P(Implementations, GameBackendContract,
                         ::testing::Values(BackendImplementation{"Embedded", Embedded},
                                           BackendImplementation{"EmbeddedInAFaultWrapper",
                                                                 EmbeddedInAFaultWrapper},
                                           BackendImplementation{"OverTheWire", OverTheWire, true}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace platform::backend
