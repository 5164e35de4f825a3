/*
 * Checks DocumentStore on a real SQLite file, using a second connection to bring about what the
 * store cannot do to itself: a corrupt row and a write lock held by someone else. The remaining
 * test covers seeding, which must respect both edits and deletions. Results come back as outcomes,
 * so failures are checked by error code.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/TempDir.h"
#include "platform/docdb/DocumentStore.h"

namespace platform::docdb {
namespace {

class DocumentStoreTest : public ::testing::Test {
protected:
    std::filesystem::path File() const { return dir.Path() / "documents.sqlite"; }
    // A failed read is recorded and gives an empty map, on which the callers' at() then throws and
    // ends the test.
    DocMap Read(DocumentStore& store, const std::string& collection, const std::string& id) {
        auto outcome = store.Get(collection, id);
        EXPECT_TRUE(outcome.Ok()) << (outcome.Ok() ? "" : outcome.Error().ErrorMessage);
        return outcome.Ok() ? outcome.Value().data : DocMap{};
    }

    testing::TempDir dir;
};

TEST_F(DocumentStoreTest, ACorruptStoredDocumentFailsItsReadOnlyAndCanBeOverwritten) {
    DocumentStore store(File());
    ASSERT_TRUE(store.Set("PlayerId", "good", ParseDocMap(R"({"a":1})"), SetOptions::Overwrite).Ok());
    ASSERT_TRUE(store.Set("PlayerId", "bad", ParseDocMap(R"({"a":1})"), SetOptions::Overwrite).Ok());
    {
        // Writes past the store's own checks to put broken JSON in one row; the scope closes this
        // connection before the store reads again.
        SqliteConnection raw(File(), std::chrono::milliseconds(1000));
        raw.Execute("UPDATE documents SET data = '{not json' WHERE id = 'bad'");
    }
    auto broken = store.Get("PlayerId", "bad");
    ASSERT_FALSE(broken.Ok());
    EXPECT_EQ(broken.Error().code, ErrorCode::Internal);
    EXPECT_NE(broken.Error().ErrorMessage.find("corrupt"), std::string::npos) << broken.Error().ErrorMessage;
    EXPECT_FALSE(store.Set("PlayerId", "bad", ParseDocMap(R"({"b":2})"), SetOptions::Merge).Ok())
        << "merging into what cannot be read would lose it";
    EXPECT_EQ(Read(store, "PlayerId", "good").at("a"), DocValue(1));
    // Overwrite needs nothing from the old content, so it is the way to repair a document that
    // Merge must refuse.
    ASSERT_TRUE(store.Set("PlayerId", "bad", ParseDocMap(R"({"b":2})"), SetOptions::Overwrite).Ok());
    EXPECT_EQ(Read(store, "PlayerId", "bad").at("b"), DocValue(2));
}

TEST_F(DocumentStoreTest, ATransactionRetriesWhileAnotherWriterHoldsTheLockAndGivesUpInTheEnd) {
    // A short wait for the lock keeps the giving-up part quick and lets the release below come
    // later than a single wait.
    DocumentStore store(File(), std::chrono::milliseconds(40));
    ASSERT_TRUE(store.Set("PlayerId", "p", ParseDocMap(R"({"TotalCoin":"1"})"), SetOptions::Overwrite).Ok());
    SqliteConnection other(File(), std::chrono::milliseconds(1000));
    // The balance is kept as text, so it is parsed and written back as text: "1" becomes "2".
    const auto addOne = [](const DocumentSnapshot& snapshot) {
        const int coins = std::stoi(*snapshot.Field("TotalCoin")->AsText());
        return TransactionDecision::Update(DocMap{{"TotalCoin", DocValue(std::to_string(coins + 1))}});
    };

    // Takes the write lock at once, without waiting for a first write, and holds it until the
    // COMMIT below.
    other.Execute("BEGIN IMMEDIATE");
    auto givenUp = store.RunTransaction("PlayerId", "p", addOne);
    ASSERT_FALSE(givenUp.Ok());
    EXPECT_EQ(givenUp.Error().code, ErrorCode::Aborted);
    // The same lock gives a different code here: a plain write answers Unavailable, a transaction
    // that has used up its tries answers Aborted.
    EXPECT_EQ(store.Set("PlayerId", "q", DocMap{}, SetOptions::Merge).Error().code, ErrorCode::Unavailable);

    // The lock goes after about 60 ms, longer than the store's 40 ms wait, so the transaction has
    // to try again to succeed.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        other.Execute("COMMIT");
    });
    auto retried = store.RunTransaction("PlayerId", "p", addOne);
    // Joined before the assertion, because returning from the test with a joinable thread would
    // end the whole process.
    release.join();
    ASSERT_TRUE(retried.Ok()) << retried.Error().ErrorMessage;
    // Exactly "2" shows that the aborted attempt left nothing behind and that the retried one was
    // applied once.
    EXPECT_EQ(Read(store, "PlayerId", "p").at("TotalCoin"), DocValue("2"));
}

TEST_F(DocumentStoreTest, SeedWritesOnceAndNeverOverAnExistingDocument) {
    DocumentStore store(File());
    ASSERT_TRUE(store.Set("Catalog", "Items", ParseDocMap(R"({"edited":true})"), SetOptions::Overwrite).Ok());
    // The value tells whether the seed was written; false is a normal answer and not an error.
    EXPECT_FALSE(store.Seed("Catalog", "Items", ParseDocMap(R"({"Cube":{}})")).Value());
    EXPECT_EQ(Read(store, "Catalog", "Items").at("edited"), DocValue(true));

    EXPECT_TRUE(store.Seed("OurGame", "Games", ParseDocMap(R"({"v":1})")).Value());
    // Absence alone must not bring a seed back, so the store has to remember the seeding apart
    // from the document itself.
    ASSERT_TRUE(store.Delete("OurGame", "Games").Ok());
    EXPECT_FALSE(store.Seed("OurGame", "Games", ParseDocMap(R"({"v":1})")).Value())
        << "a seeded document deleted on purpose stays deleted";
    EXPECT_FALSE(store.Get("OurGame", "Games").Value().exists);
}

}  // namespace
}  // namespace platform::docdb
