/*
 * Runs the four embedded services over damaged store files and checks that each one recovers. A
 * table gives every service's file name and one call through it, and each is paired with five
 * kinds of damage. A case makes a healthy store, damages it, then starts the service twice more:
 * the first start must move the damaged file aside and answer, the second must reuse the fresh
 * store.
 */
#include "platform/common/OpenOrSetAside.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/LogCapture.h"
#include "platform/DamagedFiles.h"
#include "platform/ServiceAwait.h"
#include "platform/TempDir.h"
#include "platform/accounts/EmbeddedAccountService.h"
#include "platform/backend/BackendServer.h"
#include "platform/backend/EmbeddedGameBackend.h"
#include "platform/docdb/EmbeddedDocumentDatabase.h"
#include "platform/social/EmbeddedSocialProvider.h"

namespace platform {
namespace {

using testing::Await;
using testing::Damage;

// One embedded service over a data folder: its file, and one call through it answering whether it went
// through (with the error's text when it did not).
struct EmbeddedService {
    const char* name;
    const char* file;
    // Builds the service, makes one call and destroys the service before returning. Each use is
    // therefore a new start on the folder, and the service is gone before the test damages its
    // file.
    std::function<std::string(engine::MainThreadQueue&, const std::filesystem::path&)> call;
};

// Maps a missing error to empty text, so the test can compare the result of every service in the
// same way.
std::string Failure(const std::optional<ServiceError>& error) { return error ? error->ErrorMessage : ""; }

const EmbeddedService kServices[] = {
    {"backend", backend::BackendServer::kFileName,
     [](engine::MainThreadQueue& queue, const std::filesystem::path& dir) {
         backend::EmbeddedGameBackend service(queue, {dir, "PILLAR"});
         return Failure(
             Await<backend::LoginResult>(queue, [&](auto onSuccess, auto onFailure) {
                 // Account creation is allowed, so the call can succeed both on the first store
                 // and on the empty one that replaces it.
                 service.LoginWithAndroidDeviceID({"PILLAR", "device-1", true, {}}, onSuccess, onFailure);
             }).error);
     }},
    {"documents", docdb::EmbeddedDocumentDatabase::kFileName,
     [](engine::MainThreadQueue& queue, const std::filesystem::path& dir) {
         docdb::EmbeddedDocumentDatabase service(queue, {dir, PILLARHOP_ASSETS_DIR, {}});
         return Failure(Await<docdb::DocumentSnapshot>(queue, [&](auto onSuccess, auto onFailure) {
                            service.Get("Catalog", "Items", onSuccess, onFailure);
                        }).error);
     }},
    {"accounts", accounts::EmbeddedAccountService::kFileName,
     [](engine::MainThreadQueue& queue, const std::filesystem::path& dir) {
         accounts::EmbeddedAccountService service(queue, {dir, nullptr, nullptr});
         return Failure(Await<accounts::SignInResult>(queue, [&](auto onSuccess, auto onFailure) {
                            service.SignInAnonymously(onSuccess, onFailure);
                        }).error);
     }},
    {"social", social::SocialDatabase::kFileName,
     [](engine::MainThreadQueue& queue, const std::filesystem::path& dir) {
         auto dialogs = std::make_shared<social::SocialDialogs>();
         // The handler answers from within itself, so the login completes without a user.
         dialogs->SetSignInDialog(
             [](const std::vector<std::string>&, const social::SocialDialogs::SignInAnswered& answered) {
                 answered({false, "Ann"});
                 return true;
             });
         social::EmbeddedSocialProvider service(queue, {dir, dir / "pictures", nullptr, dialogs});
         std::optional<social::LoginResult> login;
         service.LogInWithReadPermissions({"public_profile"},
                                          [&](const social::LoginResult& result) { login = result; });
         // This login reports through one callback instead of a success and failure pair, so the
         // queue is pumped here until the result arrives.
         testing::PumpUntil(queue, [&] { return login.has_value(); });
         // A missing reply becomes a text of its own, so it fails the test instead of passing for
         // success.
         return login ? login->error : std::string("no reply");
     }},
};

struct Case {
    EmbeddedService service;
    Damage damage;
};

// Lets the test framework name the file and the damage when a case fails.
std::ostream& operator<<(std::ostream& out, const Case& c) {
    return out << c.service.file << ", " << c.damage;
}

// Crosses every service with every damage: 4 services times 5 damages gives 20 cases.
std::vector<Case> Cases() {
    std::vector<Case> cases;
    for (const auto& service : kServices)
        for (Damage damage :
             {Damage::Truncated, Damage::GarbledHeader, Damage::GarbledPage, Damage::Junk, Damage::Folder})
            cases.push_back({service, damage});
    return cases;
}

// Matches by prefix, so for "a.db" both "a.db.corrupt-1" and "a.db.corrupt-2" count, while "a.db"
// does not. Only the top level of the folder is searched, and a set-aside folder counts like a
// file, which the Folder damage needs.
std::vector<std::filesystem::path> SetAsideFiles(const std::filesystem::path& dir, const std::string& file) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().filename().string().rfind(file + ".corrupt-", 0) == 0) found.push_back(entry.path());
    return found;
}

class DamagedServiceFileTest : public ::testing::TestWithParam<Case> {
protected:
    engine::MainThreadQueue queue;
    testing::TempDir dir;
};

// A damaged store used to fail every call of the run (and the game retried them for good): now the file
// is kept aside under a new name, the log says so, and the service answers from a fresh store.
TEST_P(DamagedServiceFileTest, IsSetAsideWithALogLineAndAFreshStoreAnswers) {
    const EmbeddedService& service = GetParam().service;
    // This first call also creates the file to be damaged; without it the rest of the test would
    // prove nothing.
    ASSERT_EQ(service.call(queue, dir.Path()), "") << "the healthy store answers";
    testing::Inflict(GetParam().damage, dir.Path() / service.file);

    // Capturing starts only after the healthy run, so the count below covers the damaged start
    // alone.
    engine::testing::LogCapture log;
    EXPECT_EQ(service.call(queue, dir.Path()), "");
    const auto aside = SetAsideFiles(dir.Path(), service.file);
    // Must stop the test on a mismatch, because front() below needs an entry.
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(log.CountContaining("set aside as " + aside.front().string()), 1);
    EXPECT_EQ(service.call(queue, dir.Path()), "") << "the fresh store opens at the next start";
    // Still one after another start: the replacement store was opened as it was and not set aside
    // in its turn.
    EXPECT_EQ(SetAsideFiles(dir.Path(), service.file).size(), 1u);
}

// Test names join service and damage with an underscore, which keeps them unique across the 20
// cases.
INSTANTIATE_TEST_SUITE_P(Services, DamagedServiceFileTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) {
                             return std::string(info.param.service.name) + "_" +
                                    std::string(testing::DamageName(info.param.damage));
                         });

}  // namespace
}  // namespace platform
