#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "platform/common/SqliteConnection.h"

namespace platform {

// Where a file is on its disk, to tell whether the file at a path is still the one opened a moment ago.
struct FileIdentity {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    bool operator==(const FileIdentity&) const = default;

    static std::optional<FileIdentity> Of(const std::filesystem::path& file);
};

// After opening `file` failed with `error`: when the file is damaged (not a database, failing its quick
// check) or something unusable stands in its place (a folder, a file that cannot be read or written),
// and it is still the file that was opened (`opened`), sets it aside as `<file>.corrupt-<unix time>` with
// a log line naming `service`. Answers whether opening is worth another try: the file was set aside, or
// another process replaced it meanwhile. Throws a SqliteError when the file should go but cannot be
// moved.
bool SetAsideUnusable(const std::filesystem::path& file, const std::optional<FileIdentity>& opened,
                      const SqliteError& error, const std::string& service);

// Opens a store of the embedded services through `open` (which constructs it on `file`); a store whose
// file is damaged is set aside and a fresh, empty one opened in its place, so the game starts again
// from what its other stores know instead of failing every call of the run. Throws what `open` throws
// when the file is fine but cannot be opened (no such folder, no room) or the fresh one fails too.
template <class Open>
auto OpenOrSetAside(const std::filesystem::path& file, const std::string& service, Open&& open)
    -> decltype(open()) {
    const auto opened = FileIdentity::Of(file);
    try {
        return open();
    } catch (const SqliteError& error) {
        if (!SetAsideUnusable(file, opened, error, service)) throw;
    }
    return std::forward<Open>(open)();
}

}  // namespace platform
