/*
 * Checks the game backend that injects faults in front of an embedded one. Every backend a test
 * opens works over the same temporary directory, so what one backend stored can be looked up
 * through another. The first two tests rely on that: they sign in through a failing backend, drop
 * it, then probe a healthy one with account creation off to learn whether the account was made.
 * The last test mixes faults and successes and searches the captured log for session tickets.
 */
#include "platform/faults/FaultyGameBackend.h"

#include <gtest/gtest.h>

#include "engine/LogCapture.h"
#include "platform/ServiceAwait.h"
#include "platform/TempDir.h"
#include "platform/backend/EmbeddedGameBackend.h"

namespace platform {
namespace {

using namespace backend;
using testing::Answer;
using testing::Await;

constexpr const char* kTitle = "PILLAR";

class FaultyGameBackendTest : public ::testing::Test {
protected:
    std::unique_ptr<GameBackend> Embedded() {
        return std::make_unique<EmbeddedGameBackend>(queue, EmbeddedGameBackend::Options{dir.Path(), kTitle});
    }
    std::unique_ptr<GameBackend> Faulty(FaultSettings faults) {
        return std::make_unique<FaultyGameBackend>(Embedded(),
                                                   FaultInjector::Make(queue, faults, "game backend"));
    }
    // With `create` false this is a probe: a device without an account gets NotFound instead of a
    // new account.
    Answer<LoginResult> SignIn(GameBackend& backend, bool create = true) {
        return Await<LoginResult>(queue, [&](auto onSuccess, auto onFailure) {
            backend.LoginWithAndroidDeviceID({kTitle, "device-1", create, {true, false}}, onSuccess,
                                             onFailure);
        });
    }

    testing::TempDir dir;
    engine::MainThreadQueue queue;
};

TEST_F(FaultyGameBackendTest, AnUnreachableSignInCreatesNoAccount) {
    {
        // The second setting is the chance that a call fails as unreachable and the third that its
        // reply is lost, so 1.0 makes the outcome certain.
        auto failing = Faulty({0, 1.0, 0.0, 5});
        auto answer = SignIn(*failing);
        ASSERT_TRUE(answer.error);
        EXPECT_EQ(answer.error->code, ErrorCode::Unavailable);
        EXPECT_EQ(answer.error->ErrorMessage, "service unavailable (injected fault)");
        EXPECT_FALSE(failing->IsClientLoggedIn());
    }
    auto healthy = Embedded();
    auto answer = SignIn(*healthy, false);
    ASSERT_TRUE(answer.error);
    EXPECT_EQ(answer.error->code, ErrorCode::NotFound);
}

TEST_F(FaultyGameBackendTest, ALostSignInMadeTheAccountButLeavesTheClientWithoutASession) {
    {
        auto losing = Faulty({0, 0.0, 1.0, 5});
        auto answer = SignIn(*losing);
        ASSERT_TRUE(answer.error);
        EXPECT_EQ(answer.error->code, ErrorCode::Unavailable);
        EXPECT_FALSE(losing->IsClientLoggedIn()) << "the client never saw the session";
        EXPECT_EQ(losing->LoggedInPlayFabId(), "");
    }
    auto healthy = Embedded();
    auto answer = SignIn(*healthy, false);
    ASSERT_TRUE(answer.value) << "the account was made before the reply was lost";
    EXPECT_FALSE(answer.value->NewlyCreated);
}

TEST_F(FaultyGameBackendTest, NoSessionTicketReachesTheLog) {
    engine::testing::LogCapture log;
    // Lets the most detailed lines through too, so a ticket logged at a low priority would be
    // caught.
    SDL_LogSetAllPriority(SDL_LOG_PRIORITY_VERBOSE);
    std::vector<std::string> tickets;
    {
        // Rates between 0 and 1 give both kinds of fault as well as successes over the 12
        // attempts.
        auto backend = Faulty({0, 0.4, 0.3, 2});
        for (int attempt = 0; attempt < 12; ++attempt) {
            auto answer = SignIn(*backend);
            if (answer.value) tickets.push_back(answer.value->SessionTicket);
            Await<UpdateUserTitleDisplayNameResult>(queue, [&](auto onSuccess, auto onFailure) {
                backend->UpdateUserTitleDisplayName({"x"}, onSuccess, onFailure);
            });
        }
    }
    SDL_LogResetPriorities();

    // Without one successful sign-in the loop below would have nothing to search for and would
    // pass without proving anything.
    ASSERT_FALSE(tickets.empty());
    EXPECT_GT(log.CountContaining("game backend: "), 0) << "the injected faults are logged";
    for (const auto& ticket : tickets) {
        for (const auto& line : log.Lines()) EXPECT_EQ(line.find(ticket), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace platform
