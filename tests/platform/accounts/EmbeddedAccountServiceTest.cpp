/*
 * Runs the embedded account service over a real account file in a temporary folder and checks the
 * answers, the stored bytes and the file modes. A call's answer arrives through callbacks while
 * the fixture's queue is pumped, so a test waits for it before looking at results. A second
 * service built on the same folder plays the part of a restart: it knows only what the first one
 * left on disk. The first must be destroyed before that, hence the inner scopes.
 */
#include "platform/accounts/EmbeddedAccountService.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/ServiceAwait.h"
#include "platform/TempDir.h"
#include "platform/accounts/AccountDatabase.h"

namespace platform::accounts {
namespace {

using platform::testing::Answer;
using platform::testing::Await;

class EmbeddedAccountServiceTest : public ::testing::Test {
protected:
    std::filesystem::path File() const { return dir.Path() / EmbeddedAccountService::kFileName; }
    Answer<SignInResult> SignIn(AccountService& service) {
        return Await<SignInResult>(
            queue, [&](auto onSuccess, auto onFailure) { service.SignInAnonymously(onSuccess, onFailure); });
    }
    Answer<IdToken> Token(AccountService& service) {
        return Await<IdToken>(
            queue, [&](auto onSuccess, auto onFailure) { service.GetIdToken(false, onSuccess, onFailure); });
    }

    // Keeps only the permission bits: a regular file with mode 0100600 gives 0600. A failed stat
    // is reported but does not stop the test, and the zeroed struct then gives 0.
    static unsigned Mode(const std::filesystem::path& file) {
        struct stat info {};
        EXPECT_EQ(::stat(file.c_str(), &info), 0) << file;
        return info.st_mode & 0777;
    }
    // Reads in binary mode, so the search for a token sees the bytes exactly as stored.
    static std::string Bytes(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // The services are locals of the tests, so they are destroyed before this folder and the queue
    // they were given.
    platform::testing::TempDir dir;
    engine::MainThreadQueue queue;
};

TEST_F(EmbeddedAccountServiceTest, TheAccountFilesAreForTheirOwnerOnly) {
    // The file exists beforehand with mode 0744, so the service has to narrow the rights of a file
    // it did not create.
    std::ofstream(File()).close();
    std::filesystem::permissions(File(), std::filesystem::perms::owner_all |
                                             std::filesystem::perms::group_read |
                                             std::filesystem::perms::others_read);
    EmbeddedAccountService service(queue, {dir.Path(), nullptr, nullptr});
    ASSERT_TRUE(SignIn(service).value);

    EXPECT_EQ(Mode(File()), 0600u) << "a file made with wider rights is narrowed";
    // The suffix is joined to the string, because the path operator would look for "-wal" inside a
    // folder.
    const auto log = std::filesystem::path(File().string() + "-wal");
    ASSERT_TRUE(std::filesystem::exists(log));
    EXPECT_EQ(Mode(log), 0600u);
}

TEST_F(EmbeddedAccountServiceTest, IdTokensDieWithTheServiceAndSignOutEndsTheRefreshToken) {
    std::string idToken;
    {
        EmbeddedAccountService service(queue, {dir.Path(), nullptr, nullptr});
        ASSERT_TRUE(SignIn(service).value);
        auto token = Token(service);
        ASSERT_TRUE(token.value);
        idToken = token.value->token;
        EXPECT_EQ(Bytes(File()).find(idToken), std::string::npos) << "an ID token is never written down";
        // The log is searched as well, since a write may be there and not yet in the main file.
        EXPECT_EQ(Bytes(File().string() + "-wal").find(idToken), std::string::npos);
    }

    // This database object is a temporary and is gone at the end of the statement, before the next
    // service opens the file.
    const std::string refreshToken = AccountDatabase(File()).DeviceRefreshToken().value();
    {
        EmbeddedAccountService restarted(queue, {dir.Path(), nullptr, nullptr});
        auto old = Await<AccountUser>(
            queue, [&](auto onSuccess, auto onFailure) { restarted.LookUp(idToken, onSuccess, onFailure); });
        ASSERT_TRUE(old.error) << "the ID token of an earlier run is refused";
        EXPECT_NE(old.error->ErrorMessage.find("INVALID_ID_TOKEN"), std::string::npos)
            << old.error->ErrorMessage;
        auto fresh = Token(restarted);
        ASSERT_TRUE(fresh.value) << "the refresh token kept in the file gives a new one";
        EXPECT_NE(fresh.value->token, idToken);
        restarted.SignOut();
    }
    // Opened after the service is gone, so both checks read what the sign-out left on disk: the
    // device holds no token, and the old token's value finds no account either.
    AccountDatabase database(File());
    EXPECT_FALSE(database.DeviceRefreshToken());
    EXPECT_FALSE(database.ByRefreshToken(refreshToken)) << "a signed-out refresh token no longer signs in";
}

TEST_F(EmbeddedAccountServiceTest, TwoSignInsSentTogetherMakeOneAccount) {
    EmbeddedAccountService service(queue, {dir.Path(), nullptr, nullptr});
    Answer<SignInResult> first;
    Answer<SignInResult> second;
    for (auto* answer : {&first, &second}) {
        // The pointer is captured by value because the loop variable changes with each round. Both
        // calls go out before the queue is pumped here, so the second cannot wait for the first
        // one's answer.
        service.SignInAnonymously([answer](const SignInResult& result) { answer->value = result; },
                                  [answer](const ServiceError& error) { answer->error = error; });
    }
    platform::testing::PumpUntil(queue, [&] { return first.Done() && second.Done(); });
    ASSERT_TRUE(first.value && second.value);
    EXPECT_TRUE(first.value->isNewUser);
    EXPECT_FALSE(second.value->isNewUser);
    EXPECT_EQ(second.value->user.uid, first.value->user.uid);
    EXPECT_EQ(service.CurrentUser()->uid, first.value->user.uid);
}

TEST_F(EmbeddedAccountServiceTest, ASignOutWhileASignInIsUnderWayWins) {
    {
        EmbeddedAccountService service(queue, {dir.Path(), nullptr, nullptr});
        Answer<SignInResult> answer;
        service.SignInAnonymously([&](const SignInResult& result) { answer.value = result; },
                                  [&](const ServiceError& error) { answer.error = error; });
        // Signing out before the queue is pumped catches the sign-in with its answer undelivered.
        // The caller must still get an answer, an Aborted error, and not silence.
        service.SignOut();
        platform::testing::PumpUntil(queue, [&] { return answer.Done(); });
        ASSERT_TRUE(answer.error);
        EXPECT_EQ(answer.error->code, ErrorCode::Aborted);
        EXPECT_FALSE(service.CurrentUser());
    }
    // A restart shows that the aborted sign-in left no signed-in user on disk either.
    EmbeddedAccountService restarted(queue, {dir.Path(), nullptr, nullptr});
    EXPECT_FALSE(restarted.CurrentUser());
}

TEST_F(EmbeddedAccountServiceTest, AnAccountFileThatCannotBeOpenedMakesEveryCallFailForGood) {
    // A plain file stands where the folder should be, so no file can be opened or created below
    // it.
    const auto notAFolder = dir.Path() / "plain-file";
    std::ofstream(notAFolder) << "x";
    EmbeddedAccountService service(queue, {notAFolder, nullptr, nullptr});
    // Construction does not throw; the failure shows up as no current user and as a permanent
    // error on the sign-in.
    EXPECT_FALSE(service.CurrentUser());
    auto answer = SignIn(service);
    ASSERT_TRUE(answer.error);
    EXPECT_EQ(answer.error->code, ErrorCode::StoreUnusable);
    EXPECT_TRUE(answer.error->Permanent());
    EXPECT_NE(answer.error->ErrorMessage.find("account service unavailable"), std::string::npos);
}

}  // namespace
}  // namespace platform::accounts
