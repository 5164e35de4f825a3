#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/Database.h"

namespace server {

// The server's own social accounts, what the Graph subset and the backend's social sign-in check
// tokens against. An account is a name with an optional password; it is signed in to by a device
// login that a person approves on the server's /device page (name and password typed there), or by an
// operator asking for a token by name. Access tokens and device codes are 256 random bits, stored as
// their SHA-256 only.
class SocialCore {
public:
    struct Account {
        std::string id;
        std::string name;
    };
    struct Grant {
        Account account;
        std::string accessToken;
        std::int64_t expiresUs = 0;
    };
    struct DeviceLogin {
        std::string code;
        std::string userCode;
        int expiresIn = 0;
        int interval = 0;
    };
    enum class Poll { Pending, Expired, Unknown };

    SocialCore(Database& database, int tokenSeconds, int devicePollSeconds, int deviceCodeSeconds);

    std::optional<Account> AccountOfToken(const std::string& accessToken);
    std::optional<Account> Find(const std::string& id);
    std::vector<std::string> FriendsOf(const std::string& id);

    // Makes the account of that name, or reuses it, and gives it a fresh token (the operator's way in).
    Grant TokenFor(const std::string& name);
    void MakeFriends(const std::string& firstName, const std::string& secondName);

    DeviceLogin StartDeviceLogin();
    // The grant once a person approved the code; otherwise why not.
    std::optional<Grant> PollDeviceLogin(const std::string& code, Poll& why);
    // Approves a pending user code as the named account, made with this password when the name is new.
    // Throws ApiError (code unknown or expired, a wrong password, a name out of range).
    void ApproveDeviceLogin(const std::string& userCode, const std::string& name,
                            const std::string& password);

    static void CheckName(const std::string& name);

private:
    Account AccountNamed(pqxx::transaction_base& tx, const std::string& name, const std::string* password);
    Grant Issue(pqxx::transaction_base& tx, const Account& account);

    Database& database_;
    int tokenSeconds_;
    int devicePollSeconds_;
    int deviceCodeSeconds_;
};

}  // namespace server
