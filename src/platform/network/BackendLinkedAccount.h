#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/network/NetworkAccountService.h"
#include "platform/network/NetworkDocumentDatabase.h"

namespace platform::accounts {

// Ties this device's account of the account service to the game backend's player, so the document
// database knows whose documents the game may write: after each backend sign-in the account signs in
// (anonymously, kept on the device) and is linked with the backend session as an identity of provider
// kProvider. A document request made before any sign-in signs the account in, unlinked. Document requests
// made while that is under way wait for it, then carry the account's ID token. An account tied to another
// player (the device changed hands) gives way to a new one. Once the account service is gone, nothing more is
// asked of it.
class BackendLinkedAccount : public std::enable_shared_from_this<BackendLinkedAccount> {
public:
    static constexpr const char* kProvider = "playfab.com";

    static std::shared_ptr<BackendLinkedAccount> Make(NetworkAccountService& accounts);

    // The backend signed in with this session ticket.
    void SignedIn(const std::string& sessionTicket);
    // The ID token source of the document database.
    docdb::NetworkDocumentDatabase::IdTokenSource Tokens();

private:
    explicit BackendLinkedAccount(NetworkAccountService& accounts);

    bool AccountsGone() const { return accountsAlive_.expired(); }
    // Signs the account in, and links it when the backend has signed in.
    void Start();
    void Link(bool freshAccount);
    void Finish();

    NetworkAccountService& accounts_;
    std::weak_ptr<const bool> accountsAlive_;
    docdb::NetworkDocumentDatabase::IdTokenSource tokens_;
    std::string ticket_;
    bool linking_ = false;
    // A newer sign-in arrived while the last one was being linked.
    bool again_ = false;
    std::vector<std::function<void()>> waiting_;
};

}  // namespace platform::accounts
