#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "server/Database.h"

namespace server {

// The schema as numbered SQL files (`0001_backend.sql`, ...), applied in number order, each once, each in
// a transaction of its own with its number recorded in `schema_migrations`. An advisory lock lets several
// servers start at once on one database: one applies a file, the others wait and then find it applied.
class Migrations {
public:
    struct File {
        int version = 0;
        std::string name;
        std::filesystem::path path;
    };

    // The numbered .sql files of the folder, in order. Throws std::runtime_error for a folder without
    // any, a file name without a number, or two files with one number.
    static std::vector<File> InFolder(const std::filesystem::path& folder);

    // Applies what is missing; returns the names of the files it applied.
    static std::vector<std::string> Apply(Database& database, const std::vector<File>& files);
};

}  // namespace server
