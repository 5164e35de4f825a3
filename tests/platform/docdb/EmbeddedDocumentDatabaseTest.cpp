/*
 * Checks how a document database kept in a folder is filled from JSON seed files when it opens,
 * and what callers get back from it. A test builds a database on a fresh temporary folder, asks
 * for documents through callbacks and pumps the main-thread queue until an answer lands. Some
 * tests use the committed seeds, others write their own seed files into the same folder. Asset
 * references such as asset:clips/x.mp4 come back as file addresses, and one test follows such an
 * address through a download.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <optional>

#include "engine/net/CurlHttpClient.h"
#include "engine/net/HttpDownloader.h"
#include "platform/ServiceAwait.h"
#include "platform/TempDir.h"
#include "platform/docdb/DocumentSeeder.h"
#include "platform/docdb/EmbeddedDocumentDatabase.h"

namespace platform::docdb {
namespace {

using testing::Await;

class EmbeddedDocumentDatabaseTest : public ::testing::Test {
protected:
    // Without seed files named, the committed seed files are used.
    EmbeddedDocumentDatabase::Options Options(
        std::optional<std::vector<std::filesystem::path>> seeds = std::nullopt) const {
        // A given list replaces the committed seeds rather than adding to them; the test with the
        // oversized number depends on this when it expects no games document.
        return {dir.Path(), PILLARHOP_ASSETS_DIR, std::move(seeds)};
    }
    DocumentSnapshot Read(EmbeddedDocumentDatabase& database, const std::string& collection,
                          const std::string& id) {
        // The database answers through the queue, so the call is wrapped in Await, which runs the
        // queue until one of the two callbacks has been heard.
        auto answer = Await<DocumentSnapshot>(queue, [&](auto onSuccess, auto onFailure) {
            database.Get(collection, id, onSuccess, onFailure);
        });
        // EXPECT and not ASSERT, because a gtest ASSERT cannot be used in a function that returns
        // a value. After a failure the caller gets a default snapshot.
        EXPECT_TRUE(answer.value) << (answer.error ? answer.error->ErrorMessage : "no answer");
        return answer.value.value_or(DocumentSnapshot{});
    }
    void WriteFile(const std::filesystem::path& file, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the text is on disk before a
        // database opens. Writing to an existing name replaces the old text, which is how the
        // broken seed gets repaired.
        std::ofstream(file) << text;
    }

    testing::TempDir dir;
    engine::MainThreadQueue queue;
};

TEST_F(EmbeddedDocumentDatabaseTest, AFreshFolderGetsThePriceListAndThePromotedGames) {
    EmbeddedDocumentDatabase database(queue, Options());
    const DocumentSnapshot catalog = Read(database, "Catalog", "Items");
    ASSERT_TRUE(catalog.exists);
    // A reference into `catalog`, so the snapshot must stay a named local for as long as the map
    // is read.
    const DocMap& cubes = *catalog.Field("Cube")->AsMap();
    // Twelve entries together with the twelve distinct ids checked below leave no room for an
    // extra one.
    ASSERT_EQ(cubes.size(), 12u);
    for (int i = 1; i <= 12; ++i) {
        // "Cube12" needs six characters and the closing zero, seven bytes in all, so eight are
        // enough.
        char id[8];
        std::snprintf(id, sizeof id, "Cube%02d", i);
        ASSERT_TRUE(cubes.contains(id)) << id;
        const auto price = cubes.at(id).AsMap()->at("Price").AsInteger();
        ASSERT_TRUE(price) << id;
        if (i == 1) {
            EXPECT_EQ(*price, 0) << "the starter bottle is free";
        } else {
            EXPECT_GT(*price, 0) << id;
        }
    }

    const DocumentSnapshot games = Read(database, "OurGame", "Games");
    ASSERT_EQ(games.data.size(), 3u);
    // Expected addresses are built from the normalized folder, so the seeded ones must be free of
    // ".." steps too.
    const auto assets = std::filesystem::weakly_canonical(PILLARHOP_ASSETS_DIR).generic_string();
    // Each game's clip and icon are the committed files made for it.
    const std::map<std::string, int> files{{"Sky Stack", 1}, {"Neon Dash", 2}, {"Bubble Bay", 3}};
    const std::string clips = "file://" + assets + "/clips/promo_";
    const std::string icons = "file://" + assets + "/sprites/promo_icon_";
    for (const auto& [name, entry] : games.data) {
        ASSERT_TRUE(files.contains(name)) << name;
        const std::string index = std::to_string(files.at(name));
        const DocMap& game = *entry.AsMap();
        EXPECT_EQ(*game.at("Image").AsText(), clips + index + ".mp4");
        EXPECT_EQ(*game.at("AppImage").AsText(), icons + index + ".png");
        EXPECT_TRUE(game.at("Url").AsText()->starts_with("https://")) << name;
    }
}

TEST_F(EmbeddedDocumentDatabaseTest, SeedingNeverReplacesADocumentAndABrokenSeedWaitsForTheNextOpen) {
    const auto good = dir.Path() / "good.json";
    const auto broken = dir.Path() / "broken.json";
    WriteFile(good, R"({"collection":"Catalog","id":"Items","fields":{"Cube":{"Cube01":{"Price":0}}}})");
    WriteFile(broken, R"({"collection":"OurGame","id":"Games","fields":)");
    {
        DocumentStore store(dir.Path() / EmbeddedDocumentDatabase::kFileName);
        ASSERT_TRUE(
            store.Set("Catalog", "Items", DocMap{{"Cube", DocValue(DocMap{})}}, SetOptions::Overwrite).Ok());
    }
    {
        EmbeddedDocumentDatabase database(queue, Options(std::vector<std::filesystem::path>{good, broken}));
        EXPECT_TRUE(Read(database, "Catalog", "Items").Field("Cube")->AsMap()->empty())
            << "the operator's edit stays";
        EXPECT_FALSE(Read(database, "OurGame", "Games").exists);
    }
    // The first database is gone by now. Its failed seed left no document behind, so the repaired
    // file can still be applied on this second open.
    WriteFile(broken,
              R"({"collection":"OurGame","id":"Games","fields":{"A":{"Image":"asset:clips/x.mp4"}}})");
    EmbeddedDocumentDatabase reopened(queue, Options(std::vector<std::filesystem::path>{good, broken}));
    const DocumentSnapshot games = Read(reopened, "OurGame", "Games");
    ASSERT_TRUE(games.exists);
    EXPECT_EQ(*games.data.at("A").AsMap()->at("Image").AsText(),
              DocumentSeeder(PILLARHOP_ASSETS_DIR).AssetAddress("clips/x.mp4"));
}

TEST_F(EmbeddedDocumentDatabaseTest, ASeedWithANumberTooLargeIsSkippedAndTheOthersSeeded) {
    const auto good = dir.Path() / "good.json";
    // 1e400 is beyond the largest double, about 1.8e308. This seed is listed first to show that
    // its failure does not stop the good one after it.
    const auto huge = dir.Path() / "huge.json";
    WriteFile(good, R"({"collection":"Catalog","id":"Items","fields":{"Cube":{"Cube01":{"Price":0}}}})");
    WriteFile(huge, R"({"collection":"OurGame","id":"Games","fields":{"A":{"Price":1e400}}})");
    EmbeddedDocumentDatabase database(queue, Options(std::vector<std::filesystem::path>{huge, good}));
    EXPECT_FALSE(Read(database, "OurGame", "Games").exists);
    EXPECT_TRUE(Read(database, "Catalog", "Items").exists);
}

TEST_F(EmbeddedDocumentDatabaseTest, ASeededAssetAddressDownloadsTheCommittedFile) {
    // The space in the folder name makes the download depend on the address being escaped by the
    // seeder and unescaped again on the way to the file.
    const auto assets = dir.Path() / "my assets";
    std::filesystem::create_directories(assets / "clips");
    // The literal is split because "f" is a hex digit and would be read as part of \x18. The
    // length is given because the text starts with zero bytes: 4 + 19 = 23.
    const std::string clip(
        "\0\0\0\x18"
        "ftypmp42 clip bytes",
        23);
    std::ofstream(assets / "clips" / "promo_1.mp4", std::ios::binary) << clip;
    const auto seed = dir.Path() / "games.json";
    WriteFile(seed,
              R"({"collection":"OurGame","id":"Games","fields":{"A":{"Image":"asset:clips/promo_1.mp4"}}})");
    EmbeddedDocumentDatabase database(queue, {dir.Path(), assets, std::vector<std::filesystem::path>{seed}});
    // The text is copied into a string before the temporary snapshot that owns it goes away at the
    // end of the statement.
    const std::string address =
        *Read(database, "OurGame", "Games").data.at("A").AsMap()->at("Image").AsText();

    engine::HttpDownloader downloader(std::make_shared<engine::CurlHttpClient>(queue));
    std::optional<engine::DownloadResult> result;
    downloader.Get(address, [&](const engine::DownloadResult& done) { result = done; });
    testing::PumpUntil(queue, [&] { return result.has_value(); });
    ASSERT_TRUE(result);
    ASSERT_TRUE(result->Ok()) << address << ": " << result->error;
    EXPECT_EQ(std::string(result->data.begin(), result->data.end()), clip);
}

TEST_F(EmbeddedDocumentDatabaseTest, AssetAddressesAreEscapedFileAddresses) {
    const DocumentSeeder seeder("/tmp/my assets");
    // A bare # would start a fragment and cut the file name short, so it becomes %23. The slashes
    // stay as separators.
    EXPECT_EQ(seeder.AssetAddress("clips/promo 1#.mp4"), "file:///tmp/my%20assets/clips/promo%201%23.mp4");
}

TEST_F(EmbeddedDocumentDatabaseTest, AFolderThatCannotHoldTheFileMakesEveryCallFailForGood) {
    // A regular file takes the place of the folder, so nothing can be created beneath it.
    const auto notAFolder = dir.Path() / "plain-file";
    WriteFile(notAFolder, "x");
    // Construction must get through without throwing; the trouble is reported to the failure
    // callback of the call that follows.
    EmbeddedDocumentDatabase database(queue, {notAFolder, PILLARHOP_ASSETS_DIR, {}});
    auto answer = Await<DocumentSnapshot>(queue, [&](auto onSuccess, auto onFailure) {
        database.Get("Catalog", "Items", onSuccess, onFailure);
    });
    ASSERT_TRUE(answer.error);
    EXPECT_EQ(answer.error->code, ErrorCode::StoreUnusable);
    EXPECT_TRUE(answer.error->Permanent());
    EXPECT_NE(answer.error->ErrorMessage.find("document database unavailable"), std::string::npos);
}

}  // namespace
}  // namespace platform::docdb
