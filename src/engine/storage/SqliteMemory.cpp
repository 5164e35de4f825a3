#include "engine/storage/SqliteMemory.h"

#include <sqlite3.h>

#include <mutex>

namespace engine {

void PrepareSqliteMemory() {
    static std::once_flag prepared;
    std::call_once(prepared, [] {
        // Refused (and harmless) when SQLite was already initialised by someone else in the process.
        sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
        // A small lookaside still serves the short-lived allocations of each statement.
        sqlite3_config(SQLITE_CONFIG_LOOKASIDE, 256, 32);
    });
}

}  // namespace engine
