/*
 * Checks how EmbeddedGameBackend reports a data folder it cannot use: construction goes through,
 * and the sign-in answers with a permanent error.
 */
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
    // Turns the two-callback call into one answer that the test can inspect, with the callbacks
    // delivered through the fixture's queue.
    Answer<LoginResult> SignIn(GameBackend& backend, bool create = true) {
        return Await<LoginResult>(queue, [&](auto onSuccess, auto onFailure) {
            backend.LoginWithAndroidDeviceID({kTitle, "device-1", create, {true, false}}, onSuccess,
                                             onFailure);
        });
    }

    testing::TempDir dir;
    engine::MainThreadQueue queue;
};

TEST_F(EmbeddedGameBackendTest, AnAccountFileThatCannotBeOpenedMakesEveryCallFailForGood) {
    // A plain file stands where the backend expects its folder, so no account file can be opened
    // beneath that path.
    const auto notAFolder = dir.Path() / "plain-file";
    std::ofstream(notAFolder) << "x";
    EmbeddedGameBackend backend(queue, {notAFolder, kTitle});
    auto answer = SignIn(backend);
    // Stops here without an error, since the lines below dereference it.
    ASSERT_TRUE(answer.error);
    EXPECT_EQ(answer.error->code, ErrorCode::StoreUnusable);
    EXPECT_TRUE(answer.error->Permanent());
    EXPECT_NE(answer.error->ErrorMessage.find("game backend unavailable"), std::string::npos);
}

}  // namespace
}  // namespace platform::backend
