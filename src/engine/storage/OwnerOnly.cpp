#include "engine/storage/OwnerOnly.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace engine {

void MakeOwnerOnly(const std::filesystem::path& database) {
    constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;
    struct stat status {};
    if (::stat(database.c_str(), &status) != 0) {
        const int fd = ::open(database.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kOwnerOnly);
        if (fd >= 0) ::close(fd);
        return;
    }
    if (!S_ISREG(status.st_mode)) return;
    for (const std::string& name :
         {database.string(), database.string() + "-wal", database.string() + "-shm"}) {
        if (::stat(name.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
            (status.st_mode & 0777) != kOwnerOnly)
            ::chmod(name.c_str(), kOwnerOnly);
    }
}

}  // namespace engine
