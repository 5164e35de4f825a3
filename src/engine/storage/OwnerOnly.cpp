/*
 * Restricts a database file to its owner, either by creating it with those rights or by changing
 * the mode of the existing file and its companions.
 */
#include "engine/storage/OwnerOnly.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace engine {
namespace {

constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;

}  // namespace

void NarrowToOwner(const std::filesystem::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
        (status.st_mode & 0777) != kOwnerOnly)
        ::chmod(file.c_str(), kOwnerOnly);
}

void MakeOwnerOnly(const std::filesystem::path& database) {
    if (!std::filesystem::exists(database)) {
        // The rights are set as the file is created, leaving no moment with wider ones; O_EXCL
        // makes the call fail if something has appeared at the path since the check.
        const int fd = ::open(database.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kOwnerOnly);
        if (fd >= 0) ::close(fd);
        return;
    }
    for (const std::string& name :
         {database.string(), database.string() + "-wal", database.string() + "-shm"})
        NarrowToOwner(name);
}

}  // namespace engine
