/*
 * Checks what an account service leaves behind when injected faults hide its answers. Every
 * service here is an embedded one on the same temporary folder, bare or inside the faulty wrapper,
 * so building a new one stands for restarting the app on the same device. Tests let one service go
 * before opening the next, then look at what the restarted one finds.
 */
#include "platform/faults/FaultyAccountService.h"

#include <gtest/gtest.h>

#include "platform/ServiceAwait.h"
#include "platform/TempDir.h"
#include "platform/accounts/EmbeddedAccountService.h"

namespace platform {
namespace {

using namespace accounts;
using testing::Answer;
using testing::Await;

class FaultyAccountServiceTest : public ::testing::Test {
protected:
    std::unique_ptr<AccountService> Embedded() {
        return std::make_unique<EmbeddedAccountService>(queue,
                                                        EmbeddedAccountService::Options{dir.Path(), {}, {}});
    }
    std::unique_ptr<AccountService> Faulty(FaultSettings faults) {
        // The wrapper owns a newly built embedded service, so a second call to this helper shares
        // nothing with the first but the folder and the queue.
        return std::make_unique<FaultyAccountService>(Embedded(),
                                                      FaultInjector::Make(queue, faults, "account service"));
    }
    Answer<SignInResult> SignIn(AccountService& service) {
        return Await<SignInResult>(
            queue, [&](auto onSuccess, auto onFailure) { service.SignInAnonymously(onSuccess, onFailure); });
    }

    testing::TempDir dir;
    engine::MainThreadQueue queue;
};

TEST_F(FaultyAccountServiceTest, AFirstSignInWhoseReplyIsLostLeavesTheDeviceWithoutAUser) {
    {
        auto losing = Faulty({0, 0.0, 1.0, 2});
        auto answer = SignIn(*losing);
        ASSERT_TRUE(answer.error);
        EXPECT_EQ(answer.error->ErrorMessage, FaultInjector::kLostReplyMessage);
        EXPECT_FALSE(losing->CurrentUser()) << "the device never saw the account";
    }
    auto restarted = Embedded();
    EXPECT_FALSE(restarted->CurrentUser());
    auto answer = SignIn(*restarted);
    ASSERT_TRUE(answer.value);
    // A new user again: the lost sign-in left no account on the device for the restart to pick up.
    EXPECT_TRUE(answer.value->isNewUser);
}

TEST_F(FaultyAccountServiceTest, AProfileChangeWhoseReplyIsLostIsStoredAndAnUnreachableOneIsNot) {
    std::string uid;
    {
        auto healthy = Embedded();
        auto answer = SignIn(*healthy);
        ASSERT_TRUE(answer.value);
        // Kept to show later that the same user survives three more services on this folder.
        uid = answer.value->user.uid;
    }
    for (const auto& [faults, label] : {std::pair{FaultSettings{0, 1.0, 0.0, 0}, "Unreached"},
                                        std::pair{FaultSettings{0, 0.0, 1.0, 0}, "Stored"}}) {
        // A plain copy: clang 14 cannot capture a structured binding in a lambda.
        const std::string name = label;
        // There is no sign-in here; the wrapped service must find the user that the healthy one
        // stored in the folder.
        auto faulty = Faulty(faults);
        auto changed = Await<AccountUser>(queue, [&](auto onSuccess, auto onFailure) {
            faulty->UpdateUserProfile({name, std::nullopt}, onSuccess, onFailure);
        });
        ASSERT_TRUE(changed.error) << name;
        // Both faults give the caller the same code, so the code does not reveal whether the
        // change was made.
        EXPECT_EQ(changed.error->code, ErrorCode::Unavailable);
    }
    auto restarted = Embedded();
    // With a user already on the device, signing in anonymously gives that user back instead of
    // creating another.
    auto answer = SignIn(*restarted);
    ASSERT_TRUE(answer.value);
    EXPECT_EQ(answer.value->user.uid, uid) << "the device kept its user through the faults";
    EXPECT_EQ(answer.value->user.displayName, "Stored");
}

}  // namespace
}  // namespace platform
