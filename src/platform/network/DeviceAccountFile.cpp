/*
 * Keeps one signed-in account in a JSON file under the data directory. Save builds the text first,
 * writes it to a temporary file beside the target and renames that into place; Load reads it back
 * and treats unusable content as signed out. The object holds just the path, so the file is the
 * only state the calls share.
 */
#include "platform/network/DeviceAccountFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Log.h"
#include "platform/network/WireJson.h"

namespace platform::accounts {
namespace {

using nlohmann::json;

// write may take fewer bytes than offered, so the loop goes on from the count reached so far, and
// a call interrupted by a signal is repeated. On failure errno is left for the caller's log line.
bool WriteAll(int fd, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t step = ::write(fd, text.data() + written, text.size() - written);
        if (step < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        written += static_cast<std::size_t>(step);
    }
    return true;
}

}  // namespace

DeviceAccountFile::DeviceAccountFile(const std::filesystem::path& dataDir) : file_(dataDir / kFileName) {}

std::optional<DeviceAccountFile::Saved> DeviceAccountFile::Load() const {
    std::error_code error;
    if (!std::filesystem::exists(file_, error)) return std::nullopt;
    // A file another user may read had its secret exposed already; at least stop exposing it.
    ::chmod(file_.c_str(), S_IRUSR | S_IWUSR);
    // A file that cannot be opened leaves the text empty, and empty text is not valid JSON, so
    // this needs no check of its own.
    std::ifstream in(file_);
    std::stringstream text;
    text << in.rdbuf();
    try {
        const json saved = network::ParseWireJson(text.str());
        Saved loaded;
        loaded.refreshToken = network::RequiredText(saved, "refreshToken");
        loaded.user.uid = network::RequiredText(saved, "uid");
        loaded.user.displayName = network::TextOr(saved, "displayName");
        loaded.user.photoUrl = network::TextOr(saved, "photoUrl");
        if (const json* providers = network::ArrayAt(saved, "providers")) {
            for (const json& provider : *providers)
                loaded.user.providers.push_back(
                    {network::RequiredText(provider, "providerId"), network::TextOr(provider, "rawId")});
        }
        // Derived rather than stored: an account with no linked provider is anonymous.
        loaded.user.isAnonymous = loaded.user.providers.empty();
        if (loaded.refreshToken.empty() || loaded.user.uid.empty())
            throw network::WireFormatError("no account in it");
        return loaded;
    } catch (const network::WireFormatError& problem) {
        engine::LogWarning("account service: the saved sign-in " + file_.string() + " is unusable (" +
                           problem.what() + "); the device starts signed out");
        return std::nullopt;
    }
}

bool DeviceAccountFile::Save(const Saved& saved) const {
    json providers = json::array();
    for (const ProviderUserInfo& provider : saved.user.providers)
        providers.push_back({{"providerId", provider.providerId}, {"rawId", provider.rawId}});
    std::string text;
    // dump throws on invalid UTF-8. Building the text before any file is touched keeps the earlier
    // save intact in that case.
    try {
        text = json{{"uid", saved.user.uid},
                    {"displayName", saved.user.displayName},
                    {"photoUrl", saved.user.photoUrl},
                    {"providers", providers},
                    {"refreshToken", saved.refreshToken}}
                   .dump();
    } catch (const json::exception&) {
        engine::LogError("account service: the sign-in holds text that is not UTF-8 and was not saved");
        return false;
    }
    // The temporary file lies in the same directory because rename is atomic only within one file
    // system. A leftover from an interrupted save is removed first, as O_EXCL refuses an existing
    // name.
    const std::filesystem::path temporary = file_.string() + ".new";
    ::unlink(temporary.c_str());
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        engine::LogError("account service: cannot write " + temporary.string() + ": " + std::strerror(errno));
        return false;
    }
    // fsync comes before the rename, so that after a power loss the final name does not lead to
    // data that never reached the disk.
    const bool written = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && WriteAll(fd, text) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written || ::rename(temporary.c_str(), file_.c_str()) != 0) {
        engine::LogError("account service: cannot save the sign-in in " + file_.string() + ": " +
                         std::strerror(errno));
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

void DeviceAccountFile::Erase() const {
    // The error is dropped, so erasing when there is no file is not a failure.
    std::error_code ignored;
    std::filesystem::remove(file_, ignored);
}

}  // namespace platform::accounts
