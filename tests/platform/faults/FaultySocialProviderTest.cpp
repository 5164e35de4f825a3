/*
 * Checks the social provider that injects faults in front of an embedded one. The fixture builds
 * the pair, and Reply turns a callback call into a plain result by pumping the queue until the
 * answer arrives. Errors runs the three network calls through Reply, so a test can compare their
 * error texts as one list. Starting the client is checked apart, since it must work even when
 * every network call fails.
 */
#include "platform/faults/FaultySocialProvider.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/ServiceAwait.h"
#include "platform/TempDir.h"
#include "platform/social/EmbeddedSocialProvider.h"

namespace platform {
namespace {

using namespace social;

class FaultySocialProviderTest : public ::testing::Test {
protected:
    // Over the embedded provider; with `dialogs` absent its sign-in fails for want of a dialog.
    std::unique_ptr<SocialProvider> Faulty(FaultSettings faults,
                                           std::shared_ptr<SocialDialogs> dialogs = nullptr) {
        auto inner = std::make_unique<EmbeddedSocialProvider>(
            queue, EmbeddedSocialProvider::Options{dir.Path(), dir.Path() / "pictures", nullptr,
                                                   std::move(dialogs)});
        return std::make_unique<FaultySocialProvider>(std::move(inner),
                                                      FaultInjector::Make(queue, faults, "social provider"));
    }
    // The dialog answers at once, inside the call, so the embedded sign-in can finish without a
    // user.
    static std::shared_ptr<SocialDialogs> SignsInAsAnn() {
        auto dialogs = std::make_shared<SocialDialogs>();
        dialogs->SetSignInDialog(
            [](const std::vector<std::string>&, const SocialDialogs::SignInAnswered& answered) {
                answered({false, "Ann"});
                return true;
            });
        return dialogs;
    }
    template <class Result, class Start>
    Result Reply(Start start) {
        // The callback writes to this local by reference, so the method has to stay here until the
        // answer is in.
        std::optional<Result> result;
        start([&](const Result& answered) { result = answered; });
        EXPECT_FALSE(result) << "never inside the call";
        testing::PumpUntil(queue, [&] { return result.has_value(); });
        EXPECT_TRUE(result);
        // If no answer came, the check above has failed and an empty result is returned, where
        // value() would throw.
        return result.value_or(Result{});
    }
    // The error of each call that goes to the network.
    std::vector<std::string> Errors(SocialProvider& provider) {
        // A braced list is evaluated from left to right, so each call starts only after the one
        // before it has been answered. The latency test counts on this.
        return {Reply<LoginResult>([&](auto done) {
                    provider.LogInWithReadPermissions({"public_profile"}, done);
                }).error,
                Reply<GraphResult>([&](auto done) { provider.GraphGet("/me", done); }).error,
                Reply<ShareResult>([&](auto done) {
                    provider.ShareLink({"https://pillarhop.example", "", "", ""}, done);
                }).error};
    }

    engine::MainThreadQueue queue;
    testing::TempDir dir;
};

TEST_F(FaultySocialProviderTest, TheNetworkCallsFailWithTheInjectorsMessageAndTheClientStateIsLeftAlone) {
    auto unreachable = Faulty({0, 1.0, 0.0, 0});
    EXPECT_EQ(Errors(*unreachable), std::vector<std::string>(3, FaultInjector::kUnreachableMessage));
    bool started = false;
    unreachable->Init([&] { started = true; });
    EXPECT_TRUE(unreachable->IsInitialized());
    testing::PumpUntil(queue, [&] { return started; });
    EXPECT_TRUE(started) << "starting the client is not a call to the network";

    // The dialog matters here: without it the embedded sign-in would fail by itself, and being
    // logged out would say nothing about the lost reply.
    auto losing = Faulty({0, 0.0, 1.0, 0}, SignsInAsAnn());
    EXPECT_EQ(Errors(*losing), std::vector<std::string>(3, FaultInjector::kLostReplyMessage));
    EXPECT_FALSE(losing->IsLoggedIn()) << "the sign-in went through, but its token never arrived";
}

TEST_F(FaultySocialProviderTest, LatencyHoldsEveryReplyBack) {
    auto slow = Faulty({250, 0.0, 0.0, 0});
    const auto start = std::chrono::steady_clock::now();
    const auto errors = Errors(*slow);
    // The three calls run one after another, so their delays add up to at least 750 ms.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3 * 250));
    EXPECT_EQ(errors[0], EmbeddedSocialProvider::kNoDialog) << "the provider's own answer comes through";
}

}  // namespace
}  // namespace platform
