/*
 * Renames a database file to a time-stamped free name, then lets its companion files follow on a
 * best-effort basis.
 */
#include "engine/storage/SetAside.h"

#include <ctime>
#include <string>

namespace engine {

std::optional<std::filesystem::path> SetAside(const std::filesystem::path& file, std::error_code& error) {
    const std::string stamp = ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::filesystem::path aside = file.string() + stamp;
    // Two calls within one second share a stamp, so the second takes `-1`.
    for (int n = 1; std::filesystem::exists(aside, error); ++n)
        aside = file.string() + stamp + "-" + std::to_string(n);
    std::filesystem::rename(file, aside, error);
    if (error) return std::nullopt;
    // The main file has already moved, so trouble with a companion must not turn the answer into a
    // failure.
    std::error_code ignored;
    for (const char* companion : {"-wal", "-journal"}) {
        const std::filesystem::path from = file.string() + companion;
        if (std::filesystem::exists(from, ignored))
            std::filesystem::rename(from, aside.string() + companion, ignored);
    }
    std::filesystem::remove(file.string() + "-shm", ignored);
    return aside;
}

}  // namespace engine
