/*
 * Translates HTTP posts into calls on AccountsCore and turns the returned users and sessions into
 * JSON. Register mounts the account routes under each prefix and the token route under each of its
 * paths. A handler checks the API key, reads the body, calls the core and writes the reply, in
 * that order, so a bad key is refused before the body is looked at. Failures are thrown and not
 * written by the handlers, which are wrapped in http::Guarded with the error style defined here.
 * The handlers capture `this`, so this object and the core it refers to must outlive their use by
 * the server.
 */
#include "server/AccountsApi.h"

#include <algorithm>

namespace server {
namespace {

using Json = nlohmann::json;

// The reason also opens the message: Refused("INVALID_ARGUMENT", "x") reads "INVALID_ARGUMENT :
// x", and without a detail the reason stands alone, with no separator left dangling.
ApiError Refused(const std::string& reason, const std::string& detail = {}) {
    return ApiError(400, reason, detail.empty() ? reason : reason + " : " + detail);
}

// The number in `code` repeats the HTTP status, so the textual code reaches the client at the
// start of `message`. The extra braces around the `errors` entry make it an array of one object;
// with one pair fewer it would become a plain object.
void WriteError(httplib::Response& response, const ApiError& error) {
    http::Reply(response, error.status,
                {{"error",
                  {{"code", error.status},
                   {"message", error.what()},
                   {"errors", {{{"message", error.what()}, {"domain", "global"}, {"reason", "invalid"}}}}}}});
}

// The entries are matched by position and the message lambdas all have the same shape, so swapping
// two of them would still compile and send the wrong status and code.
const http::ErrorStyle kStyle{
    WriteError,
    [](const std::string& message) { return Refused("INVALID_ARGUMENT", message); },
    [](const std::string& message) { return ApiError(503, "UNAVAILABLE", "UNAVAILABLE : " + message); },
    [](const std::string& message) { return ApiError(500, "INTERNAL_ERROR", "INTERNAL_ERROR : " + message); },
    [](const std::string& message) { return ApiError(500, "INTERNAL_ERROR", "INTERNAL_ERROR : " + message); },
    [](const std::string& message) {
        return ApiError(429, "TOO_MANY_ATTEMPTS_TRY_LATER", "TOO_MANY_ATTEMPTS_TRY_LATER : " + message);
    },
};

const char* const kPrefixes[] = {"/identitytoolkit.googleapis.com/v1", "/v1"};
// Listed whole and not built from kPrefixes, because the token route sits under a different host
// name than the account routes.
const char* const kTokenPaths[] = {"/securetoken.googleapis.com/v1/token", "/v1/token"};

}  // namespace

AccountsApi::AccountsApi(AccountsCore& accounts, std::vector<std::string> apiKeys, std::string projectId)
    : accounts_(accounts), apiKeys_(std::move(apiKeys)), projectId_(std::move(projectId)) {}

const http::ErrorStyle& AccountsApi::Style() { return kStyle; }

// A missing key gives 403 and an unknown one 400, with the same message text in both cases.
void AccountsApi::CheckKey(const httplib::Request& request) const {
    const std::string key = request.get_param_value("key");
    if (key.empty())
        throw ApiError(403, "API_KEY_MISSING", "API key not valid. Please pass a valid API key.");
    // An empty list of configured keys turns the comparison off: any key is then accepted, though
    // the request must still carry one.
    if (!apiKeys_.empty() && std::find(apiKeys_.begin(), apiKeys_.end(), key) == apiKeys_.end()) {
        throw ApiError(400, "API_KEY_INVALID", "API key not valid. Please pass a valid API key.");
    }
}

// The lifetime is sent as text, "3600" and not 3600. The result is a flat object, so handlers can
// merge it into a larger reply with update().
Json AccountsApi::Tokens(const AccountsCore::Tokens& tokens) const {
    return {{"idToken", tokens.idToken},
            {"refreshToken", tokens.refreshToken},
            {"expiresIn", std::to_string(tokens.expiresIn)}};
}

// The creation time is stored in microseconds and sent as milliseconds in text, the remainder
// dropped: 1700000000123456 becomes "1700000000123". A name or photo that is not set is left out
// of the object and not sent as null.
Json AccountsApi::UserInfo(const AccountsCore::User& user) {
    // Starting from an explicit array makes a user without identities show [] here; a default Json
    // would be null.
    Json providers = Json::array();
    for (const auto& provider : user.providers) {
        providers.push_back({{"providerId", provider.providerId},
                             {"rawId", provider.rawId},
                             {"federatedId", provider.rawId}});
    }
    Json info = {{"localId", user.uid},
                 {"providerUserInfo", providers},
                 {"createdAt", std::to_string(user.createdUs / 1000)}};
    if (user.displayName) info["displayName"] = *user.displayName;
    if (user.photoUrl) info["photoUrl"] = *user.photoUrl;
    return info;
}

void AccountsApi::Register(httplib::Server& server) {
    using Request = httplib::Request;
    using Response = httplib::Response;
    // Each prefix is copied into a std::string because + on two C strings would not compile.
    for (const std::string prefix : kPrefixes) {
        server.Post(prefix + "/accounts:signUp",
                    http::Guarded(kStyle, [this](const Request& request, Response& response) {
                        CheckKey(request);
                        // Parsed for its checks alone, as no field is read. It comes before SignUp
                        // so that a body refused here creates no account.
                        http::JsonBody(request, kStyle);
                        const auto session = accounts_.SignUp();
                        Json body = Tokens(session.tokens);
                        body["kind"] = "identitytoolkit#SignupNewUserResponse";
                        body["localId"] = session.user.uid;
                        body["isNewUser"] = true;
                        http::Reply(response, 200, body);
                    }));
        server.Post(prefix + "/accounts:lookup",
                    http::Guarded(kStyle, [this](const Request& request, Response& response) {
                        CheckKey(request);
                        const Json body = http::JsonBody(request, kStyle);
                        // LookUp throws when the account does not exist, so `users` below is an
                        // array of exactly one entry.
                        const auto user = accounts_.LookUp(http::Text(body, "idToken", kStyle));
                        http::Reply(response, 200,
                                    {{"kind", "identitytoolkit#GetAccountInfoResponse"},
                                     {"users", {UserInfo(user)}}});
                    }));
        server.Post(prefix + "/accounts:update",
                    http::Guarded(kStyle, [this](const Request& request, Response& response) {
                        CheckKey(request);
                        const Json body = http::JsonBody(request, kStyle);
                        // Only keys present in the body are entered here. A field the client
                        // leaves out stays as stored, which differs from one sent as an empty
                        // text.
                        AccountsCore::ProfileChange change;
                        if (body.contains("displayName"))
                            change.displayName = http::Text(body, "displayName", kStyle);
                        if (body.contains("photoUrl")) change.photoUrl = http::Text(body, "photoUrl", kStyle);
                        // An empty value clears the attribute, as deleteAttribute does.
                        change.deleteDisplayName = change.displayName && change.displayName->empty();
                        change.deletePhotoUrl = change.photoUrl && change.photoUrl->empty();
                        // An absent key gives the empty array, so the loop below does nothing; a
                        // null or a single text is refused.
                        const Json deleted = body.value("deleteAttribute", Json::array());
                        if (!deleted.is_array())
                            throw Refused("INVALID_ARGUMENT", "deleteAttribute must be an array");
                        // Deletion wins over a new value: a request with photoUrl "x" and
                        // PHOTO_URL in this list ends with no photo, since Update looks at the
                        // delete flag first. An unknown attribute throws before Update is called,
                        // so the request changes nothing.
                        for (const Json& attribute : deleted) {
                            if (attribute == "DISPLAY_NAME")
                                change.deleteDisplayName = true;
                            else if (attribute == "PHOTO_URL")
                                change.deletePhotoUrl = true;
                            else
                                throw Refused("INVALID_ARGUMENT", "unknown attribute " + attribute.dump());
                        }
                        const auto session = accounts_.Update(http::Text(body, "idToken", kStyle), change);
                        Json reply = UserInfo(session.user);
                        reply["kind"] = "identitytoolkit#SetAccountInfoResponse";
                        // Update issues tokens whether or not they were asked for; the flag
                        // decides just whether the client receives them.
                        if (http::Flag(body, "returnSecureToken", kStyle))
                            reply.update(Tokens(session.tokens));
                        http::Reply(response, 200, reply);
                    }));
        server.Post(prefix + "/accounts:signInWithIdp",
                    http::Guarded(kStyle, [this](const Request& request, Response& response) {
                        CheckKey(request);
                        const Json body = http::JsonBody(request, kStyle);
                        // `postBody` is a JSON text that itself holds form data, such as
                        // "providerId=P&access_token=T", so it is parsed a second time.
                        const httplib::Params form = http::FormBody(http::Text(body, "postBody", kStyle));
                        // A field that is not in the form comes back empty; the core then refuses
                        // an empty access_token as INVALID_IDP_RESPONSE.
                        const auto field = [&form](const char* name) {
                            const auto it = form.find(name);
                            return it == form.end() ? std::string() : it->second;
                        };
                        // Whether this is set chooses between two operations in the core: unset
                        // means sign in with the identity, set means link the identity to that
                        // token's account. An empty text does not count as absent.
                        std::optional<std::string> idToken;
                        if (body.contains("idToken")) idToken = http::Text(body, "idToken", kStyle);
                        const std::string providerId = field("providerId");
                        const auto session =
                            accounts_.SignInWithIdp(providerId, field("access_token"), idToken);
                        Json reply = UserInfo(session.user);
                        reply.update(Tokens(session.tokens));
                        reply["kind"] = "identitytoolkit#VerifyAssertionResponse";
                        reply["providerId"] = providerId;
                        // The account may hold identities of several providers, so the one used in
                        // this request is picked out for federatedId.
                        for (const auto& provider : session.user.providers) {
                            if (provider.providerId == providerId) reply["federatedId"] = provider.rawId;
                        }
                        // Sent when true and otherwise left out, so clients must read a missing
                        // key as false.
                        if (session.isNewUser) reply["isNewUser"] = true;
                        http::Reply(response, 200, reply);
                    }));
    }
    for (const std::string path : kTokenPaths) {
        server.Post(path, http::Guarded(kStyle, [this](const Request& request, Response& response) {
                        CheckKey(request);
                        std::string grantType, refreshToken;
                        // A Content-Type containing "json" selects the JSON form; anything else,
                        // also no header, is read as form data.
                        if (request.get_header_value("Content-Type").find("json") != std::string::npos) {
                            const Json body = http::JsonBody(request, kStyle);
                            grantType = http::Text(body, "grant_type", kStyle);
                            refreshToken = http::Text(body, "refresh_token", kStyle);
                        } else {
                            const httplib::Params form = http::FormBody(request.body);
                            // Missing form fields leave the texts empty. An empty grant type is
                            // refused just below, an empty refresh token by Refresh.
                            if (auto it = form.find("grant_type"); it != form.end()) grantType = it->second;
                            if (auto it = form.find("refresh_token"); it != form.end())
                                refreshToken = it->second;
                        }
                        if (grantType != "refresh_token") throw Refused("INVALID_GRANT_TYPE");
                        const auto session = accounts_.Refresh(refreshToken);
                        // The ID token is sent under two names, access_token and id_token.
                        // Tokens() cannot be used here because this route's keys are spelled with
                        // underscores.
                        http::Reply(response, 200,
                                    {{"access_token", session.tokens.idToken},
                                     {"expires_in", std::to_string(session.tokens.expiresIn)},
                                     {"token_type", "Bearer"},
                                     {"refresh_token", session.tokens.refreshToken},
                                     {"id_token", session.tokens.idToken},
                                     {"user_id", session.user.uid},
                                     {"project_id", projectId_}});
                    }));
    }
}

}  // namespace server
