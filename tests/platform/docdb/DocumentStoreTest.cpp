#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/TempDir.h"
#include "platform/docdb/DocumentStore.h"

namespace platform::docdb {
namespace {

class DocumentStoreTest : public ::testing::Test {
protected:
    std::filesystem::path File() const { return dir.Path() / "documents.sqlite"; }
    DocMap Read(DocumentStore& store, const std::string& collection, const std::string& id) {
        auto outcome = store.Get(collection, id);
        EXPECT_TRUE(outcome.Ok()) << (outcome.Ok() ? "" : outcome.Error().ErrorMessage);
        return outcome.Ok() ? outcome.Value().data : DocMap{};
    }

    testing::TempDir dir;
};

TEST_F(DocumentStoreTest, EveryValueTypeSurvivesAReopenOfTheFile) {
    const DocMap player = ParseDocMap(R"({
        "playerName": null, "UserId": "A1B2C3D4E5F60708", "TotalCoin": "250", "Trophies": 37,
        "Ratio": 0.5, "Whole": 3.0, "Flag": true, "Big": -9223372036854775808, "Name": "Gast \u00e9",
        "Purchase": {"Cube": {"Cube01": {"ItemId": "Cube01", "Price": 0, "currency": "CN"}}},
        "List": [1, "two", [3.5], {"four": null}]})");
    {
        DocumentStore store(File());
        ASSERT_TRUE(store.Set("PlayerId", "Guest12345_A1B2", player, SetOptions::Overwrite).Ok());
    }
    DocumentStore reopened(File());
    const DocMap read = Read(reopened, "PlayerId", "Guest12345_A1B2");
    EXPECT_EQ(read, player);
    EXPECT_EQ(read.at("Whole").GetType(), DocValue::Type::Double);
    EXPECT_EQ(read.at("Trophies").GetType(), DocValue::Type::Integer);
    EXPECT_EQ(read.at("TotalCoin").GetType(), DocValue::Type::Text);
}

TEST_F(DocumentStoreTest, MissingDocumentIsASuccessfulReadThatDoesNotExist) {
    DocumentStore store(File());
    auto outcome = store.Get("PlayerId", "nobody");
    ASSERT_TRUE(outcome.Ok());
    EXPECT_FALSE(outcome.Value().exists);
    EXPECT_EQ(outcome.Value().id, "nobody");
    EXPECT_TRUE(outcome.Value().data.empty());
}

TEST_F(DocumentStoreTest, SetWithMergeCreatesThenMergesWhileOverwriteReplaces) {
    DocumentStore store(File());
    ASSERT_TRUE(store
                    .Set("PlayerId", "p", ParseDocMap(R"({"TotalCoin":"0","Trophies":0,"Time":null})"),
                         SetOptions::Merge)
                    .Ok());
    ASSERT_TRUE(store
                    .Set("PlayerId", "p",
                         ParseDocMap(R"({"Purchase":{"Cube":{"Cube03":{"currency":"CS"}}}})"),
                         SetOptions::Merge)
                    .Ok());
    ASSERT_TRUE(store
                    .Set("PlayerId", "p",
                         ParseDocMap(R"({"Purchase":{"Cube":{"Cube07":{"currency":"CS"}}},"Trophies":12})"),
                         SetOptions::Merge)
                    .Ok());
    EXPECT_EQ(DocMapToJson(Read(store, "PlayerId", "p")), nlohmann::json::parse(R"({
        "TotalCoin":"0","Trophies":12,"Time":null,
        "Purchase":{"Cube":{"Cube03":{"currency":"CS"},"Cube07":{"currency":"CS"}}}})"));

    ASSERT_TRUE(store.Set("PlayerId", "p", ParseDocMap(R"({"TotalCoin":"5"})"), SetOptions::Overwrite).Ok());
    EXPECT_EQ(DocMapToJson(Read(store, "PlayerId", "p")), nlohmann::json::parse(R"({"TotalCoin":"5"})"));
}

TEST_F(DocumentStoreTest, UpdateReplacesNamedTopLevelFieldsAndFailsOnAMissingDocument) {
    DocumentStore store(File());
    auto missing = store.Update("PlayerId", "ghost", ParseDocMap(R"({"TotalCoin":"10"})"));
    ASSERT_FALSE(missing.Ok());
    EXPECT_EQ(missing.Error().code, ErrorCode::NotFound);
    EXPECT_FALSE(store.Get("PlayerId", "ghost").Value().exists)
        << "a failed update must not create the document";

    ASSERT_TRUE(store
                    .Set("PlayerId", "p",
                         ParseDocMap(R"({"TotalCoin":"120","Extra":1,"Purchase":{"Cube":{"Cube01":{}}}})"),
                         SetOptions::Overwrite)
                    .Ok());
    ASSERT_TRUE(
        store.Update("PlayerId", "p", ParseDocMap(R"({"TotalCoin":"170","Purchase":{"Cube":{"Cube02":{}}}})"))
            .Ok());
    EXPECT_EQ(DocMapToJson(Read(store, "PlayerId", "p")),
              nlohmann::json::parse(R"({"TotalCoin":"170","Extra":1,"Purchase":{"Cube":{"Cube02":{}}}})"))
        << "update replaces a nested map whole; only set with merge merges it";
}

TEST_F(DocumentStoreTest, DeleteRemovesAndDeletingAMissingDocumentSucceeds) {
    DocumentStore store(File());
    ASSERT_TRUE(store.Set("PlayerId", "p", ParseDocMap(R"({"a":1})"), SetOptions::Overwrite).Ok());
    ASSERT_TRUE(store.Delete("PlayerId", "p").Ok());
    EXPECT_FALSE(store.Get("PlayerId", "p").Value().exists);
    EXPECT_TRUE(store.Delete("PlayerId", "p").Ok());
}

TEST_F(DocumentStoreTest, IdsAreOpaqueTextsAndCollectionsAreSeparate) {
    DocumentStore store(File());
    const std::vector<std::string> ids = {"_A1B2",         "a/b",    "a",  "../etc/passwd",
                                          "Guest 12345_X", "名前_1", "a.b"};
    for (std::size_t i = 0; i < ids.size(); ++i) {
        ASSERT_TRUE(
            store.Set("PlayerId", ids[i], DocMap{{"n", DocValue(static_cast<int>(i))}}, SetOptions::Overwrite)
                .Ok())
            << ids[i];
    }
    ASSERT_TRUE(store.Set("Other", "a", DocMap{{"n", DocValue(99)}}, SetOptions::Overwrite).Ok());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(Read(store, "PlayerId", ids[i]).at("n"), DocValue(static_cast<int>(i))) << ids[i];
    }
    auto listed = store.List("PlayerId");
    ASSERT_TRUE(listed.Ok());
    EXPECT_EQ(listed.Value().size(), ids.size());
    EXPECT_EQ(store.List("Other").Value().size(), 1u);
}

TEST_F(DocumentStoreTest, RefusesWhatCannotBeStored) {
    DocumentStore store(File());
    EXPECT_EQ(store.Set("PlayerId", "", DocMap{}, SetOptions::Merge).Error().code,
              ErrorCode::InvalidArgument);
    EXPECT_EQ(store.Get("", "x").Error().code, ErrorCode::InvalidArgument);
    const DocMap notFinite{{"a", DocValue(DocMap{{"b", DocValue(std::nan(""))}})}};
    EXPECT_EQ(store.Set("C", "x", notFinite, SetOptions::Overwrite).Error().code, ErrorCode::InvalidArgument);
    const DocMap badText{{"a", DocValue(std::string("\xff\xfe"))}};
    EXPECT_EQ(store.Set("C", "x", badText, SetOptions::Overwrite).Error().code, ErrorCode::InvalidArgument);
    EXPECT_FALSE(store.Get("C", "x").Value().exists);
}

TEST_F(DocumentStoreTest, ACorruptStoredDocumentFailsItsReadOnlyAndCanBeOverwritten) {
    DocumentStore store(File());
    ASSERT_TRUE(store.Set("PlayerId", "good", ParseDocMap(R"({"a":1})"), SetOptions::Overwrite).Ok());
    ASSERT_TRUE(store.Set("PlayerId", "bad", ParseDocMap(R"({"a":1})"), SetOptions::Overwrite).Ok());
    {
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
    ASSERT_TRUE(store.Set("PlayerId", "bad", ParseDocMap(R"({"b":2})"), SetOptions::Overwrite).Ok());
    EXPECT_EQ(Read(store, "PlayerId", "bad").at("b"), DocValue(2));
}

TEST_F(DocumentStoreTest, TransactionDecisionsAreCommittedOrAbortedWhole) {
    DocumentStore store(File());
    ASSERT_TRUE(
        store.Set("PlayerId", "p", ParseDocMap(R"({"TotalCoin":"100","Trophies":2})"), SetOptions::Overwrite)
            .Ok());

    auto aborted = store.RunTransaction("PlayerId", "p", [](const DocumentSnapshot&) {
        return TransactionDecision::Abort("not enough coins");
    });
    ASSERT_FALSE(aborted.Ok());
    EXPECT_EQ(aborted.Error().code, ErrorCode::Aborted);
    EXPECT_NE(aborted.Error().ErrorMessage.find("not enough coins"), std::string::npos);

    auto updated = store.RunTransaction("PlayerId", "p", [](const DocumentSnapshot& snapshot) {
        EXPECT_TRUE(snapshot.exists);
        return TransactionDecision::Update(DocMap{{"TotalCoin", DocValue("40")}});
    });
    ASSERT_TRUE(updated.Ok());
    EXPECT_EQ(DocMapToJson(updated.Value().data),
              nlohmann::json::parse(R"({"TotalCoin":"40","Trophies":2})"));
    EXPECT_EQ(Read(store, "PlayerId", "p"), updated.Value().data);

    auto missing = store.RunTransaction("PlayerId", "ghost", [](const DocumentSnapshot& snapshot) {
        EXPECT_FALSE(snapshot.exists);
        return TransactionDecision::Update(DocMap{{"TotalCoin", DocValue("1")}});
    });
    ASSERT_FALSE(missing.Ok());
    EXPECT_EQ(missing.Error().code, ErrorCode::NotFound);

    auto kept = store.RunTransaction("PlayerId", "p",
                                     [](const DocumentSnapshot&) { return TransactionDecision::Keep(); });
    ASSERT_TRUE(kept.Ok());
    EXPECT_EQ(kept.Value().data.at("TotalCoin"), DocValue("40"));

    auto erased = store.RunTransaction("PlayerId", "p",
                                       [](const DocumentSnapshot&) { return TransactionDecision::Delete(); });
    ASSERT_TRUE(erased.Ok());
    EXPECT_FALSE(erased.Value().exists);
    EXPECT_FALSE(store.Get("PlayerId", "p").Value().exists);
}

TEST_F(DocumentStoreTest, ATransactionRetriesWhileAnotherWriterHoldsTheLockAndGivesUpInTheEnd) {
    DocumentStore store(File(), std::chrono::milliseconds(40));
    ASSERT_TRUE(store.Set("PlayerId", "p", ParseDocMap(R"({"TotalCoin":"1"})"), SetOptions::Overwrite).Ok());
    SqliteConnection other(File(), std::chrono::milliseconds(1000));
    const auto addOne = [](const DocumentSnapshot& snapshot) {
        const int coins = std::stoi(*snapshot.Field("TotalCoin")->AsText());
        return TransactionDecision::Update(DocMap{{"TotalCoin", DocValue(std::to_string(coins + 1))}});
    };

    other.Execute("BEGIN IMMEDIATE");
    auto givenUp = store.RunTransaction("PlayerId", "p", addOne);
    ASSERT_FALSE(givenUp.Ok());
    EXPECT_EQ(givenUp.Error().code, ErrorCode::Aborted);
    EXPECT_EQ(store.Set("PlayerId", "q", DocMap{}, SetOptions::Merge).Error().code, ErrorCode::Unavailable);

    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        other.Execute("COMMIT");
    });
    auto retried = store.RunTransaction("PlayerId", "p", addOne);
    release.join();
    ASSERT_TRUE(retried.Ok()) << retried.Error().ErrorMessage;
    EXPECT_EQ(Read(store, "PlayerId", "p").at("TotalCoin"), DocValue("2"));
}

TEST_F(DocumentStoreTest, SeedWritesOnceAndNeverOverAnExistingDocument) {
    DocumentStore store(File());
    ASSERT_TRUE(store.Set("Catalog", "Items", ParseDocMap(R"({"edited":true})"), SetOptions::Overwrite).Ok());
    EXPECT_FALSE(store.Seed("Catalog", "Items", ParseDocMap(R"({"Cube":{}})")).Value());
    EXPECT_EQ(Read(store, "Catalog", "Items").at("edited"), DocValue(true));

    EXPECT_TRUE(store.Seed("OurGame", "Games", ParseDocMap(R"({"v":1})")).Value());
    ASSERT_TRUE(store.Delete("OurGame", "Games").Ok());
    EXPECT_FALSE(store.Seed("OurGame", "Games", ParseDocMap(R"({"v":1})")).Value())
        << "a seeded document deleted on purpose stays deleted";
    EXPECT_FALSE(store.Get("OurGame", "Games").Value().exists);
}

}  // namespace
}  // namespace platform::docdb
