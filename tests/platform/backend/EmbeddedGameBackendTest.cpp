#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>

#include "platform/ServiceAwait.h"
#include "platform/TempDir.h"
#include "platform/backend/EmbeddedGameBackend.h"

namespace platform::backend {
namespace {

using testing::Answer;
using testing::Await;

constexpr const char* kTitle = "PILLAR";

class EmbeddedGameBackendTest : public ::testing::Test {
protected:
    EmbeddedGameBackend::Options Options(FaultSettings faults = {}) const {
        return {dir.Path(), kTitle, faults};
    }
    Answer<LoginResult> SignIn(GameBackend& backend, bool create = true) {
        return Await<LoginResult>(queue, [&](auto onSuccess, auto onFailure) {
            backend.LoginWithAndroidDeviceID({kTitle, "device-1", create, {true, false}}, onSuccess,
                                             onFailure);
        });
    }

    testing::TempDir dir;
    engine::MainThreadQueue queue;
};

TEST_F(EmbeddedGameBackendTest, TheClientCarriesItsSessionFromTheSignInReplyOn) {
    EmbeddedGameBackend backend(queue, Options());
    auto early = Await<GetPlayerProfileResult>(
        queue, [&](auto onSuccess, auto onFailure) { backend.GetPlayerProfile({}, onSuccess, onFailure); });
    ASSERT_TRUE(early.error);
    EXPECT_EQ(early.error->code, ErrorCode::NotAuthenticated);

    bool signedInWhenCalled = true;
    backend.LoginWithAndroidDeviceID({kTitle, "device-1", true, {}}, nullptr, nullptr);
    signedInWhenCalled = backend.IsClientLoggedIn();
    testing::PumpUntil(queue, [&] { return backend.IsClientLoggedIn(); });
    EXPECT_FALSE(signedInWhenCalled) << "the session exists once the reply has arrived";
    ASSERT_TRUE(backend.IsClientLoggedIn());

    auto renamed = Await<UpdateUserTitleDisplayNameResult>(queue, [&](auto onSuccess, auto onFailure) {
        backend.UpdateUserTitleDisplayName({"Guest54321"}, onSuccess, onFailure);
    });
    ASSERT_TRUE(renamed.value) << renamed.error->ErrorMessage;
    auto profile = Await<GetPlayerProfileResult>(
        queue, [&](auto onSuccess, auto onFailure) { backend.GetPlayerProfile({}, onSuccess, onFailure); });
    ASSERT_TRUE(profile.value);
    EXPECT_EQ(profile.value->PlayerProfile.DisplayName, "Guest54321");
    EXPECT_EQ(profile.value->PlayerProfile.PlayerId, backend.LoggedInPlayFabId());

    backend.ForgetAllCredentials();
    auto forgotten = Await<EmptyResult>(queue, [&](auto onSuccess, auto onFailure) {
        backend.UpdatePlayerStatistics({{{"Trophies", 3}}}, onSuccess, onFailure);
    });
    ASSERT_TRUE(forgotten.error);
    EXPECT_EQ(forgotten.error->code, ErrorCode::NotAuthenticated);
}

TEST_F(EmbeddedGameBackendTest, AnInjectedFailureOfTheSignInCreatesNoAccount) {
    {
        EmbeddedGameBackend failing(queue, Options(FaultSettings{0, 1.0, 5}));
        auto answer = SignIn(failing);
        ASSERT_TRUE(answer.error);
        EXPECT_EQ(answer.error->ErrorMessage, "service unavailable (injected fault)");
        EXPECT_FALSE(failing.IsClientLoggedIn());
    }
    EmbeddedGameBackend healthy(queue, Options());
    auto answer = SignIn(healthy, false);
    ASSERT_TRUE(answer.error);
    EXPECT_EQ(answer.error->code, ErrorCode::NotFound);
}

TEST_F(EmbeddedGameBackendTest, AnAccountFileThatCannotBeOpenedMakesCallsFailUnavailable) {
    const auto notAFolder = dir.Path() / "plain-file";
    std::ofstream(notAFolder) << "x";
    EmbeddedGameBackend backend(queue, {notAFolder, kTitle, {}});
    auto answer = SignIn(backend);
    ASSERT_TRUE(answer.error);
    EXPECT_EQ(answer.error->code, ErrorCode::Unavailable);
    EXPECT_NE(answer.error->ErrorMessage.find("game backend unavailable"), std::string::npos);
}

void CollectLog(void* lines, int, SDL_LogPriority, const char* message) {
    static_cast<std::vector<std::string>*>(lines)->push_back(message);
}

TEST_F(EmbeddedGameBackendTest, NoSessionTicketReachesTheLog) {
    SDL_LogOutputFunction previous = nullptr;
    void* previousData = nullptr;
    SDL_LogGetOutputFunction(&previous, &previousData);
    std::vector<std::string> lines;
    SDL_LogSetOutputFunction(&CollectLog, &lines);
    SDL_LogSetAllPriority(SDL_LOG_PRIORITY_VERBOSE);

    std::vector<std::string> tickets;
    {
        EmbeddedGameBackend backend(queue, Options(FaultSettings{0, 0.5, 2}));
        for (int attempt = 0; attempt < 8; ++attempt) {
            auto answer = SignIn(backend);
            if (answer.value) tickets.push_back(answer.value->SessionTicket);
            Await<UpdateUserTitleDisplayNameResult>(queue, [&](auto onSuccess, auto onFailure) {
                backend.UpdateUserTitleDisplayName({"x"}, onSuccess, onFailure);
            });
        }
    }
    SDL_LogSetOutputFunction(previous, previousData);
    SDL_LogResetPriorities();

    ASSERT_FALSE(tickets.empty());
    EXPECT_FALSE(lines.empty()) << "the injected failures are logged";
    for (const auto& ticket : tickets) {
        for (const auto& line : lines) EXPECT_EQ(line.find(ticket), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace platform::backend
