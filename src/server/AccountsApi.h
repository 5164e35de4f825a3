#pragma once

#include <httplib.h>

#include <string>
#include <vector>

#include "server/AccountsCore.h"
#include "server/HttpSupport.h"

namespace server {

// The account service's wire: POST .../v1/accounts:{signUp|lookup|update|signInWithIdp}?key=API_KEY
// (JSON, the ID token in the body) and POST .../v1/token?key=API_KEY (form-encoded refresh), under
// the service's own host name as a path prefix or straight under /v1. Errors are
// {"error":{code, message:"CODE : detail", errors}}.
class AccountsApi {
public:
    AccountsApi(AccountsCore& accounts, std::vector<std::string> apiKeys, std::string projectId);

    void Register(httplib::Server& server);
    static const http::ErrorStyle& Style();

private:
    using Json = nlohmann::json;

    void CheckKey(const httplib::Request& request) const;
    Json Tokens(const AccountsCore::Tokens& tokens) const;
    static Json UserInfo(const AccountsCore::User& user);

    AccountsCore& accounts_;
    std::vector<std::string> apiKeys_;
    std::string projectId_;
};

}  // namespace server
