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
    EmbeddedGameBackend::Options Options() const { return {dir.Path(), kTitle}; }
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

TEST_F(EmbeddedGameBackendTest, AnAccountFileThatCannotBeOpenedMakesCallsFailUnavailable) {
    const auto notAFolder = dir.Path() / "plain-file";
    std::ofstream(notAFolder) << "x";
    EmbeddedGameBackend backend(queue, {notAFolder, kTitle});
    auto answer = SignIn(backend);
    ASSERT_TRUE(answer.error);
    EXPECT_EQ(answer.error->code, ErrorCode::Unavailable);
    EXPECT_NE(answer.error->ErrorMessage.find("game backend unavailable"), std::string::npos);
}

}  // namespace
}  // namespace platform::backend
