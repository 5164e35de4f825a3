/*
 * Turns the account service's JSON replies into typed grants, users and errors. ReadReply yields
 * the parsed object or a ServiceError, and the Decode functions take their fields from such an
 * object. ErrorOf and CodeOf serve the failure side, mapping the service's own code words, or else
 * the HTTP status, to an ErrorCode. The decoders throw WireFormatError on a reply they cannot use,
 * whereas ReadReply and ErrorOf turn a malformed body into an error value.
 */
#include "platform/network/AccountWire.h"

#include <string_view>

#include "platform/network/StatusCodes.h"
#include "platform/network/WireJson.h"

namespace platform::network::accountwire {
namespace {

using nlohmann::json;

std::chrono::seconds Lifetime(const json& reply, std::string_view key) {
    const auto seconds = IntegerOrTextAt(reply, key);
    if (!seconds) throw WireFormatError("'" + std::string(key) + "' is missing");
    // Accepts 1 second up to 366 days, which is 366 * 24 * 3600 = 31,622,400 seconds: 3600 passes,
    // while 0 and 31,622,401 throw.
    if (*seconds <= 0 || *seconds > 366LL * 24 * 3600)
        throw WireFormatError("'" + std::string(key) + "' is not a sensible lifetime");
    return std::chrono::seconds(*seconds);
}

// Refuses an empty token or id here, where the error can still name the field at fault.
std::string NonEmpty(const json& reply, std::string_view key) {
    std::string text = RequiredText(reply, key);
    if (text.empty()) throw WireFormatError("'" + std::string(key) + "' is empty");
    return text;
}

}  // namespace

Grant DecodeGrant(const json& reply) {
    // Braced initialisers are evaluated left to right, so with several bad fields the error names
    // the first. localId is not required and may come out empty.
    return {NonEmpty(reply, "idToken"), NonEmpty(reply, "refreshToken"), Lifetime(reply, "expiresIn"),
            TextOr(reply, "localId")};
}

bool HasGrant(const json& reply) { return reply.is_object() && reply.contains("idToken"); }

Grant DecodeRefresh(const json& reply) {
    // Prefers id_token; when that is absent or empty, access_token takes its place, and only if
    // that is unusable too does decoding fail.
    std::string idToken = TextOr(reply, "id_token");
    if (idToken.empty()) idToken = NonEmpty(reply, "access_token");
    return {std::move(idToken), NonEmpty(reply, "refresh_token"), Lifetime(reply, "expires_in"),
            TextOr(reply, "user_id")};
}

accounts::AccountUser DecodeUser(const json& record) {
    accounts::AccountUser user;
    user.uid = NonEmpty(record, "localId");
    user.displayName = TextOr(record, "displayName");
    user.photoUrl = TextOr(record, "photoUrl");
    if (const json* providers = ArrayAt(record, "providerUserInfo")) {
        for (const json& provider : *providers)
            user.providers.push_back({RequiredText(provider, "providerId"), TextOr(provider, "rawId")});
    }
    // Derived, not read from the record: an account with no identity provider counts as anonymous,
    // and a single entry in providerUserInfo makes it a named one.
    user.isAnonymous = user.providers.empty();
    return user;
}

accounts::AccountUser DecodeLookup(const json& reply) {
    const json* users = ArrayAt(reply, "users");
    // Has to come before front(), which is undefined on an empty array.
    if (!users || users->empty()) throw WireFormatError("the look-up names no account");
    return DecodeUser(users->front());
}

ErrorCode CodeOf(const std::string& message, long status) {
    // Cuts at the first space or colon, so "TOKEN_EXPIRED : detail" gives "TOKEN_EXPIRED". Without
    // either, find_first_of returns npos and the whole message is the code.
    const std::string code = message.substr(0, message.find_first_of(" :"));
    struct Known {
        std::string_view name;
        ErrorCode code;
    };
    // Names are compared whole, so a longer word that merely starts like one of these does not
    // match. Keep AlreadyExists for identities that are taken: BackendLinkedAccount::Link answers
    // that code by switching to a new account.
    static constexpr Known kKnown[] = {
        {"INVALID_ID_TOKEN", ErrorCode::NotAuthenticated},
        {"TOKEN_EXPIRED", ErrorCode::NotAuthenticated},
        {"USER_NOT_FOUND", ErrorCode::NotAuthenticated},
        {"USER_DISABLED", ErrorCode::NotAuthenticated},
        {"INVALID_REFRESH_TOKEN", ErrorCode::NotAuthenticated},
        {"MISSING_ID_TOKEN", ErrorCode::NotAuthenticated},
        {"MISSING_REFRESH_TOKEN", ErrorCode::NotAuthenticated},
        {"CREDENTIAL_TOO_OLD_LOGIN_AGAIN", ErrorCode::NotAuthenticated},
        {"FEDERATED_USER_ID_ALREADY_LINKED", ErrorCode::AlreadyExists},
        {"PROVIDER_ALREADY_LINKED", ErrorCode::AlreadyExists},
        {"CREDENTIAL_ALREADY_IN_USE", ErrorCode::AlreadyExists},
        {"EMAIL_EXISTS", ErrorCode::AlreadyExists},
        {"INVALID_IDP_RESPONSE", ErrorCode::InvalidArgument},
        {"INVALID_ARGUMENT", ErrorCode::InvalidArgument},
        {"TOO_MANY_ATTEMPTS_TRY_LATER", ErrorCode::Unavailable},
        {"QUOTA_EXCEEDED", ErrorCode::Unavailable},
    };
    for (const Known& known : kKnown)
        if (known.name == code) return known.code;
    // An unknown word or an empty message leaves the decision to the HTTP status.
    return ErrorCodeOfStatus(status);
}

ServiceError ErrorOf(const engine::HttpResponse& response) {
    if (!response.Arrived())
        return ServiceError::Make(ErrorCode::Unavailable, "account service unreachable: " + response.error);
    std::string message;
    // The body of a failed response need not be JSON. A parse failure costs only the message; the
    // status still produces an error.
    try {
        const json body = ParseWireJson(response.body);
        if (const json* error = body.is_object() ? ObjectAt(body, "error") : nullptr) {
            message = TextOr(*error, "message");
        } else if (body.is_object() && body.contains("error") && body.at("error").is_string()) {
            // The token service answers OAuth-style: {"error":"invalid_grant"}.
            message = body.at("error").get<std::string>() == "invalid_grant" ? "INVALID_REFRESH_TOKEN" : "";
        }
    } catch (const WireFormatError&) {
        message.clear();
    }
    // Status 400 with the message "TOKEN_EXPIRED" becomes NotAuthenticated with the text "account
    // service: HTTP 400: TOKEN_EXPIRED"; with no message the text ends after the number.
    return ServiceError::Make(CodeOf(message, response.status),
                              "account service: HTTP " + std::to_string(response.status) +
                                  (message.empty() ? std::string() : ": " + message));
}

Outcome<json> ReadReply(const engine::HttpResponse& response) {
    if (!response.Arrived() || response.status < 200 || response.status > 299) return ErrorOf(response);
    try {
        json body = ParseWireJson(response.body);
        // Caught just below, so a 200 reply holding "[]" comes back as an Internal error and does
        // not throw to the caller.
        if (!body.is_object()) throw WireFormatError("reply is not a JSON object");
        return body;
    } catch (const WireFormatError& error) {
        return ServiceError::Make(ErrorCode::Internal,
                                  std::string("account service sent a malformed reply: ") + error.what());
    }
}

}  // namespace platform::network::accountwire
