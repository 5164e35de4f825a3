#include "engine/platform/DeviceIdentifier.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/storage/OwnerOnly.h"
#include "engine/storage/SetAside.h"
#include "engine/storage/SettingsStore.h"

namespace engine {
namespace {

std::optional<std::string> ReadId(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return DeviceIdentifier::Normalised(text.str());
}

// Owner-only from the first byte, flushed to the disk before anyone links it in place.
bool WriteDurably(const std::filesystem::path& file, const std::string& text) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) return false;
    const std::string line = text + '\n';
    const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    const bool synced = written && ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

// A new directory entry is durable only once its folder is flushed.
void SyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    if (::fsync(fd) != 0) LogWarning("cannot flush the folder " + folder.string());
    ::close(fd);
}

// Puts `value` in place as the file. With `keepExisting`, a file another process made first stands and
// its identifier is returned instead.
std::string Install(const std::filesystem::path& dataDir, const std::string& value, bool keepExisting) {
    const auto file = dataDir / DeviceIdentifier::kFileName;
    std::error_code ignored;
    std::filesystem::create_directories(dataDir, ignored);
    // Nothing can be linked or renamed over a folder in the file's place: it is kept aside, as a damaged
    // store file is.
    if (std::filesystem::exists(file, ignored) && !std::filesystem::is_regular_file(file, ignored)) {
        if (const auto aside = SetAside(file, ignored))
            LogError("device id: " + file.string() + " is not a file; set aside as " + aside->string());
    }
    const auto temporary =
        dataDir / (std::string(DeviceIdentifier::kFileName) + ".tmp." + std::to_string(::getpid()));
    if (!WriteDurably(temporary, value)) {
        LogError("cannot write " + file.string() + "; the device id lasts for this run only");
        std::filesystem::remove(temporary, ignored);
        return value;
    }
    if (keepExisting) {
        // link() never replaces a file: when another process made its id first, that one stands.
        if (::link(temporary.c_str(), file.c_str()) == 0) {
            std::filesystem::remove(temporary, ignored);
            SyncFolder(dataDir);
            return value;
        }
        if (errno == EEXIST) {
            std::filesystem::remove(temporary, ignored);
            const auto winner = ReadId(file);
            if (winner && DeviceIdentifier::IsWellFormed(*winner)) return *winner;
            LogError("cannot read " + file.string() + "; the device id lasts for this run only");
            return value;
        }
        // No hard links on this file system: fall back to a plain replace.
    }
    std::filesystem::rename(temporary, file, ignored);
    if (ignored) {
        LogError("cannot replace " + file.string() + ": " + ignored.message());
        std::filesystem::remove(temporary, ignored);
    } else {
        SyncFolder(dataDir);
    }
    return value;
}

}  // namespace

bool DeviceIdentifier::IsWellFormed(std::string_view id) {
    if (id.size() != 32) return false;
    for (char c : id) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

std::string DeviceIdentifier::Normalised(std::string_view text) {
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    std::string folded(text);
    for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return folded;
}

std::string DeviceIdentifier::Generate() {
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device source;
    std::string id;
    for (int word = 0; word < 4; ++word) {
        std::uint32_t bits = source();
        for (int nibble = 0; nibble < 8; ++nibble, bits >>= 4) id += kHex[bits & 0xf];
    }
    return id;
}

DeviceIdentifier::DeviceIdentifier(const std::filesystem::path& dataDir, SettingsStore& settings) {
    const auto file = dataDir / kFileName;
    // A file left readable by others, or made unreadable to us, is put back to owner-only before reading.
    NarrowToOwner(file);
    const auto stored = ReadId(file);
    const std::string copy = Normalised(settings.GetString(kSettingsKey, ""));
    if (stored && IsWellFormed(*stored)) {
        value_ = *stored;
        origin_ = Origin::Stored;
    } else if (IsWellFormed(copy)) {
        LogWarning("device id file " + file.string() + (stored ? " is damaged" : " is missing") +
                   "; restoring it from the settings");
        value_ = Install(dataDir, copy, false);
        origin_ = Origin::Restored;
    } else {
        if (stored) LogError("device id file " + file.string() + " is damaged; making a new device id");
        origin_ = stored ? Origin::Replaced : Origin::New;
        value_ = Install(dataDir, Generate(), !stored);
    }
    if (copy != value_) settings.SetString(kSettingsKey, value_);
}

}  // namespace engine
