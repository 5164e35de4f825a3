#pragma once

#include <httplib.h>

#include "server/BackendCore.h"
#include "server/HttpSupport.h"
#include "server/LeaderboardCore.h"
#include "server/OperatorKey.h"
#include "server/SocialCore.h"

namespace server {

// The game backend's wire: POST /Client/{Method} with the session ticket in X-Authorization, and the
// operator's calls, POST /Server/{Method} and /Admin/{Method} with the operator key in X-SecretKey.
// The operator's calls also make social accounts and their tokens (/Admin/SocialToken) and friends
// (/Admin/SocialFriends), so tools and tests can sign in without a person at the device page.
// Replies are the backend's envelope ({"code":200,"status":"OK","data":{...}}); failures carry the
// backend's error name and number.
class BackendApi {
public:
    BackendApi(BackendCore& backend, LeaderboardCore& boards, SocialCore& social, const OperatorKey& key);

    void Register(httplib::Server& server);
    static const http::ErrorStyle& Style();

private:
    using Json = nlohmann::json;
    using Method = std::function<Json(const Json& request, const httplib::Request& raw)>;

    Json Login(const BackendCore::SignIn& signIn, const Json& request);
    Json AccountInfo(const BackendCore::Player& player, bool withCredentials);
    Json Board(const std::vector<LeaderboardCore::Row>& rows, const Json& request);
    BackendCore::Player Caller(const httplib::Request& raw);
    void CheckOperator(const httplib::Request& raw) const;

    void Client(httplib::Server& server, const std::string& method, Method body);
    void Operator(httplib::Server& server, const std::string& path, Method body);

    BackendCore& backend_;
    LeaderboardCore& boards_;
    SocialCore& social_;
    const OperatorKey& key_;
};

}  // namespace server
