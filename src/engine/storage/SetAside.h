#pragma once

#include <filesystem>
#include <optional>
#include <system_error>

namespace engine {

// Moves a store file that cannot be used out of the way, so whatever it held can still be looked at and
// its name is free for a fresh store: it becomes `<file>.corrupt-<unix time>` (with `-N` added when that
// name is taken), its write-ahead log and rollback journal move along under the same new name, and its
// shared-memory index (rebuilt from the log) is removed. A folder in the file's place moves the same way.
// Answers the new name, or nothing with `error` set when the file could not be moved.
std::optional<std::filesystem::path> SetAside(const std::filesystem::path& file, std::error_code& error);

}  // namespace engine
