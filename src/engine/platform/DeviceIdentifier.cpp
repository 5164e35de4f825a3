#include "engine/platform/DeviceIdentifier.h"

#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <optional>
#include <random>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {
namespace {

std::optional<std::string> ReadId(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) return std::nullopt;
    std::string line;
    std::getline(in, line);
    return line;
}

bool WriteFile(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::trunc);
    out << text << '\n';
    out.close();
    return static_cast<bool>(out);
}

}  // namespace

bool DeviceIdentifier::IsWellFormed(std::string_view id) {
    if (id.size() != 32) return false;
    for (char c : id) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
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

DeviceIdentifier::DeviceIdentifier(const std::filesystem::path& dataDir) {
    const auto file = dataDir / kFileName;
    const auto stored = ReadId(file);
    if (stored && IsWellFormed(*stored)) {
        value_ = *stored;
        return;
    }
    if (stored) LogError("device id file " + file.string() + " is corrupt; making a new device id");
    value_ = Generate();

    std::error_code ignored;
    std::filesystem::create_directories(dataDir, ignored);
    const auto temporary = dataDir / (std::string(kFileName) + ".tmp." + std::to_string(::getpid()));
    if (!WriteFile(temporary, value_)) {
        LogError("cannot write " + file.string() + "; the device id lasts for this run only");
        std::filesystem::remove(temporary, ignored);
        return;
    }
    if (!stored) {
        // link() never replaces a file: when another process made its id first, that one stands.
        if (::link(temporary.c_str(), file.c_str()) == 0) {
            std::filesystem::remove(temporary, ignored);
            return;
        }
        if (errno == EEXIST) {
            std::filesystem::remove(temporary, ignored);
            const auto winner = ReadId(file);
            if (winner && IsWellFormed(*winner)) {
                value_ = *winner;
            } else {
                LogError("cannot read " + file.string() + "; the device id lasts for this run only");
            }
            return;
        }
        // No hard links on this file system: fall back to a plain replace.
    }
    std::filesystem::rename(temporary, file, ignored);
    if (ignored) LogError("cannot replace " + file.string() + ": " + ignored.message());
}

}  // namespace engine
