/*
 * Reads seed files and offers each one's document to a DocumentStore. SeedFiles takes the files in
 * order: Load parses one, checks its shape and has ResolveAssets rewrite asset names in place, and
 * only then does the store see the fields. A file that fails with DocFormatError, or a document
 * the store reports as failed, is logged and the loop goes on, so one bad file does not hold up
 * the rest.
 */
#include "platform/docdb/DocumentSeeder.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/net/FileAddress.h"

namespace platform::docdb {

DocumentSeeder::DocumentSeeder(std::filesystem::path assetsDir) : assetsDir_(std::move(assetsDir)) {}

std::vector<std::filesystem::path> DocumentSeeder::DefaultSeedFiles(const std::filesystem::path& assetsDir) {
    return {assetsDir / "data" / "catalog.json", assetsDir / "data" / "ourgames.json"};
}

int DocumentSeeder::SeedFiles(DocumentStore& store, const std::vector<std::filesystem::path>& files) const {
    int written = 0;
    for (const auto& file : files) {
        Seed seed;
        try {
            seed = Load(file);
        } catch (const DocFormatError& error) {
            engine::LogError("seed file " + file.string() + " skipped: " + error.what());
            continue;
        }
        auto outcome = store.Seed(seed.collection, seed.id, seed.fields);
        if (!outcome.Ok()) {
            engine::LogError("seeding " + seed.collection + "/" + seed.id +
                             " failed: " + outcome.Error().ErrorMessage);
        } else if (outcome.Value()) {
            // Only a true value counts as written; a successful outcome holding false is passed
            // over without a log line, so reopening a seeded store stays quiet.
            engine::LogInfo("seeded document " + seed.collection + "/" + seed.id + " from " +
                            file.filename().string());
            ++written;
        }
    }
    return written;
}

DocumentSeeder::Seed DocumentSeeder::Load(const std::filesystem::path& file) const {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw DocFormatError("cannot read " + file.string());
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json json;
    try {
        // The parser's exception is turned into DocFormatError because that is the only type
        // SeedFiles catches around Load.
        json = nlohmann::json::parse(text.str());
    } catch (const nlohmann::json::exception& error) {  // bad syntax, or a number too large
        throw DocFormatError(std::string("not valid JSON: ") + error.what());
    }
    // The order matters: is_object() comes first because looking up a key in an array or a number
    // throws a json exception, and contains() precedes each lookup because operator[] would insert
    // a missing key as null. The type of "fields" is left to DocMapFromJson, which refuses
    // anything but an object.
    if (!json.is_object() || !json.contains("collection") || !json["collection"].is_string() ||
        !json.contains("id") || !json["id"].is_string() || !json.contains("fields")) {
        throw DocFormatError("expected {\"collection\": text, \"id\": text, \"fields\": object}");
    }
    Seed seed{json["collection"].get<std::string>(), json["id"].get<std::string>(),
              DocMapFromJson(json["fields"])};
    if (seed.collection.empty() || seed.id.empty())
        throw DocFormatError("collection and id must not be empty");
    ResolveAssets(seed.fields, file);
    return seed;
}

void DocumentSeeder::ResolveAssets(DocMap& map, const std::filesystem::path& file) const {
    for (auto& [key, value] : map) ResolveAsset(value, file);
}

void DocumentSeeder::ResolveAsset(DocValue& value, const std::filesystem::path& file) const {
    // Descends into maps at any depth, but not into arrays: a text held in an array keeps its
    // "asset:" prefix.
    if (DocMap* nested = value.AsMap()) {
        ResolveAssets(*nested, file);
        return;
    }
    const std::string* text = value.AsText();
    if (!text || !text->starts_with(kAssetPrefix)) return;
    // For "asset:clips/promo_1.mp4" the six characters of the prefix go and "clips/promo_1.mp4"
    // remains. This is a copy, which matters because `text` points into `value` and is no longer
    // valid once `value` is assigned below.
    const std::string relative = text->substr(kAssetPrefix.size());
    if (!std::filesystem::exists(assetsDir_ / relative)) {
        // Still seeded: the download reports the missing file when the game asks for it.
        engine::LogWarning(file.filename().string() + " names a missing asset: " + relative);
    }
    value = AssetAddress(relative);
}

std::string DocumentSeeder::AssetAddress(const std::string& relativePath) const {
    return engine::AddressOfFile(assetsDir_ / relativePath);
}

}  // namespace platform::docdb
