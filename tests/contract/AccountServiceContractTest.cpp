/*
 * Holds every account service to one set of rules, whether it runs in the process, behind a fault
 * wrapper or on a server. Each test opens a service over a temporary folder, makes a call through
 * a fixture helper that waits for the callback, and checks the value or the error it gets. Opening
 * again over the same folder stands for a restart, and another folder for an unrelated service.
 * Time moves only when a test advances the clock, so expiry is tested without waiting.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "contract/CallProbe.h"
#include "contract/LocalServer.h"
#include "contract/SocialAccounts.h"
#include "engine/net/CurlHttpClient.h"
#include "platform/ServiceAwait.h"
#include "platform/TempDir.h"
#include "platform/accounts/AccountService.h"
#include "platform/accounts/EmbeddedAccountService.h"
#include "platform/faults/FaultyAccountService.h"
#include "platform/network/NetworkAccountService.h"

namespace platform::accounts {
namespace {

using platform::testing::Answer;
using platform::testing::Await;
using TimePoint = std::chrono::system_clock::time_point;

// What an implementation is made over: a fresh folder (made again over the same folder, it is the same
// service after a restart), the clock its tokens expire by, and whose social access token is whose.
struct AccountWorld {
    // A reference, so the queue must outlive the services made over it; the fixture owns it and
    // the tests hold their services as locals.
    engine::MainThreadQueue& queue;
    std::filesystem::path folder;
    std::function<TimePoint()> clock;
    // Gives the user a social token belongs to, or nothing for a token it does not know.
    std::function<std::optional<std::string>(const std::string& accessToken)> socialTokenCheck;
};

struct AccountImplementation {
    std::string name;
    // Open passes a temporary AccountWorld, so a factory copies the folder and the functions into
    // the service's options and keeps no reference to the struct itself.
    std::function<std::unique_ptr<AccountService>(const AccountWorld&)> make;
    // Made over a pillarhop-server of the folder's own, which needs the test cluster; its social
    // network is the server's own social accounts.
    bool needsServer = false;
    // Whether the service itself (not only its client) keeps time by the test's clock, so that moving
    // the clock expires the tokens it checks. A server keeps the real time.
    bool serviceFollowsTheClock = true;
};

// GoogleTest finds this by argument lookup and prints the name for a parameter, where it would
// otherwise dump the object's bytes.
void PrintTo(const AccountImplementation& implementation, std::ostream* out) { *out << implementation.name; }

// Moved by the test, read by the service on its own threads.
class TestClock {
public:
    // Reads the system time once, at construction, and from then on stands still between calls to
    // Advance. Two calls with no Advance between them give the same instant, so a test can work
    // out the exact time left on a token.
    TimePoint Now() const { return start_ + std::chrono::seconds(seconds_.load()); }
    void Advance(std::chrono::seconds by) { seconds_ += by.count(); }

private:
    const TimePoint start_ = std::chrono::system_clock::now();
    // Atomic because Advance runs on the test's thread while services read the time on theirs;
    // start_ is const and needs no such care.
    std::atomic<std::int64_t> seconds_{0};
};

class AccountServiceContract : public ::testing::TestWithParam<AccountImplementation> {
protected:
    // Both outcomes keep the test body from running. With the environment variable set to
    // anything, even an empty value, a missing cluster is a failure, so a run that is meant to
    // cover the server cannot pass by skipping it.
    void SetUp() override {
        if (GetParam().needsServer && !platform::testing::LocalServer::Available()) {
            if (std::getenv("PILLARHOP_REQUIRE_TEST_SERVER"))
                FAIL() << "no test cluster: run through with-test-server.sh";
            GTEST_SKIP() << "no test cluster: run through scripts/with-test-server.sh";
        }
    }

    // The clock function captures the fixture, so moving clock later is seen by services that are
    // already open. The social check is passed to every factory, but OverTheWire does not use it,
    // since there the server checks the credentials.
    std::unique_ptr<AccountService> Open(const platform::testing::TempDir& folder) {
        return GetParam().make(AccountWorld{queue, folder.Path(), [this] { return clock.Now(); },
                                            &platform::testing::TokenIsUserAccounts::UserOf});
    }
    // The social network the service checks the credentials of `folder`'s service with.
    platform::testing::SocialAccounts& Social(const platform::testing::TempDir& folder) {
        if (!GetParam().needsServer) return localAccounts;
        // The first use of a folder inserts a null pointer, which is then filled; later uses
        // return the same object. The reference stays good as the map grows, because the accounts
        // live behind a unique_ptr.
        auto& accounts = serverAccounts[folder.Path()];
        if (!accounts)
            accounts = std::make_unique<platform::testing::ServerSocialAccounts>(
                platform::testing::LocalServer::ForFolder(folder.Path()));
        return *accounts;
    }
    // Issued by the social accounts that belong to dir, so this token and Bob's are meant for
    // services opened over dir and not over a second folder.
    std::string AnnToken() { return Social(dir).Token("ann"); }
    std::string BobToken() { return Social(dir).Token("bob"); }

    // This helper and the four after it turn a callback call into a plain return value: Await
    // supplies the two handlers and works the queue until one has answered. Capturing by reference
    // is enough, as the lambda is used before Await returns. The Answer holds either value or
    // error, so tests assert the one they expect before reading it.
    Answer<SignInResult> SignIn(AccountService& service) {
        return Await<SignInResult>(
            queue, [&](auto onSuccess, auto onFailure) { service.SignInAnonymously(onSuccess, onFailure); });
    }
    Answer<AccountUser> Update(AccountService& service, const UserProfile& profile) {
        return Await<AccountUser>(queue, [&](auto onSuccess, auto onFailure) {
            service.UpdateUserProfile(profile, onSuccess, onFailure);
        });
    }
    Answer<AccountUser> Link(AccountService& service, const Credential& credential) {
        return Await<AccountUser>(queue, [&](auto onSuccess, auto onFailure) {
            service.LinkWithCredential(credential, onSuccess, onFailure);
        });
    }
    Answer<IdToken> Token(AccountService& service, bool forceRefresh) {
        return Await<IdToken>(queue, [&](auto onSuccess, auto onFailure) {
            service.GetIdToken(forceRefresh, onSuccess, onFailure);
        });
    }
    Answer<AccountUser> LookUp(AccountService& service, const std::string& idToken) {
        return Await<AccountUser>(
            queue, [&](auto onSuccess, auto onFailure) { service.LookUp(idToken, onSuccess, onFailure); });
    }

    // Text for a failed assertion; it copes with an empty error, since the message may be built
    // when neither part of an Answer is set.
    static std::string Why(const std::optional<ServiceError>& error) {
        return error ? error->ErrorMessage : "(no error)";
    }

    // Shared by all services a test opens, so working it for one also delivers answers that are
    // due from another.
    engine::MainThreadQueue queue;
    platform::testing::TempDir dir;
    TestClock clock;
    platform::testing::TokenIsUserAccounts localAccounts;
    // Filled by Social on demand, and left empty for implementations that need no server.
    std::map<std::filesystem::path, std::unique_ptr<platform::testing::SocialAccounts>> serverAccounts;
};

TEST_P(AccountServiceContract, AnAnonymousSignUpGivesAUidAndATokenThatNamesIt) {
    auto service = Open(dir);
    EXPECT_FALSE(service->CurrentUser());

    auto signUp = SignIn(*service);
    ASSERT_TRUE(signUp.value) << Why(signUp.error);
    // A copy, so the first sign-in's uid can be compared with the one given by the second sign-in
    // below.
    const AccountUser user = signUp.value->user;
    EXPECT_FALSE(user.uid.empty());
    EXPECT_TRUE(signUp.value->isNewUser);
    EXPECT_TRUE(user.isAnonymous);
    ASSERT_TRUE(service->CurrentUser());
    EXPECT_EQ(service->CurrentUser()->uid, user.uid);

    auto token = Token(*service, false);
    ASSERT_TRUE(token.value) << Why(token.error);
    EXPECT_FALSE(token.value->token.empty());
    EXPECT_GT(token.value->expiresAt, clock.Now());
    // Goes round through the token: the service must find the same account from the token text
    // alone.
    auto owner = LookUp(*service, token.value->token);
    ASSERT_TRUE(owner.value) << Why(owner.error);
    EXPECT_EQ(owner.value->uid, user.uid);

    auto again = SignIn(*service);
    ASSERT_TRUE(again.value) << Why(again.error);
    EXPECT_EQ(again.value->user.uid, user.uid) << "a signed-in device gets no second account";
    EXPECT_FALSE(again.value->isNewUser);
}

// Checks when the callbacks come and how often, not what they say: success and failure both count
// as an answer. The list therefore mixes calls that should work with ones that must be refused,
// because a refusal found early is where an answer could slip out before the call returns.
TEST_P(AccountServiceContract, EveryCallAnswersOnceOnTheMainThreadAfterItReturned) {
    using Start = std::function<void(AccountService&, std::function<void()> answered)>;
    struct Call {
        const char* name;
        // Chooses which of the two services gets the call, the one with a user or the one that was
        // never signed in.
        bool signedIn;
        Start start;
    };
    const std::string annToken = AnnToken();
    const std::vector<Call> calls = {
        {"sign-in", true,
         [](AccountService& s, auto answered) {
             s.SignInAnonymously([answered](const auto&) { answered(); },
                                 [answered](const auto&) { answered(); });
         }},
        {"profile update", true,
         [](AccountService& s, auto answered) {
             s.UpdateUserProfile(
                 {"Ann", std::nullopt}, [answered](const auto&) { answered(); },
                 [answered](const auto&) { answered(); });
         }},
        {"link", true,
         [annToken](AccountService& s, auto answered) {
             s.LinkWithCredential(
                 FacebookCredential(annToken), [answered](const auto&) { answered(); },
                 [answered](const auto&) { answered(); });
         }},
        {"refused link", true,
         [](AccountService& s, auto answered) {
             s.LinkWithCredential(
                 FacebookCredential("unknown"), [answered](const auto&) { answered(); },
                 [answered](const auto&) { answered(); });
         }},
        {"refreshed token", true,
         [](AccountService& s, auto answered) {
             s.GetIdToken(
                 true, [answered](const auto&) { answered(); }, [answered](const auto&) { answered(); });
         }},
        {"look-up of a forged token", true,
         [](AccountService& s, auto answered) {
             s.LookUp(
                 "forged", [answered](const auto&) { answered(); }, [answered](const auto&) { answered(); });
         }},
        {"profile update without a user", false,
         [](AccountService& s, auto answered) {
             s.UpdateUserProfile(
                 {"Ann", std::nullopt}, [answered](const auto&) { answered(); },
                 [answered](const auto&) { answered(); });
         }},
        {"token without a user", false,
         [](AccountService& s, auto answered) {
             s.GetIdToken(
                 false, [answered](const auto&) { answered(); }, [answered](const auto&) { answered(); });
         }},
    };

    auto signedIn = Open(dir);
    ASSERT_TRUE(SignIn(*signedIn).value);
    // A folder of its own, as a service over dir would share the signed-in user's stored account.
    platform::testing::TempDir otherDir;
    auto signedOut = Open(otherDir);

    // Sized once and never grown, because the callbacks keep references to its elements.
    std::vector<platform::testing::CallProbe> probes(calls.size());
    for (std::size_t i = 0; i < calls.size(); ++i) {
        // The calls are started one after another without waiting, so they overlap. Returned is
        // marked straight after each start, which lets the probe tell an answer given inside the
        // call from a later one.
        calls[i].start(calls[i].signedIn ? *signedIn : *signedOut,
                       [&probe = probes[i]] { probe.Answered(); });
        probes[i].Returned();
    }
    // Lets the outstanding answers arrive before the probes are judged; without it a slow answer
    // would look like a missing one.
    platform::testing::Settle(queue);
    for (std::size_t i = 0; i < calls.size(); ++i) probes[i].ExpectOneLateAnswer(calls[i].name);
}

TEST_P(AccountServiceContract, AProfileUpdatePersistsAcrossARestart) {
    // Declared outside the block so that it outlives the first service, which must be gone before
    // the folder is opened again.
    std::string uid;
    {
        auto service = Open(dir);
        auto signUp = SignIn(*service);
        ASSERT_TRUE(signUp.value) << Why(signUp.error);
        uid = signUp.value->user.uid;
        auto updated = Update(*service, {"Ann", "https://example.com/ann.png"});
        ASSERT_TRUE(updated.value) << Why(updated.error);
        EXPECT_EQ(updated.value->displayName, "Ann");
        EXPECT_EQ(updated.value->photoUrl, "https://example.com/ann.png");
        EXPECT_EQ(service->CurrentUser()->displayName, "Ann");
    }

    auto restarted = Open(dir);
    ASSERT_TRUE(restarted->CurrentUser()) << "the device keeps its account across starts";
    EXPECT_EQ(restarted->CurrentUser()->uid, uid);
    EXPECT_EQ(restarted->CurrentUser()->displayName, "Ann");
    EXPECT_EQ(restarted->CurrentUser()->photoUrl, "https://example.com/ann.png");

    // The two updates show how a field is left alone or cleared. From "Ann" with a photo, {"Ann
    // B", nullopt} changes the name and keeps the photo; {nullopt, ""} then keeps "Ann B" and
    // stores an empty photo address. An empty string is a value, and only nullopt means no change.
    auto renamed = Update(*restarted, {"Ann B", std::nullopt});
    ASSERT_TRUE(renamed.value) << Why(renamed.error);
    EXPECT_EQ(renamed.value->displayName, "Ann B");
    EXPECT_EQ(renamed.value->photoUrl, "https://example.com/ann.png") << "an absent field keeps its value";
    auto cleared = Update(*restarted, {std::nullopt, ""});
    ASSERT_TRUE(cleared.value) << Why(cleared.error);
    EXPECT_EQ(cleared.value->displayName, "Ann B");
    EXPECT_EQ(cleared.value->photoUrl, "");

    // CurrentUser shows what the device holds; looking the account up by its token checks that the
    // service has the new name too.
    auto token = Token(*restarted, false);
    ASSERT_TRUE(token.value) << Why(token.error);
    auto stored = LookUp(*restarted, token.value->token);
    ASSERT_TRUE(stored.value) << Why(stored.error);
    EXPECT_EQ(stored.value->uid, uid);
    EXPECT_EQ(stored.value->displayName, "Ann B");
}

TEST_P(AccountServiceContract, TokensItDidNotIssueOrThatExpiredAreRefused) {
    auto service = Open(dir);
    ASSERT_TRUE(SignIn(*service).value);
    auto held = Token(*service, false);
    ASSERT_TRUE(held.value) << Why(held.error);

    // A token that is valid where it was issued, so a refusal here shows that services tell their
    // own tokens from those of others.
    platform::testing::TempDir otherDir;
    auto other = Open(otherDir);
    ASSERT_TRUE(SignIn(*other).value);
    auto foreign = Token(*other, false);
    ASSERT_TRUE(foreign.value) << Why(foreign.error);

    std::string forged = held.value->token;
    // Changes the last character and keeps the length. A final 'a' becomes 'b' and anything else
    // becomes 'a', so the result always differs from the real token. back() needs a token that is
    // not empty.
    forged.back() = forged.back() == 'a' ? 'b' : 'a';
    const std::vector<std::pair<const char*, std::string>> refused = {
        {"a token of another service", foreign.value->token},
        {"a forged token", forged},
        {"no token", ""},
    };
    for (const auto& [what, token] : refused) {
        auto answer = LookUp(*service, token);
        ASSERT_TRUE(answer.error) << what << " was accepted";
        EXPECT_EQ(answer.error->code, ErrorCode::NotAuthenticated) << what;
    }

    // The cast drops the part of a second, and the added second makes up for it. With 3599.4
    // seconds left the clock moves 3599 + 1 = 3600, which is 0.6 past expiry; without the extra
    // second the token would still hold for 0.4.
    clock.Advance(std::chrono::duration_cast<std::chrono::seconds>(held.value->expiresAt - clock.Now()) +
                  std::chrono::seconds(1));
    // A server on real time still accepts the old token, as only the client's clock has moved, so
    // this part is left out for it. The renewal below applies to all, because the client side
    // decides that by the test's clock.
    if (GetParam().serviceFollowsTheClock) {
        auto expired = LookUp(*service, held.value->token);
        ASSERT_TRUE(expired.error) << "an expired token was accepted";
        EXPECT_EQ(expired.error->code, ErrorCode::NotAuthenticated);
    }

    auto renewed = Token(*service, false);
    ASSERT_TRUE(renewed.value) << Why(renewed.error);
    EXPECT_NE(renewed.value->token, held.value->token);
    EXPECT_GT(renewed.value->expiresAt, clock.Now());
    EXPECT_TRUE(LookUp(*service, renewed.value->token).value);
    EXPECT_TRUE(Update(*service, {"After expiry", std::nullopt}).value) << "calls renew an expired token";
}

// Follows three tokens: the one held after sign-in, one forced by a refresh, and one renewed
// unasked near expiry. A plain request must return the forced token again while it has time left,
// so renewal depends on the remaining time and not on each call.
TEST_P(AccountServiceContract, ARefreshGivesAWorkingTokenAndHappensBeforeExpiry) {
    auto service = Open(dir);
    auto signUp = SignIn(*service);
    ASSERT_TRUE(signUp.value) << Why(signUp.error);
    auto held = Token(*service, false);
    ASSERT_TRUE(held.value) << Why(held.error);

    auto refreshed = Token(*service, true);
    ASSERT_TRUE(refreshed.value) << Why(refreshed.error);
    EXPECT_NE(refreshed.value->token, held.value->token);
    auto owner = LookUp(*service, refreshed.value->token);
    ASSERT_TRUE(owner.value) << Why(owner.error);
    EXPECT_EQ(owner.value->uid, signUp.value->user.uid);
    auto kept = Token(*service, false);
    ASSERT_TRUE(kept.value);
    EXPECT_EQ(kept.value->token, refreshed.value->token) << "a fresh token is used while it holds";

    // Stops short of expiry, with at least 60 and less than 61 seconds left: from 3599.4 the clock
    // moves 3599 - 60 = 3539 and leaves 60.4. The token is still valid there, so a new one shows
    // that renewal comes ahead of time. This needs tokens that live longer than a minute.
    clock.Advance(std::chrono::duration_cast<std::chrono::seconds>(refreshed.value->expiresAt - clock.Now()) -
                  std::chrono::seconds(60));
    auto nearExpiry = Token(*service, false);
    ASSERT_TRUE(nearExpiry.value) << Why(nearExpiry.error);
    EXPECT_NE(nearExpiry.value->token, refreshed.value->token) << "a token about to expire is renewed";
    EXPECT_GT(nearExpiry.value->expiresAt, refreshed.value->expiresAt);
    EXPECT_TRUE(LookUp(*service, nearExpiry.value->token).value);
}

TEST_P(AccountServiceContract, CallsThatNeedAUserFailWithoutOne) {
    std::string firstUid;
    {
        auto service = Open(dir);
        auto update = Update(*service, {"Ann", std::nullopt});
        ASSERT_TRUE(update.error);
        EXPECT_EQ(update.error->code, ErrorCode::NotAuthenticated);
        // The credential is a good one, so the missing user is the only reason for the refusal. A
        // bad token would give InvalidArgument in the linking test.
        auto link = Link(*service, FacebookCredential(AnnToken()));
        ASSERT_TRUE(link.error);
        EXPECT_EQ(link.error->code, ErrorCode::NotAuthenticated);
        auto token = Token(*service, false);
        ASSERT_TRUE(token.error);
        EXPECT_EQ(token.error->code, ErrorCode::NotAuthenticated);

        auto signUp = SignIn(*service);
        ASSERT_TRUE(signUp.value) << Why(signUp.error);
        firstUid = signUp.value->user.uid;
        // Has no callback and is not awaited: the user must be gone by the next line.
        service->SignOut();
        EXPECT_FALSE(service->CurrentUser()) << "sign-out takes effect at once";
        auto afterSignOut = Update(*service, {"Ann", std::nullopt});
        ASSERT_TRUE(afterSignOut.error);
        EXPECT_EQ(afterSignOut.error->code, ErrorCode::NotAuthenticated);
    }

    auto restarted = Open(dir);
    EXPECT_FALSE(restarted->CurrentUser()) << "a sign-out lasts across starts";
    // Signing in after a sign-out makes a new account and does not bring back the old one, even
    // over the same folder, so the uid must differ from firstUid.
    auto next = SignIn(*restarted);
    ASSERT_TRUE(next.value) << Why(next.error);
    EXPECT_TRUE(next.value->isNewUser);
    EXPECT_NE(next.value->user.uid, firstUid);
}

TEST_P(AccountServiceContract, LinkingTiesOneSocialIdentityToOneAccount) {
    // The one identity expected after linking: the provider's id with Ann's id in the social
    // accounts of this service.
    const std::vector<ProviderUserInfo> ann = {{kFacebookProviderId, Social(dir).Id("ann")}};
    // Compares the lists in order, by provider id and raw id, and takes no account of other
    // fields. The size check comes first so that the index stays within both lists; one identity
    // against an empty list is false.
    auto sameProviders = [](const std::vector<ProviderUserInfo>& a, const std::vector<ProviderUserInfo>& b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (a[i].providerId != b[i].providerId || a[i].rawId != b[i].rawId) return false;
        }
        return true;
    };
    {
        auto service = Open(dir);
        ASSERT_TRUE(SignIn(*service).value);
        // Tried before the good credential, so that the check after it can show the account is
        // still anonymous and a failed link left no trace.
        auto refused = Link(*service, FacebookCredential("not-a-token-the-provider-knows"));
        ASSERT_TRUE(refused.error);
        EXPECT_EQ(refused.error->code, ErrorCode::InvalidArgument);
        EXPECT_TRUE(service->CurrentUser()->isAnonymous);

        auto linked = Link(*service, FacebookCredential(AnnToken()));
        ASSERT_TRUE(linked.value) << Why(linked.error);
        EXPECT_TRUE(sameProviders(linked.value->providers, ann));
        EXPECT_FALSE(linked.value->isAnonymous);
        EXPECT_TRUE(sameProviders(service->CurrentUser()->providers, ann));
        EXPECT_TRUE(Link(*service, FacebookCredential(AnnToken())).value) << "linking again changes nothing";

        // Bob's identity is free, so the refusal comes from the account already holding one of
        // this provider. The error is the same AlreadyExists as for an identity that another
        // account owns.
        auto second = Link(*service, FacebookCredential(BobToken()));
        ASSERT_TRUE(second.error) << "an account holds one identity of a provider";
        EXPECT_EQ(second.error->code, ErrorCode::AlreadyExists);
        EXPECT_TRUE(sameProviders(service->CurrentUser()->providers, ann));
    }

    auto restarted = Open(dir);
    ASSERT_TRUE(restarted->CurrentUser());
    EXPECT_TRUE(sameProviders(restarted->CurrentUser()->providers, ann));

    // The new sign-in gives a second account in the same service, while Ann's identity stays with
    // the first. Signing out does not release it, so the claim below must fail.
    restarted->SignOut();
    ASSERT_TRUE(SignIn(*restarted).value);
    auto claimed = Link(*restarted, FacebookCredential(AnnToken()));
    ASSERT_TRUE(claimed.error) << "an identity belongs to one account";
    EXPECT_EQ(claimed.error->code, ErrorCode::AlreadyExists);
    EXPECT_TRUE(restarted->CurrentUser()->providers.empty());
    // Asks the service as well as the device, since a client could hide a link that the service
    // had stored before refusing.
    auto token = Token(*restarted, false);
    ASSERT_TRUE(token.value);
    auto stored = LookUp(*restarted, token.value->token);
    ASSERT_TRUE(stored.value);
    EXPECT_TRUE(stored.value->isAnonymous) << "a refused link stores nothing";
}

// The service in the process, given the folder, the clock and the social check of the world as
// they are. It is also the inner service of the wrapped variant.
std::unique_ptr<AccountService> Embedded(const AccountWorld& world) {
    return std::make_unique<EmbeddedAccountService>(
        world.queue, EmbeddedAccountService::Options{world.folder, world.clock, world.socialTokenCheck});
}

// The fault wrapper with no faults set must not change a thing.
std::unique_ptr<AccountService> EmbeddedInAFaultWrapper(const AccountWorld& world) {
    // The wrapper takes ownership of the inner service, and the empty braces stand for the default
    // fault settings.
    return std::make_unique<FaultyAccountService>(Embedded(world),
                                                  FaultInjector::Make(world.queue, {}, "account service"));
}

// The network client against a pillarhop-server of the folder's own; the client decides by the test's
// clock when to renew its token.
std::unique_ptr<AccountService> OverTheWire(const AccountWorld& world) {
    // Looked up by the same folder that Social uses, so the server that checks a credential is the
    // one whose social accounts issued it.
    auto& server = platform::testing::LocalServer::ForFolder(world.folder);
    NetworkAccountService::Options options;
    options.accountsUrl = server.Url();
    options.apiKey = "contract-web-key";
    // The client keeps its own state in the folder, which is how a second client over it finds the
    // signed-in user after a restart.
    options.dataDir = world.folder;
    options.clock = world.clock;
    return std::make_unique<NetworkAccountService>(
        world.queue, std::make_shared<engine::CurlHttpClient>(world.queue), std::move(options));
}

// An entry here runs every test above against one more implementation. The first two keep the
// defaults, no server and a service that follows the clock; the last sets needsServer to true and
// serviceFollowsTheClock to false. The names become part of the test names, so they must be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Implementations, AccountServiceContract,
    ::testing::Values(AccountImplementation{"Embedded", Embedded},
                      AccountImplementation{"EmbeddedInAFaultWrapper", EmbeddedInAFaultWrapper},
                      AccountImplementation{"OverTheWire", OverTheWire, true, false}),
    [](const ::testing::TestParamInfo<AccountImplementation>& info) { return info.param.name; });

}  // namespace
}  // namespace platform::accounts
