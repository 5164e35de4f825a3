#pragma once

#include <httplib.h>

#include <functional>
#include <string>

#include "server/HttpSupport.h"
#include "server/SocialCore.h"

namespace server {

// The social provider's wire for the server's own accounts (a version prefix such as /v17.0 is
// accepted): GET /me, GET /{id}/picture (a redirect to the picture, or its address with
// redirect=false), POST /device/login and /device/login_status, and the page a person signs in on:
// GET /device shows a form, POST /device approves the typed user code as the typed name and password.
// Errors are {"error":{message, type, code, error_subcode?, fbtrace_id}}.
class GraphApi {
public:
    // `baseUrl` gives the address players reach this server at, known once the server is bound.
    GraphApi(SocialCore& social, std::function<std::string()> baseUrl);

    void Register(httplib::Server& server);
    static const http::ErrorStyle& Style();

private:
    using Json = nlohmann::json;

    SocialCore::Account Caller(const httplib::Request& request);
    static void CheckAppToken(const std::string& token);

    SocialCore& social_;
    std::function<std::string()> baseUrl_;
};

}  // namespace server
