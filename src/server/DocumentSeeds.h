#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "server/Database.h"

namespace server {

// The documents that ship with the game (the price list, the promoted games), written at start from the
// game's seed files ({"collection", "id", "fields"} in plain JSON): each once per database, never over
// an existing document and not again after an operator deleted it. A text "asset:PATH" becomes the
// file:// address of that file of the assets folder, as the embedded database stores it.
class DocumentSeeds {
public:
    struct Seed {
        std::string collection;
        std::string id;
        // In the wire's typed form.
        nlohmann::json fields;
    };

    // Throws std::runtime_error naming the file when it cannot be read or has not that shape.
    static Seed Load(const std::filesystem::path& file, const std::filesystem::path& assetsDir);
    // Plain JSON as typed values: integers, doubles, texts, booleans, null, maps and arrays.
    static nlohmann::json Typed(const nlohmann::json& plain, const std::filesystem::path& assetsDir);

    // Writes the seeds never seeded into the project; returns the paths it wrote.
    static std::vector<std::string> Apply(Database& database, const std::string& project,
                                          const std::vector<Seed>& seeds);
};

}  // namespace server
