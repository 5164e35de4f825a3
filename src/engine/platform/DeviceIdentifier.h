#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// The identifier of this install of the game: 128 random bits written as 32 hex digits, made on the
// first start and kept in the data folder. It is never taken from the hardware, so it says nothing
// about the phone and a reinstall (or a wiped data folder) makes a new one. An unreadable or corrupt
// file is logged and replaced; when the folder cannot be written the id still serves this run.
class DeviceIdentifier {
public:
    static constexpr const char* kFileName = "device_id";

    explicit DeviceIdentifier(const std::filesystem::path& dataDir);

    const std::string& Value() const { return value_; }

    static bool IsWellFormed(std::string_view id);
    static std::string Generate();

private:
    std::string value_;
};

}  // namespace engine
