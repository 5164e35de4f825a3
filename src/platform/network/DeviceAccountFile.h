#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/accounts/AccountTypes.h"

namespace platform::accounts {

// The signed-in account kept on the device between starts: who it is and its refresh token. The
// refresh token signs the device in, so the file is written readable by its owner only (an existing
// file is narrowed to that) and replaced whole, never left half-written. The ID token is never stored.
class DeviceAccountFile {
public:
    static constexpr const char* kFileName = "account-session.json";

    struct Saved {
        AccountUser user;
        std::string refreshToken;
    };

    explicit DeviceAccountFile(const std::filesystem::path& dataDir);

    // Nothing when there is no file or it cannot be read (then the reason is logged, without its
    // content).
    std::optional<Saved> Load() const;
    // Returns false (and logs why) when the file cannot be written.
    bool Save(const Saved& saved) const;
    void Erase() const;

    const std::filesystem::path& File() const { return file_; }

private:
    std::filesystem::path file_;
};

}  // namespace platform::accounts
