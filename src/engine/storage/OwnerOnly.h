#pragma once

#include <filesystem>

namespace engine {

// Store files hold credentials (the device id's copy, session tickets, refresh tokens), so they are for
// their owner only, whatever the process's umask allows. Called before SQLite opens `database`: creates
// it empty with owner-only rights when missing (SQLite gives its -wal and -shm files the rights of the
// database file), or narrows an existing one and those companions to that. Anything in the way (a
// folder, a file that is not ours) is left for SQLite to report.
void MakeOwnerOnly(const std::filesystem::path& database);

}  // namespace engine
