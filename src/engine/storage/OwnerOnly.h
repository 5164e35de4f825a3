#pragma once

#include <filesystem>

namespace engine {

// Files that hold credentials (the device id and its copy in the settings, session tickets, refresh
// tokens) are for their owner only, whatever the process's umask allows.

// Gives an existing regular file owner-only rights, read and write: narrowed when wider, given back
// when the owner lost them. Anything else at the path (nothing, a folder, a file that is not ours) is
// left as it is.
void NarrowToOwner(const std::filesystem::path& file);

// Called before SQLite opens `database`: creates it empty with owner-only rights when missing (SQLite
// gives its -wal and -shm files the rights of the database file), or narrows an existing one and those
// companions. Anything in the way (a folder, a file that is not ours) is left for SQLite to report.
void MakeOwnerOnly(const std::filesystem::path& database);

}  // namespace engine
