/*
 * Runs one set of behaviour tests against each DocumentDatabase implementation: the embedded one,
 * the embedded one in a fault wrapper, and the network client talking to a local server. The
 * fixture opens a client over a fresh folder and turns each callback call into one that waits for
 * its answer, so a test reads as plain steps. A second client over the same folder reaches the
 * same documents, which the tests of persistence and of concurrent wallets depend on. Factories at
 * the end build the implementations, and the server-backed row is skipped or failed when no test
 * cluster is there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "contract/LocalServer.h"
#include "engine/net/CurlHttpClient.h"
#include "platform/ServiceAwait.h"
#include "platform/TempDir.h"
#include "platform/docdb/DocumentDatabase.h"
#include "platform/docdb/EmbeddedDocumentDatabase.h"
#include "platform/docdb/WalletTransaction.h"
#include "platform/faults/FaultyDocumentDatabase.h"
#include "platform/network/NetworkDocumentDatabase.h"

namespace platform::docdb {
namespace {

using platform::testing::Answer;
using platform::testing::Await;

// What an implementation is made over: a fresh folder holding no documents (a second client made over
// the same folder talks to the same database) and the queue its answers come through.
struct DocumentWorld {
    // Only a reference, so the queue must outlive each database made over it.
    engine::MainThreadQueue& queue;
    std::filesystem::path folder;
};

struct DocumentImplementation {
    std::string name;
    std::function<std::unique_ptr<DocumentDatabase>(const DocumentWorld&)> make;
    // Made over a pillarhop-server of the test's own, which needs the test cluster.
    bool needsServer = false;
};

// Lets GoogleTest name the implementation in failure messages rather than dump the bytes of the
// struct.
void PrintTo(const DocumentImplementation& implementation, std::ostream* out) { *out << implementation.name; }

using platform::testing::AddCoins;

class DocumentDatabaseContract : public ::testing::TestWithParam<DocumentImplementation> {
protected:
    void SetUp() override {
        if (GetParam().needsServer && !platform::testing::LocalServer::Available()) {
            // The mere presence of the variable turns the skip into a failure, whatever its value.
            // A run that is meant to have the cluster then cannot pass quietly without it. Either
            // way the test body does not run.
            if (std::getenv("PILLARHOP_REQUIRE_TEST_SERVER"))
                FAIL() << "no test cluster: run through with-test-server.sh";
            GTEST_SKIP() << "no test cluster: run through scripts/with-test-server.sh";
        }
    }

    // Makes a further client over the same folder. The caller chooses the queue, so a client used
    // on another thread can answer there.
    std::unique_ptr<DocumentDatabase> Open(engine::MainThreadQueue& answers) {
        return GetParam().make({answers, dir.Path()});
    }
    // Opened at the first use rather than in SetUp, so a test skipped for want of a server never
    // builds a client. A test may replace `database`, and the helpers then use the new one.
    DocumentDatabase& Db() {
        if (!database) database = Open(queue);
        return *database;
    }

    Answer<DocumentSnapshot> Get(const std::string& collection, const std::string& id) {
        return Await<DocumentSnapshot>(
            queue, [&](auto onSuccess, auto onFailure) { Db().Get(collection, id, onSuccess, onFailure); });
    }
    // A missing document gives an empty map without failing the test, because a read of it
    // succeeds. Use Exists where the difference matters.
    DocMap Read(const std::string& collection, const std::string& id) {
        auto answer = Get(collection, id);
        EXPECT_TRUE(answer.value) << Why(answer.error);
        return answer.value ? answer.value->data : DocMap{};
    }
    // A failed read also returns false, but it is recorded as a test failure first, so expecting
    // false cannot pass merely because the read broke.
    bool Exists(const std::string& collection, const std::string& id) {
        auto answer = Get(collection, id);
        EXPECT_TRUE(answer.value) << Why(answer.error);
        return answer.value && answer.value->exists;
    }
    Answer<EmptyResult> Set(const std::string& collection, const std::string& id, const DocMap& data,
                            SetOptions options) {
        return Await<EmptyResult>(queue, [&](auto onSuccess, auto onFailure) {
            Db().Set(collection, id, data, options, onSuccess, onFailure);
        });
    }
    // For preparing documents: a failure is recorded with its reason, but the test goes on. Tests
    // about the outcome of a write use Set and look at the answer.
    void MustSet(const std::string& collection, const std::string& id, const std::string& json,
                 SetOptions options) {
        auto answer = Set(collection, id, ParseDocMap(json), options);
        EXPECT_TRUE(answer.value) << Why(answer.error);
    }
    Answer<EmptyResult> Update(const std::string& collection, const std::string& id, const DocMap& fields) {
        return Await<EmptyResult>(queue, [&](auto onSuccess, auto onFailure) {
            Db().Update(collection, id, fields, onSuccess, onFailure);
        });
    }
    Answer<EmptyResult> Delete(const std::string& collection, const std::string& id) {
        return Await<EmptyResult>(queue, [&](auto onSuccess, auto onFailure) {
            Db().Delete(collection, id, onSuccess, onFailure);
        });
    }
    // The collection is fixed to "PlayerId" in this helper and the two after it; only the reads of
    // TransactionReading name others.
    Answer<DocumentSnapshot> Transaction(const std::string& id, TransactionFunction decide) {
        return Await<DocumentSnapshot>(queue, [&](auto onSuccess, auto onFailure) {
            Db().RunTransaction("PlayerId", id, decide, onSuccess, onFailure);
        });
    }
    Answer<DocumentSnapshot> TransactionReading(const std::string& id, std::vector<DocumentAddress> reads,
                                                ReadingTransactionFunction decide) {
        return Await<DocumentSnapshot>(queue, [&](auto onSuccess, auto onFailure) {
            Db().RunTransactionWithReads("PlayerId", id, reads, decide, onSuccess, onFailure);
        });
    }
    Answer<DocumentSnapshot> Move(const std::string& fromId, const std::string& toId) {
        return Await<DocumentSnapshot>(queue, [&](auto onSuccess, auto onFailure) {
            Db().Move("PlayerId", fromId, toId, onSuccess, onFailure);
        });
    }
    Answer<std::vector<DocumentSnapshot>> List(const std::string& collection) {
        return Await<std::vector<DocumentSnapshot>>(
            queue, [&](auto onSuccess, auto onFailure) { Db().List(collection, onSuccess, onFailure); });
    }
    static std::string Why(const std::optional<ServiceError>& error) {
        return error ? error->ErrorMessage : "(no error)";
    }
    // An unexpected success is recorded as a failure, and Internal is returned merely to have a
    // value. No test here expects Internal, so the comparison that follows fails as well.
    static ErrorCode Code(const std::optional<ServiceError>& error) {
        EXPECT_TRUE(error) << "the call succeeded";
        return error ? error->code : ErrorCode::Internal;
    }

    // Runs `amounts` as wallet transactions through a client of its own, answering through a queue of its
    // own, as one game process would; returns how many committed.
    int RunWallet(const std::vector<int>& amounts) {
        // The queue is local to the calling thread, so callbacks run there and the two counters
        // need no lock. It is declared before the client, so it is destroyed after it.
        engine::MainThreadQueue answers;
        auto wallet = Open(answers);
        int answered = 0;
        int committed = 0;
        // All transactions are issued before any answer is pumped, so those of one client can
        // overlap each other as well as those of the other client.
        for (int amount : amounts) {
            wallet->RunTransaction(
                "PlayerId", "wallet", AddCoins(amount),
                [&](const DocumentSnapshot&) {
                    ++answered;
                    ++committed;
                },
                [&](const ServiceError&) { ++answered; });
        }
        // Failures count as answers too, otherwise a refused spend would keep this waiting. The
        // callbacks hold references to the local counters, so the function must not leave while
        // answers are outstanding.
        platform::testing::PumpUntil(answers, [&] { return answered == static_cast<int>(amounts.size()); });
        return committed;
    }

    platform::testing::TempDir dir;
    engine::MainThreadQueue queue;
    // Declared last so that the client is destroyed before the queue and the folder it works on.
    std::unique_ptr<DocumentDatabase> database;
};

TEST_P(DocumentDatabaseContract, AnswersComeOnTheMainThreadOnlyWhenTheQueueIsDrained) {
    int answers = 0;
    std::thread::id answeredOn;
    // Calls the database directly, since the waiting helpers run the queue themselves and would
    // hide the moment at which the callback comes.
    Db().Get(
        "PlayerId", "p",
        [&](const DocumentSnapshot&) {
            ++answers;
            answeredOn = std::this_thread::get_id();
        },
        [&](const ServiceError&) { ++answers; });
    EXPECT_EQ(answers, 0) << "never inside the call";
    // Waiting only learns that the answer is ready; running it is left to Drain. The count
    // therefore stays 0 after this line and becomes 1 after the drain.
    ASSERT_TRUE(queue.WaitForExpected(std::chrono::seconds(10))) << "a call is expected work of the queue";
    EXPECT_EQ(answers, 0);
    queue.Drain();
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(answeredOn, std::this_thread::get_id());

    // Null callbacks are allowed. The call must still be counted as finished, and the read below
    // shows that its write took place.
    Db().Set("PlayerId", "p", DocMap{{"a", DocValue(1)}}, SetOptions::Merge, nullptr, nullptr);
    EXPECT_TRUE(queue.WaitForExpected(std::chrono::seconds(10))) << "a call without callbacks still ends";
    queue.Drain();
    EXPECT_TRUE(Exists("PlayerId", "p"));
}

// Arrays hold arrays only inside a map: the cloud database refuses an array directly in an array.
TEST_P(DocumentDatabaseContract, EveryValueTypeSurvivesAnotherClient) {
    // The values are ones that a store can easily bend: digits kept as text, a double without a
    // fraction, the lowest signed 64-bit integer, null both at the top and nested, a non-ASCII
    // letter, and maps inside an array.
    const DocMap player = ParseDocMap(R"({
        "playerName": null, "UserId": "A1B2C3D4E5F60708", "TotalCoin": "250", "Trophies": 37,
        "Ratio": 0.5, "Whole": 3.0, "Flag": true, "Big": -9223372036854775808, "Name": "Gast \u00e9",
        "Purchase": {"Cube": {"Cube01": {"ItemId": "Cube01", "Price": 0, "currency": "CN"}}},
        "List": [1, "two", {"inner": [3.5]}, {"four": null}]})");
    ASSERT_TRUE(Set("PlayerId", "Guest12345_A1B2", player, SetOptions::Overwrite).value);
    // The read goes through a client that did not make the write, so it cannot be answered from
    // the writer's memory. The new client is opened before the old one is destroyed, so both exist
    // over the folder for a moment.
    database = Open(queue);
    const DocMap read = Read("PlayerId", "Guest12345_A1B2");
    EXPECT_EQ(read, player);
    // The at() calls below throw on a missing key, so absent fields stop the test here with a
    // plain failure.
    ASSERT_TRUE(read.contains("Whole") && read.contains("Trophies") && read.contains("TotalCoin"));
    // The types are checked on their own, so the test does not rest on whether == tells 3.0 from
    // 3, or on how it treats numbers kept as text.
    EXPECT_EQ(read.at("Whole").GetType(), DocValue::Type::Double);
    EXPECT_EQ(read.at("Trophies").GetType(), DocValue::Type::Integer);
    EXPECT_EQ(read.at("TotalCoin").GetType(), DocValue::Type::Text);
}

TEST_P(DocumentDatabaseContract, AMissingDocumentIsASuccessfulReadThatDoesNotExist) {
    auto answer = Get("PlayerId", "nobody");
    // Absence is not an error for a read, unlike for an update, which answers NotFound. The
    // snapshot still carries the id that was asked for.
    ASSERT_TRUE(answer.value) << Why(answer.error);
    EXPECT_FALSE(answer.value->exists);
    EXPECT_EQ(answer.value->id, "nobody");
    EXPECT_TRUE(answer.value->data.empty());
}

TEST_P(DocumentDatabaseContract, SetWithMergeCreatesThenMergesWhileOverwriteReplaces) {
    MustSet("PlayerId", "p", R"({"TotalCoin":"0","Trophies":0,"Time":null})", SetOptions::Merge);
    MustSet("PlayerId", "p", R"({"Purchase":{"Cube":{"Cube03":{"currency":"CS"}}}})", SetOptions::Merge);
    // Merging goes down into nested maps: Cube07 joins Cube03 under Purchase.Cube instead of
    // replacing it, while Trophies goes from 0 to 12. Time stays in the document as null, so null
    // is a stored value and not a removal.
    MustSet("PlayerId", "p", R"({"Purchase":{"Cube":{"Cube07":{"currency":"CS"}}},"Trophies":12})",
            SetOptions::Merge);
    EXPECT_EQ(DocMapToJson(Read("PlayerId", "p")), nlohmann::json::parse(R"({
        "TotalCoin":"0","Trophies":12,"Time":null,
        "Purchase":{"Cube":{"Cube03":{"currency":"CS"},"Cube07":{"currency":"CS"}}}})"));

    MustSet("PlayerId", "p", R"({"TotalCoin":"5"})", SetOptions::Overwrite);
    EXPECT_EQ(DocMapToJson(Read("PlayerId", "p")), nlohmann::json::parse(R"({"TotalCoin":"5"})"));
}

TEST_P(DocumentDatabaseContract, UpdateReplacesNamedTopLevelFieldsAndFailsOnAMissingDocument) {
    EXPECT_EQ(Code(Update("PlayerId", "ghost", ParseDocMap(R"({"TotalCoin":"10"})")).error),
              ErrorCode::NotFound);
    EXPECT_FALSE(Exists("PlayerId", "ghost")) << "a failed update must not create the document";

    // Extra is not named in the update below and must survive it. Cube01 lies inside Purchase,
    // which is named, so it must go.
    MustSet("PlayerId", "p", R"({"TotalCoin":"120","Extra":1,"Purchase":{"Cube":{"Cube01":{}}}})",
            SetOptions::Overwrite);
    auto updated =
        Update("PlayerId", "p", ParseDocMap(R"({"TotalCoin":"170","Purchase":{"Cube":{"Cube02":{}}}})"));
    ASSERT_TRUE(updated.value) << Why(updated.error);
    EXPECT_EQ(DocMapToJson(Read("PlayerId", "p")),
              nlohmann::json::parse(R"({"TotalCoin":"170","Extra":1,"Purchase":{"Cube":{"Cube02":{}}}})"))
        << "update replaces a nested map whole; only set with merge merges it";
}

TEST_P(DocumentDatabaseContract, DeleteRemovesAndDeletingAMissingDocumentSucceeds) {
    MustSet("PlayerId", "p", R"({"a":1})", SetOptions::Overwrite);
    ASSERT_TRUE(Delete("PlayerId", "p").value);
    EXPECT_FALSE(Exists("PlayerId", "p"));
    EXPECT_TRUE(Delete("PlayerId", "p").value);
}

// A renamed player's document moves whole: all fields under the new id, none left under the old one.
TEST_P(DocumentDatabaseContract, AMoveTakesEveryFieldToTheNewIdAndLeavesNothingBehind) {
    const char* player = R"({"TotalCoin":"950","Trophies":61,"Purchase":{"Cube":{"Cube01":{}}}})";
    MustSet("PlayerId", "Guest12345_A1", player, SetOptions::Overwrite);
    // Something already lies at the new id. Were the move to merge, `stale` would still be there
    // in the comparison below.
    MustSet("PlayerId", "Robin_A1", R"({"stale":true})", SetOptions::Overwrite);
    auto moved = Move("Guest12345_A1", "Robin_A1");
    ASSERT_TRUE(moved.value) << Why(moved.error);
    EXPECT_TRUE(moved.value->exists);
    EXPECT_EQ(moved.value->id, "Robin_A1");
    EXPECT_EQ(DocMapToJson(Read("PlayerId", "Robin_A1")), nlohmann::json::parse(player))
        << "the document at the new id is replaced, not merged";
    EXPECT_FALSE(Exists("PlayerId", "Guest12345_A1"));

    // The old id is now empty and the new one is full. The repeat must answer with the document at
    // the new id, not fail and not replace it with nothing.
    auto again = Move("Guest12345_A1", "Robin_A1");
    ASSERT_TRUE(again.value) << "a retried move finds its work done: " << Why(again.error);
    EXPECT_TRUE(again.value->exists);
    EXPECT_EQ(DocMapToJson(Read("PlayerId", "Robin_A1")), nlohmann::json::parse(player));

    // With no document at either id the move still succeeds, reports that nothing exists, and must
    // not create an empty document.
    auto nothing = Move("nobody_A2", "somebody_A2");
    ASSERT_TRUE(nothing.value) << Why(nothing.error);
    EXPECT_FALSE(nothing.value->exists);
    EXPECT_FALSE(Exists("PlayerId", "somebody_A2"));
}

TEST_P(DocumentDatabaseContract, IdsAreOpaqueTextsCollectionsAreSeparateAndListsComeInIdOrder) {
    // Slashes, dots, a parent path, a space, a leading underscore and non-ASCII letters: a store
    // that used ids as file names or URL parts without encoding them would mix up or lose some of
    // these.
    const std::vector<std::string> ids = {"_A1B2",         "a/b",    "a",  "../etc/passwd",
                                          "Guest 12345_X", "名前_1", "a.b"};
    // Each document holds its own index, and all are written before any is read. Two ids that fell
    // together would show up as a wrong number.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        ASSERT_TRUE(
            Set("PlayerId", ids[i], DocMap{{"n", DocValue(static_cast<int>(i))}}, SetOptions::Overwrite)
                .value)
            << ids[i];
    }
    // The same id "a" in another collection, with a number none of the others has, so that a leak
    // between collections is seen in either direction.
    ASSERT_TRUE(Set("Other", "a", DocMap{{"n", DocValue(99)}}, SetOptions::Overwrite).value);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(Read("PlayerId", ids[i]).at("n"), DocValue(static_cast<int>(i))) << ids[i];
    }
    auto listed = List("PlayerId");
    ASSERT_TRUE(listed.value) << Why(listed.error);
    std::vector<std::string> listedIds;
    for (const DocumentSnapshot& document : *listed.value) {
        EXPECT_TRUE(document.exists);
        listedIds.push_back(document.id);
    }
    std::vector<std::string> sorted = ids;
    // std::string compares byte by byte as unsigned values, so the expected order is
    // "../etc/passwd", "Guest 12345_X", "_A1B2", "a", "a.b", "a/b" and then the Japanese id, whose
    // first byte is above all ASCII.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(listedIds, sorted);
    auto other = List("Other");
    ASSERT_TRUE(other.value);
    ASSERT_EQ(other.value->size(), 1u);
    EXPECT_EQ(other.value->front().data.at("n"), DocValue(99));
    // A collection that was never written lists as an empty success, not as an error.
    EXPECT_TRUE(List("Nothing").value->empty());
}

TEST_P(DocumentDatabaseContract, RefusesWhatCannotBeStored) {
    EXPECT_EQ(Code(Set("PlayerId", "", DocMap{}, SetOptions::Merge).error), ErrorCode::InvalidArgument);
    EXPECT_EQ(Code(Get("", "x").error), ErrorCode::InvalidArgument);
    // The NaN sits one map down, so a check of the top-level fields alone would let it through.
    const DocMap notFinite{{"a", DocValue(DocMap{{"b", DocValue(std::nan(""))}})}};
    EXPECT_EQ(Code(Set("C", "x", notFinite, SetOptions::Overwrite).error), ErrorCode::InvalidArgument);
    // The bytes FF and FE never occur in valid UTF-8, so this text could not be carried as JSON.
    const DocMap badText{{"a", DocValue(std::string("\xff\xfe"))}};
    EXPECT_EQ(Code(Set("C", "x", badText, SetOptions::Overwrite).error), ErrorCode::InvalidArgument);
    // Both refused writes were aimed at this id; neither may leave a document behind, not even an
    // empty one.
    EXPECT_FALSE(Exists("C", "x"));
}

TEST_P(DocumentDatabaseContract, TransactionDecisionsAreCommittedOrAbortedWhole) {
    MustSet("PlayerId", "p", R"({"TotalCoin":"100","Trophies":2})", SetOptions::Overwrite);

    auto aborted = Transaction(
        "p", [](const DocumentSnapshot&) { return TransactionDecision::Abort("not enough coins"); });
    ASSERT_TRUE(aborted.error);
    EXPECT_EQ(aborted.error->code, ErrorCode::Aborted);
    // Searched for rather than compared whole, so an implementation may put words of its own
    // around the reason.
    EXPECT_NE(aborted.error->ErrorMessage.find("not enough coins"), std::string::npos);

    // Atomic because the decision function may run on a thread other than the test's.
    std::atomic<bool> sawDocument = false;
    auto updated = Transaction("p", [&](const DocumentSnapshot& snapshot) {
        sawDocument = snapshot.exists;
        return TransactionDecision::Update(DocMap{{"TotalCoin", DocValue("40")}});
    });
    ASSERT_TRUE(updated.value) << Why(updated.error);
    EXPECT_TRUE(sawDocument);
    // The answer holds the whole document as committed, not just the changed field: Trophies is
    // still 2 beside the new TotalCoin.
    EXPECT_EQ(DocMapToJson(updated.value->data), nlohmann::json::parse(R"({"TotalCoin":"40","Trophies":2})"));
    EXPECT_EQ(Read("PlayerId", "p"), updated.value->data);

    auto merged = Transaction("p", [](const DocumentSnapshot&) {
        return TransactionDecision::Merge(DocMap{{"Trophies", DocValue(3)}});
    });
    ASSERT_TRUE(merged.value) << Why(merged.error);
    EXPECT_EQ(DocMapToJson(merged.value->data), nlohmann::json::parse(R"({"TotalCoin":"40","Trophies":3})"));

    // Update inside a transaction keeps the rule of the plain Update: it does not create a missing
    // document.
    auto missing = Transaction("ghost", [](const DocumentSnapshot&) {
        return TransactionDecision::Update(DocMap{{"TotalCoin", DocValue("1")}});
    });
    EXPECT_EQ(Code(missing.error), ErrorCode::NotFound);
    EXPECT_FALSE(Exists("PlayerId", "ghost"));

    // Keep writes nothing but still counts as a success, and it answers with the document as it
    // stands.
    auto kept = Transaction("p", [](const DocumentSnapshot&) { return TransactionDecision::Keep(); });
    ASSERT_TRUE(kept.value) << Why(kept.error);
    EXPECT_EQ(kept.value->data.at("TotalCoin"), DocValue("40"));

    // Overwrite drops what it does not name, so Trophies is gone afterwards.
    auto replaced = Transaction("p", [](const DocumentSnapshot&) {
        return TransactionDecision::Overwrite(DocMap{{"TotalCoin", DocValue("7")}});
    });
    ASSERT_TRUE(replaced.value) << Why(replaced.error);
    EXPECT_EQ(DocMapToJson(Read("PlayerId", "p")), nlohmann::json::parse(R"({"TotalCoin":"7"})"));

    // A committed deletion is answered with a snapshot that does not exist, rather than with the
    // last contents.
    auto erased = Transaction("p", [](const DocumentSnapshot&) { return TransactionDecision::Delete(); });
    ASSERT_TRUE(erased.value) << Why(erased.error);
    EXPECT_FALSE(erased.value->exists);
    EXPECT_FALSE(Exists("PlayerId", "p"));
}

// A purchase prices the bottle from the stored price list inside the transaction that spends.
TEST_P(DocumentDatabaseContract, ATransactionSeesTheDocumentsItReadsAndWritesOnlyItsOwn) {
    MustSet("PlayerId", "p", R"({"TotalCoin":"300"})", SetOptions::Overwrite);
    MustSet("Catalog", "Items", R"({"Cube":{"Cube02":{"Price":120}}})", SetOptions::Overwrite);
    // The reads arrive in the order of the addresses, and a missing document takes its place in
    // the list as one that does not exist, so the positions stay fixed.
    auto spent = TransactionReading(
        "p", {{"Catalog", "Items"}, {"Catalog", "Missing"}},
        [](const DocumentSnapshot& player, const std::vector<DocumentSnapshot>& reads) {
            // Wrong reads are turned into an abort, so that the test fails on its answer with this
            // reason. The check also comes before the lookups below, which need the price list to
            // exist.
            if (reads.size() != 2 || !reads[0].exists || reads[1].exists || !player.exists)
                return TransactionDecision::Abort("unexpected reads");
            const auto price =
                reads[0].data.at("Cube").AsMap()->at("Cube02").AsMap()->at("Price").AsInteger();
            // TotalCoin is kept as text, so the result is turned back into a string: 300 - 120
            // gives "180". The price goes in as an integer, which is why the two fields look
            // different in the expected JSON.
            return TransactionDecision::Merge(
                DocMap{{"TotalCoin", DocValue(std::to_string(300 - *price))}, {"Price", DocValue(*price)}});
        });
    ASSERT_TRUE(spent.value) << Why(spent.error);
    EXPECT_EQ(DocMapToJson(Read("PlayerId", "p")),
              nlohmann::json::parse(R"({"TotalCoin":"180","Price":120})"));
    // Reading a document in a transaction must neither change it nor, if it is missing, create it.
    EXPECT_EQ(DocMapToJson(Read("Catalog", "Items")),
              nlohmann::json::parse(R"({"Cube":{"Cube02":{"Price":120}}})"));
    EXPECT_FALSE(Exists("Catalog", "Missing"));

    // One bad address among the reads refuses the whole transaction, although its own document is
    // fine.
    auto refused = TransactionReading("p", {{"", "Items"}}, [](const DocumentSnapshot&, const auto&) {
        return TransactionDecision::Keep();
    });
    EXPECT_EQ(Code(refused.error), ErrorCode::InvalidArgument);
}

TEST_P(DocumentDatabaseContract, TwoClientsAddingAtOnceLoseNoCoin) {
    MustSet("PlayerId", "wallet", R"({"TotalCoin":"1000","Trophies":4})", SetOptions::Overwrite);
    std::vector<int> first;
    std::vector<int> second;
    long long expected = 1000;
    // The first client adds 1 to 7 in turn, 594 in all, and the second 10 to 14, 1800 in all, so
    // 1000 should end as 3394. A lost addition would leave the total short.
    for (int i = 0; i < 150; ++i) {
        first.push_back(i % 7 + 1);
        second.push_back(i % 5 + 10);
        expected += first.back() + second.back();
    }
    std::atomic<int> committed = 0;
    // These threads may use only RunWallet, which has a queue and client of its own. The fixture's
    // Db() and queue belong to the main thread.
    std::thread a([&] { committed += RunWallet(first); });
    std::thread b([&] { committed += RunWallet(second); });
    a.join();
    b.join();
    // Each client sends 150 transactions, and conflicts between them must be settled by the
    // database, not reported to the caller as failures.
    EXPECT_EQ(committed, 300);
    const DocMap wallet = Read("PlayerId", "wallet");
    EXPECT_EQ(wallet.at("TotalCoin"), DocValue(std::to_string(expected)));
    EXPECT_EQ(wallet.at("Trophies"), DocValue(4)) << "other fields must survive";
}

TEST_P(DocumentDatabaseContract, TwoClientsSpendingAtOnceNeverGoBelowZero) {
    MustSet("PlayerId", "wallet", R"({"TotalCoin":"100"})", SetOptions::Overwrite);
    // Two clients each try 80 spends of one coin, 160 against the 100 coins there are. So 60 must
    // be refused, whichever client they fall to.
    const std::vector<int> spends(80, -1);
    std::atomic<int> committed = 0;
    std::thread a([&] { committed += RunWallet(spends); });
    std::thread b([&] { committed += RunWallet(spends); });
    a.join();
    b.join();
    EXPECT_EQ(committed, 100) << "exactly the coins there were may be spent";
    // Together with the count above, this shows that each commit took exactly one coin and that no
    // refused spend changed the wallet.
    EXPECT_EQ(Read("PlayerId", "wallet").at("TotalCoin"), DocValue("0"));
}

std::unique_ptr<DocumentDatabase> Embedded(const DocumentWorld& world) {
    return std::make_unique<EmbeddedDocumentDatabase>(
        world.queue, EmbeddedDocumentDatabase::Options{world.folder, PILLARHOP_ASSETS_DIR,
                                                       std::vector<std::filesystem::path>{}});
}

// The fault wrapper with no faults set must not change a thing.
std::unique_ptr<DocumentDatabase> EmbeddedInAFaultWrapper(const DocumentWorld& world) {
    // The wrapper owns the embedded database, and its injector uses the same queue, so answers
    // still come through the queue the test waits on.
    return std::make_unique<FaultyDocumentDatabase>(
        Embedded(world), FaultInjector::Make(world.queue, {}, "document database"));
}

// The network client against a pillarhop-server of the folder's own, signed in as the operator: the
// contract writes collections no player may write.
std::unique_ptr<DocumentDatabase> OverTheWire(const DocumentWorld& world) {
    // The wallet tests come here from two threads at once with the same folder, and both clients
    // have to reach one server, or they would not share any documents.
    auto& server = platform::testing::LocalServer::ForFolder(world.folder);
    NetworkDocumentDatabase::Options options;
    options.documentsUrl = server.Url();
    options.projectId = "pillarhop";
    // The token is held, so it is handed over at once, as a signed-in account service does.
    options.idToken = [key = server.SecretKey()](bool, const SuccessCallback<accounts::IdToken>& onSuccess,
                                                 const FailureCallback&) {
        onSuccess({key, std::chrono::system_clock::now() + std::chrono::hours(1)});
    };
    // The HTTP client is given the same queue as the database, so one wait on that queue covers
    // both.
    return std::make_unique<NetworkDocumentDatabase>(
        world.queue, std::make_shared<engine::CurlHttpClient>(world.queue), std::move(options));
}

// Only the last row needs the server; the others keep the default false and run everywhere. The
// names go into the generated test names, so they must stay unique.
INSTANTIATE_TEST_SUITE_P(Implementations, DocumentDatabaseContract,
                         ::testing::Values(DocumentImplementation{"Embedded", Embedded},
                                           DocumentImplementation{"EmbeddedInAFaultWrapper",
                                                                  EmbeddedInAFaultWrapper},
                                           DocumentImplementation{"OverTheWire", OverTheWire, true}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace platform::docdb
