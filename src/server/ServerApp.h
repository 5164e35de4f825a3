#pragma once

#include <httplib.h>

#include <memory>

#include "server/AccountsApi.h"
#include "server/AccountsCore.h"
#include "server/BackendApi.h"
#include "server/BackendCore.h"
#include "server/Database.h"
#include "server/DocumentsApi.h"
#include "server/DocumentsCore.h"
#include "server/GraphApi.h"
#include "server/HttpListener.h"
#include "server/Jwt.h"
#include "server/LeaderboardCore.h"
#include "server/OperatorKey.h"
#include "server/RateLimiter.h"
#include "server/ServerConfig.h"
#include "server/SocialCore.h"

namespace server {

// One server process: every surface on one HTTP server, in front of one database. It keeps nothing
// between requests but the rate limiter's counts, so any number of them may share a database. Requests
// pass the rate limit and the body size limit before they reach a surface, and are logged by method,
// path and status only.
class ServerApp {
public:
    // Applies the migrations and loads (or makes) the signing key; throws when the database cannot be
    // reached or set up.
    explicit ServerApp(ServerConfig config);

    // Binds the configured address; returns the port (the configured one, or the one picked for 0).
    int Bind();
    // Serves until Stop; returns false when serving failed.
    bool Listen();
    void Stop();

private:
    const http::ErrorStyle& StyleOf(const std::string& path) const;
    httplib::Server::HandlerResponse Admit(const httplib::Request& request, httplib::Response& response);

    ServerConfig config_;
    Database database_;
    OperatorKey key_;
    std::unique_ptr<Jwt> jwt_;
    RateLimiter limiter_;
    SocialCore social_;
    BackendCore backend_;
    LeaderboardCore boards_;
    AccountsCore accounts_;
    DocumentsCore documents_;
    std::unique_ptr<BackendApi> backendApi_;
    std::unique_ptr<DocumentsApi> documentsApi_;
    std::unique_ptr<AccountsApi> accountsApi_;
    std::unique_ptr<GraphApi> graphApi_;
    HttpListener http_;
};

}  // namespace server
