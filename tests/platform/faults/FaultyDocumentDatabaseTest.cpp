/*
 * Checks what ends up stored when a document database answers through injected faults. The faulty
 * wrapper and a plain embedded database work on the same temporary folder, so the plain one can
 * read what really happened behind the answer the caller got. The unreachable and lost-reply tests
 * close the faulty database before reading; the latency test keeps both open at once, like two
 * clients of one store.
 */
#include "platform/faults/FaultyDocumentDatabase.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/ServiceAwait.h"
#include "platform/TempDir.h"
#include "platform/docdb/EmbeddedDocumentDatabase.h"

namespace platform {
namespace {

using namespace docdb;
using testing::Await;

class FaultyDocumentDatabaseTest : public ::testing::Test {
protected:
    std::unique_ptr<DocumentDatabase> Embedded() {
        return std::make_unique<EmbeddedDocumentDatabase>(
            queue, EmbeddedDocumentDatabase::Options{dir.Path(), PILLARHOP_ASSETS_DIR,
                                                     std::vector<std::filesystem::path>{}});
    }
    std::unique_ptr<DocumentDatabase> Faulty(FaultSettings faults) {
        return std::make_unique<FaultyDocumentDatabase>(
            Embedded(), FaultInjector::Make(queue, faults, "document database"));
    }
    testing::Answer<EmptyResult> Write(DocumentDatabase& database, const std::string& id,
                                       const std::string& coins) {
        return Await<EmptyResult>(queue, [&](auto onSuccess, auto onFailure) {
            // Coins are stored as text, and Merge leaves other fields of the document alone.
            database.Set("PlayerId", id, DocMap{{"TotalCoin", DocValue(coins)}}, SetOptions::Merge, onSuccess,
                         onFailure);
        });
    }
    DocumentSnapshot Read(DocumentDatabase& database, const std::string& id) {
        auto answer = Await<DocumentSnapshot>(queue, [&](auto onSuccess, auto onFailure) {
            database.Get("PlayerId", id, onSuccess, onFailure);
        });
        // If the read fails, the default snapshot is returned after the failure is noted, so a
        // caller's check runs on an empty document.
        EXPECT_TRUE(answer.value);
        return answer.value.value_or(DocumentSnapshot{});
    }

    testing::TempDir dir;
    engine::MainThreadQueue queue;
};

TEST_F(FaultyDocumentDatabaseTest, AnUnreachableWriteWritesNothing) {
    {
        auto failing = Faulty({0, 1.0, 0.0, 1});
        auto answer = Write(*failing, "p", "0");
        ASSERT_TRUE(answer.error);
        EXPECT_EQ(answer.error->code, ErrorCode::Unavailable);
        // Written out instead of taken from FaultInjector's constant, so a change to the wording
        // makes this test fail.
        EXPECT_EQ(answer.error->ErrorMessage, "service unavailable (injected fault)");
    }
    auto healthy = Embedded();
    EXPECT_FALSE(Read(*healthy, "p").exists);
}

TEST_F(FaultyDocumentDatabaseTest, AWriteWhoseReplyIsLostIsCommittedAndReportedFailed) {
    {
        auto losing = Faulty({0, 0.0, 1.0, 1});
        auto written = Write(*losing, "p", "10");
        ASSERT_TRUE(written.error);
        EXPECT_EQ(written.error->ErrorMessage, "service unavailable: the reply was lost (injected fault)");
        auto spent = Await<DocumentSnapshot>(queue, [&](auto onSuccess, auto onFailure) {
            // The decision ignores the snapshot and updates in any case, so the fault is the one
            // reason left for the error.
            losing->RunTransaction(
                "PlayerId", "p",
                [](const DocumentSnapshot&) {
                    return TransactionDecision::Update({{"TotalCoin", DocValue("4")}});
                },
                onSuccess, onFailure);
        });
        ASSERT_TRUE(spent.error);
        EXPECT_EQ(spent.error->code, ErrorCode::Unavailable);
    }
    auto healthy = Embedded();
    // The stored 4 comes from the transaction, so it was committed even though its caller was told
    // the service was unavailable.
    EXPECT_EQ(Read(*healthy, "p").data.at("TotalCoin"), DocValue("4"));
}

TEST_F(FaultyDocumentDatabaseTest, LatencyHoldsBackTheReplyNotTheWrite) {
    // The latency is long next to a write landing on a loaded machine, so the reads below see the write
    // well before the reply may arrive.
    auto slow = Faulty({3000, 0.0, 0.0, 0});
    // A second database on the same folder, without the delay, plays the other client.
    auto healthy = Embedded();
    bool answered = false;
    slow->Set(
        "PlayerId", "p", DocMap{{"TotalCoin", DocValue("7")}}, SetOptions::Overwrite,
        [&](const EmptyResult&) { answered = true; }, nullptr);
    DocumentSnapshot seen;
    // The loop gives up after 2.5 seconds, before the 3-second reply is due. Read pumps the shared
    // queue, so an early reply would run inside the loop, and checking `answered` catches it.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
    while (!seen.exists && !answered && std::chrono::steady_clock::now() < giveUp) seen = Read(*healthy, "p");
    EXPECT_TRUE(seen.exists) << "another client sees the write before the slow reply arrives";
    EXPECT_FALSE(answered);
    // Lets the callback, which writes to the local `answered`, run before the test ends and that
    // variable goes away.
    testing::PumpUntil(queue, [&] { return answered; });
    EXPECT_TRUE(answered);
}

}  // namespace
}  // namespace platform
