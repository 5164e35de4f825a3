#include "platform/common/OpenOrSetAside.h"

#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/storage/SetAside.h"

namespace platform {
namespace {

// A file that stays unusable whatever is tried again: broken inside, not a file at all, or one this
// user may not read and write (its rights were already narrowed back to the owner where they could be).
bool Unusable(const std::filesystem::path& file, const SqliteError& error) {
    if (error.Damaged()) return true;
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) return false;
    if (!S_ISREG(status.st_mode)) return true;
    const int code = error.Code() & 0xff;
    const bool refused = code == SQLITE_CANTOPEN || code == SQLITE_PERM || code == SQLITE_READONLY;
    return refused && ::access(file.c_str(), R_OK | W_OK) != 0;
}

}  // namespace

std::optional<FileIdentity> FileIdentity::Of(const std::filesystem::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) return std::nullopt;
    return FileIdentity{static_cast<unsigned long long>(status.st_dev),
                        static_cast<unsigned long long>(status.st_ino)};
}

bool SetAsideUnusable(const std::filesystem::path& file, const std::optional<FileIdentity>& opened,
                      const SqliteError& error, const std::string& service) {
    if (!Unusable(file, error)) return false;
    // Another process may have set it aside and made a fresh one since: that one is not ours to move.
    if (!opened || FileIdentity::Of(file) != opened) return true;
    std::error_code problem;
    const auto aside = engine::SetAside(file, problem);
    if (!aside) {
        throw SqliteError(error.Code(), std::string(error.what()) + "; it cannot be set aside either (" +
                                            problem.message() + ")");
    }
    engine::LogError(service + ": " + file.string() + " cannot be used (" + error.what() +
                     "); set aside as " + aside->string() + ", starting with a fresh one");
    return true;
}

}  // namespace platform
