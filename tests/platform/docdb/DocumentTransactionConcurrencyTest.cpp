/*
 * Checks that wallet transactions from two processes on one document file lose no update. The
 * parent writes a starting balance, forks two children that each run a batch of additions through
 * their own database object, waits for both and reads the total. Children report only through
 * their exit status, since their test results do not reach the parent.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "platform/ServiceAwait.h"
#include "platform/TempDir.h"
#include "platform/docdb/DocumentStore.h"
#include "platform/docdb/EmbeddedDocumentDatabase.h"
#include "platform/docdb/WalletTransaction.h"

namespace platform::docdb {
namespace {

const std::string kCollection = "PlayerId";
const std::string kPlayer = "Guest12345_0123456789ABCDEF";

using platform::testing::AddCoins;

class DocumentTransactionConcurrencyTest : public ::testing::Test {
protected:
    // The store is closed again on return, so no SQLite connection is open when the test forks;
    // one must not be carried into a child.
    void SetBalance(const std::string& coins) {
        DocumentStore store(dir.Path() / EmbeddedDocumentDatabase::kFileName);
        ASSERT_TRUE(store
                        .Set(kCollection, kPlayer,
                             DocMap{{"TotalCoin", DocValue(coins)}, {"Trophies", DocValue(4)}},
                             SetOptions::Overwrite)
                        .Ok());
    }
    std::string Balance() {
        DocumentStore store(dir.Path() / EmbeddedDocumentDatabase::kFileName);
        auto snapshot = store.Get(kCollection, kPlayer);
        EXPECT_TRUE(snapshot.Ok());
        // Each transaction changes the coins only, so a changed Trophies would mean the document
        // was replaced and not updated.
        EXPECT_EQ(snapshot.Value().data.at("Trophies"), DocValue(4)) << "other fields must survive";
        return *snapshot.Value().data.at("TotalCoin").AsText();
    }
    // Runs `amounts` as transactions through one database object with its own queue, as one game
    // process would; returns how many committed.
    int RunWallet(const std::vector<int>& amounts) {
        // Created inside the call, so each child builds its own queue and database after the fork
        // instead of inheriting the parent's.
        engine::MainThreadQueue queue;
        EmbeddedDocumentDatabase database(
            queue, {dir.Path(), PILLARHOP_ASSETS_DIR, std::vector<std::filesystem::path>{}});
        int answered = 0;
        int committed = 0;
        for (int amount : amounts) {
            database.RunTransaction(
                kCollection, kPlayer, AddCoins(amount),
                [&](const DocumentSnapshot&) {
                    ++answered;
                    ++committed;
                },
                [&](const ServiceError&) { ++answered; });
        }
        // Failures count as answers too, so one failed transaction cannot keep the loop waiting.
        // Every callback must have run before the return, as they write to locals of this
        // function.
        testing::PumpUntil(queue, [&] { return answered == static_cast<int>(amounts.size()); });
        return committed;
    }

    testing::TempDir dir;
};

TEST_F(DocumentTransactionConcurrencyTest, TwoProcessesAddingAtOnceLoseNoCoin) {
    SetBalance("0");
    constexpr int kAddsPerProcess = 200;
    std::vector<pid_t> children;
    for (int child = 0; child < 2; ++child) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The first child adds 1 and the second adds 2, 200 times each. Leaving through _exit
            // skips the fixture's destructors, so a child does not clean up the folder the others
            // still use.
            const int committed = RunWallet(std::vector<int>(kAddsPerProcess, child + 1));
            ::_exit(committed == kAddsPerProcess ? 0 : 1);
        }
        children.push_back(pid);
    }
    // Both children must have ended before the balance is read, or the total could still be
    // growing.
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a process lost a transaction";
    }
    // 200 * 1 + 200 * 2 = 600; an addition overwritten by the other process would leave less.
    EXPECT_EQ(Balance(), std::to_string(kAddsPerProcess * 1 + kAddsPerProcess * 2));
}

}  // namespace
}  // namespace platform::docdb
