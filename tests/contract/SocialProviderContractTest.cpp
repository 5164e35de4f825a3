/*
 * Runs one set of sign-in, share and graph checks against three ways of making a SocialProvider:
 * embedded, embedded behind a fault wrapper, and over the network to a real server process. A
 * factory in the test parameter builds the provider over the fixture's queue and folder, with a
 * scripted player who answers its questions from callbacks. Replies come back through the queue,
 * so a test starts a call and then pumps the queue until the answer is there. What a test checks
 * before pumping must therefore already hold when the call returns.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "contract/CallProbe.h"
#include "contract/LocalServer.h"
#include "engine/net/CurlHttpClient.h"
#include "platform/ServiceAwait.h"
#include "platform/TempDir.h"
#include "platform/faults/FaultySocialProvider.h"
#include "platform/network/NetworkSocialProvider.h"
#include "platform/social/EmbeddedSocialProvider.h"
#include "platform/social/SocialDialogs.h"
#include "platform/social/SocialProvider.h"

namespace platform::social {
namespace {

// What the player does when the provider asks who is signing in (a dialog, a code to type).
enum class Player { SignsIn, Cancels };

// Makes a provider over a fresh folder, with a player who answers every question it asks, so every
// sign-in gets its reply.
struct SocialImplementation {
    // Serves both as the printed parameter and as the suffix of the test name, so it has to be
    // unique and keep to letters, digits and underscores, as GoogleTest requires.
    std::string name;
    // A test may call this again for a provider with another player over the same folder, as the
    // cancel test does.
    std::function<std::unique_ptr<SocialProvider>(engine::MainThreadQueue&,
                                                  const std::filesystem::path& folder, Player player)>
        make;
    // Made over a pillarhop-server of the test's own, which needs the test cluster.
    bool needsServer = false;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing test would print the
// parameter as raw bytes.
void PrintTo(const SocialImplementation& implementation, std::ostream* out) { *out << implementation.name; }

// A cancelled result has an empty error too, so checking the error alone would take a cancelled
// sign-in for a good one.
bool Valid(const SocialResult& result) { return result.error.empty() && !result.cancelled; }

const std::vector<std::string> kGraphPaths = {
    "/me",
    "/me/picture?type=square&height=300&width=300",
    "/me/picture?type=square&height=300&width=300&redirect=false",
};

class SocialProviderContract : public ::testing::TestWithParam<SocialImplementation> {
protected:
    // Both FAIL and GTEST_SKIP return from here, and GoogleTest then leaves out the test body, so
    // no test runs with a null provider.
    void SetUp() override {
        if (GetParam().needsServer && !platform::testing::LocalServer::Available()) {
            // Setting this variable turns the skip into a failure, so a run that is meant to cover
            // the server cannot pass without it.
            if (std::getenv("PILLARHOP_REQUIRE_TEST_SERVER"))
                FAIL() << "no test cluster: run through with-test-server.sh";
            GTEST_SKIP() << "no test cluster: run through scripts/with-test-server.sh";
        }
        provider = GetParam().make(queue, dir.Path(), Player::SignsIn);
    }

    // Result has to be named by the caller, since it cannot be deduced; start receives the
    // callback and must hand it to the provider call under test.
    template <class Result, class Start>
    Result Reply(Start start) {
        return platform::testing::AwaitReply<Result>(queue, start);
    }

    // Declared first and so destroyed last: the provider is built on this queue and over this
    // folder, and goes before either of them.
    engine::MainThreadQueue queue;
    platform::testing::TempDir dir;
    std::unique_ptr<SocialProvider> provider;
};

TEST_P(SocialProviderContract, InitHoldsAtOnceAndCompletesOnceAfterItReturned) {
    platform::testing::CallProbe probe;
    provider->Init([&probe] { probe.Answered(); });
    probe.Returned();
    // Checked before the queue is pumped, so the initialized state may not wait for the completion
    // callback.
    EXPECT_TRUE(provider->IsInitialized());
    platform::testing::Settle(queue);
    probe.ExpectOneLateAnswer("init");
}

TEST_P(SocialProviderContract, EveryReplyComesOnceOnTheMainThreadAfterTheCallReturned) {
    // Gives calls with different result types one shape by dropping the result, since this test
    // looks at when and how often a reply comes, not at what it says.
    struct Call {
        std::string name;
        std::function<void(SocialProvider&, std::function<void()> answered)> start;
    };
    std::vector<Call> calls = {
        {"sign-in",
         [](SocialProvider& p, auto answered) {
             p.LogInWithReadPermissions({"public_profile", "email"}, [answered](const auto&) { answered(); });
         }},
        {"share", [](SocialProvider& p, auto answered) {
             p.ShareLink({"https://example.com/game", "Pillar Hop", "Hop on", "https://example.com/icon.png"},
                         [answered](const auto&) { answered(); });
         }}};
    for (const auto& path : kGraphPaths) {
        calls.push_back({"graph " + path, [path](SocialProvider& p, auto answered) {
                             p.GraphGet(path, [answered](const auto&) { answered(); });
                         }});
    }

    provider->Init(nullptr);
    // Sized in full before the first call, because the callbacks keep references to the elements
    // and a growing vector would move them.
    std::vector<platform::testing::CallProbe> probes(calls.size());
    // The five calls are started back to back without waiting for the sign-in, so a graph request
    // may find no user yet; a failure still counts as its one reply.
    for (std::size_t i = 0; i < calls.size(); ++i) {
        calls[i].start(*provider, [&probe = probes[i]] { probe.Answered(); });
        probes[i].Returned();
    }
    platform::testing::Settle(queue);
    for (std::size_t i = 0; i < calls.size(); ++i) probes[i].ExpectOneLateAnswer(calls[i].name);
}

TEST_P(SocialProviderContract, ASignInGivesATokenOrChangesNothing) {
    provider->Init(nullptr);
    auto result = Reply<LoginResult>([&](auto callback) {
        provider->LogInWithReadPermissions({"public_profile", "email"}, callback);
    });
    // Either outcome is accepted, but it has to be consistent: a good result matches the
    // provider's current token, and a bad one leaves nobody signed in.
    if (Valid(result)) {
        ASSERT_TRUE(result.accessToken);
        EXPECT_FALSE(result.accessToken->tokenString.empty());
        EXPECT_EQ(result.dictionary.value("user_id", ""), result.accessToken->userId);
        ASSERT_TRUE(provider->CurrentAccessToken());
        EXPECT_EQ(provider->CurrentAccessToken()->tokenString, result.accessToken->tokenString);
        EXPECT_TRUE(provider->IsLoggedIn());
    } else {
        EXPECT_FALSE(result.accessToken) << "a failed sign-in carries no token";
        EXPECT_FALSE(provider->IsLoggedIn());
        EXPECT_FALSE(provider->CurrentAccessToken());
    }

    // Reached after both outcomes, so signing out must also work with nobody signed in; the queue
    // is not pumped before the checks.
    provider->LogOut();
    EXPECT_FALSE(provider->IsLoggedIn()) << "sign-out takes effect at once";
    EXPECT_FALSE(provider->CurrentAccessToken());
}

TEST_P(SocialProviderContract, ACancelledSignInIsNoErrorAndGivesNoToken) {
    // Replaces the provider from SetUp. The folder stays the same, so the networked one reaches
    // the server that is already running for it.
    provider = GetParam().make(queue, dir.Path(), Player::Cancels);
    provider->Init(nullptr);
    const auto result = Reply<LoginResult>([&](auto callback) {
        provider->LogInWithReadPermissions({"public_profile", "email"}, callback);
    });
    EXPECT_TRUE(result.cancelled);
    EXPECT_TRUE(result.error.empty()) << result.error;
    EXPECT_FALSE(result.accessToken);
    EXPECT_FALSE(provider->IsLoggedIn());
    // The cancelled sign-in must leave no usable session behind, so a graph request afterwards has
    // to report an error.
    EXPECT_FALSE(
        Reply<GraphResult>([&](auto callback) { provider->GraphGet("/me", callback); }).error.empty());
}

TEST_P(SocialProviderContract, GraphRequestsWithoutAUserFail) {
    provider->Init(nullptr);
    provider->LogOut();
    for (const auto& path : kGraphPaths) {
        auto result = Reply<GraphResult>([&](auto callback) { provider->GraphGet(path, callback); });
        EXPECT_FALSE(result.error.empty()) << path;
        // A missing user is an error and not a cancellation; callers can tell the two apart by
        // this flag.
        EXPECT_FALSE(result.cancelled) << path << ": nobody cancelled it";
        EXPECT_TRUE(result.picture.empty()) << path;
        EXPECT_FALSE(result.dictionary.contains("id")) << path;
    }
}

// A player at the embedded provider's dialogs who answers at once: signs in as one name (or cancels)
// and posts every share.
std::shared_ptr<SocialDialogs> AnsweringPlayer(Player player) {
    // Both handlers answer before they return, so the delay that the call probes demand has to
    // come from the provider, not from the dialogs.
    auto dialogs = std::make_shared<SocialDialogs>();
    dialogs->SetSignInDialog(
        [player](const std::vector<std::string>&, const SocialDialogs::SignInAnswered& answered) {
            answered({player == Player::Cancels, "Contract Player"});
            return true;
        });
    dialogs->SetShareDialog([](const ShareLinkContent&, const SocialDialogs::ShareAnswered& answered) {
        answered(true);
        return true;
    });
    return dialogs;
}

std::unique_ptr<SocialProvider> Embedded(engine::MainThreadQueue& queue, const std::filesystem::path& folder,
                                         Player player) {
    return std::make_unique<EmbeddedSocialProvider>(
        queue,
        EmbeddedSocialProvider::Options{folder, folder / "pictures", nullptr, AnsweringPlayer(player)});
}

// The fault wrapper with no faults set must not change a thing.
std::unique_ptr<SocialProvider> EmbeddedInAFaultWrapper(engine::MainThreadQueue& queue,
                                                        const std::filesystem::path& folder, Player player) {
    return std::make_unique<FaultySocialProvider>(Embedded(queue, folder, player),
                                                  FaultInjector::Make(queue, {}, "social provider"));
}

// The network client against a pillarhop-server of the folder's own, with a player who enters the code
// shown on the server's sign-in page (as a new name with its password) as soon as it is shown, or who
// calls the sign-in off by signing out while the code is shown.
std::unique_ptr<SocialProvider> OverTheWire(engine::MainThreadQueue& queue,
                                            const std::filesystem::path& folder, Player player) {
    auto& server = platform::testing::LocalServer::ForFolder(folder);
    NetworkSocialProvider::Options options;
    options.socialUrl = server.Url();
    options.appToken = "contract-app|client-token";
    // The prompt callback needs the provider, which does not exist until the options are passed to
    // its constructor. This cell is filled right after construction and is null until then, so a
    // prompt must not be shown from the constructor. It holds a plain pointer, which keeps the
    // callback from owning the provider that owns it.
    auto made = std::make_shared<NetworkSocialProvider*>(nullptr);
    options.showPrompt = [url = server.Url(), player, made](const DeviceLoginPrompt& prompt) {
        // Signs out from inside the provider's own callback, while the sign-in is still pending;
        // that sign-in must then end as cancelled with an empty error.
        if (player == Player::Cancels) {
            (*made)->LogOut();
            return true;
        }
        // This client blocks, so the code has been entered by the time the prompt callback
        // returns.
        httplib::Client page(url);
        const httplib::Params form = {
            {"user_code", prompt.userCode}, {"name", "contract-player"}, {"password", "contract-password"}};
        const auto entered = page.Post("/device", form);
        // An EXPECT, because the ASSERT macros return void and would not compile in a lambda that
        // returns bool.
        EXPECT_TRUE(entered && entered->status == 200) << "the sign-in page refused the code";
        return true;
    };
    auto provider = std::make_unique<NetworkSocialProvider>(
        queue, std::make_shared<engine::CurlHttpClient>(queue), std::move(options));
    *made = provider.get();
    return provider;
}

// The five tests run once for each of the three implementations. The last one sets needsServer,
// which makes SetUp look for the test cluster first.
INSTANTIATE_TEST_SUITE_P(
    Implementations, SocialProviderContract,
    ::testing::Values(SocialImplementation{"Embedded", Embedded},
                      SocialImplementation{"EmbeddedInAFaultWrapper", EmbeddedInAFaultWrapper},
                      SocialImplementation{"OverTheWire", OverTheWire, true}),
    [](const ::testing::TestParamInfo<SocialImplementation>& info) { return info.param.name; });

}  // namespace
}  // namespace platform::social
