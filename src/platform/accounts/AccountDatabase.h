#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/accounts/AccountTypes.h"
#include "platform/common/SqliteConnection.h"

namespace platform::accounts {

// The account service's accounts in one SQLite file, readable and writable by its owner only, since it
// holds refresh tokens: accounts with their profile, the social identities linked to them, the refresh
// tokens that sign them in, and which refresh token this device is signed in with. Synchronous; calls
// throw SqliteError. Knows nothing of ID tokens or argument rules: AccountServer checks those first.
class AccountDatabase {
public:
    struct Account {
        std::int64_t key = 0;
        AccountUser user;
    };
    enum class Link { Linked, ClaimedByOther, ProviderTaken };

    explicit AccountDatabase(const std::filesystem::path& file,
                             std::chrono::milliseconds busyTimeout = std::chrono::milliseconds(5000));

    // A new anonymous account that `refreshToken` signs in to.
    Account CreateAnonymous(const std::string& refreshToken, std::int64_t nowMs);
    std::optional<Account> ByKey(std::int64_t key);
    std::optional<Account> ByRefreshToken(const std::string& refreshToken);

    void UpdateProfile(std::int64_t key, const UserProfile& profile);
    // Linking an identity the account already has succeeds and changes nothing.
    Link LinkIdentity(std::int64_t key, const ProviderUserInfo& identity);

    // The refresh token this device is signed in with, if any.
    std::optional<std::string> DeviceRefreshToken();
    void SetDeviceRefreshToken(const std::string& refreshToken);
    // Signs the device out: its refresh token stops working and the device has no account.
    void EndDeviceSession();

private:
    SqliteConnection connection_;
};

}  // namespace platform::accounts
