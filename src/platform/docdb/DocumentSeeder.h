#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/docdb/DocValue.h"
#include "platform/docdb/DocumentStore.h"

namespace platform::docdb {

// Fills a new data folder with the documents that ship with the game (the price list, the promoted
// games) from JSON files of the form {"collection": "...", "id": "...", "fields": {...}}. A text field
// written "asset:clips/promo_1.mp4" names a file of the assets folder and is stored as its file://
// address, so the game fetches committed files through the same download path as web addresses.
// A missing or broken file is logged and skipped; the next open tries it again.
class DocumentSeeder {
public:
    static constexpr std::string_view kAssetPrefix = "asset:";

    explicit DocumentSeeder(std::filesystem::path assetsDir);

    // Seeds every file's document that was never seeded into this store; returns how many were written.
    int SeedFiles(DocumentStore& store, const std::vector<std::filesystem::path>& files) const;

    // The document a seed file describes, with asset names turned into addresses. Throws
    // DocFormatError for a file that cannot be read or does not have the expected shape.
    struct Seed {
        std::string collection;
        std::string id;
        DocMap fields;
    };
    Seed Load(const std::filesystem::path& file) const;

    // file:// address of a file of the assets folder, with unsafe characters percent-encoded.
    std::string AssetAddress(const std::string& relativePath) const;

    static std::vector<std::filesystem::path> DefaultSeedFiles(const std::filesystem::path& assetsDir);

private:
    void ResolveAssets(DocMap& map, const std::filesystem::path& file) const;
    void ResolveAsset(DocValue& value, const std::filesystem::path& file) const;

    std::filesystem::path assetsDir_;
};

}  // namespace platform::docdb
