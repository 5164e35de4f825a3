/*
 * Serves a Graph-style HTTP surface: the caller's profile, account pictures and a device login
 * with its browser page. Accounts, tokens and pending logins live in SocialCore; the handlers here
 * turn requests into calls on it and its answers into JSON or HTML. In a device login, the client
 * first gets a code pair, a person then approves the user code at /device, and the client polls
 * with the other code until it receives an access token, which Caller later resolves to an
 * account. The JSON and picture routes run under http::Guarded with one error style, while the
 * /device page writes its own errors as HTML.
 */
#include "server/GraphApi.h"

#include "server/Crypto.h"
#include "server/PictureMaker.h"

namespace server {
namespace {

using Json = nlohmann::json;

// The pending answer of a device login poll, as client libraries recognise it.
constexpr int kAuthorizationPending = 1349174;
// Sent for every refused poll that is not pending, so it covers unknown codes as well as expired
// ones.
constexpr int kCodeExpired = 1349152;
// The version prefix is optional, so /me and /v3.2/me reach the same handler. The group does not
// capture, which keeps the account id at matches[1] in the picture route.
constexpr const char* kVersion = R"((?:/v[0-9]+\.[0-9]+)?)";

// The default code serves the token failures; other callers pass their own.
ApiError OAuth(const std::string& message, int code = 190) {
    return ApiError(400, "OAuthException", message, code);
}

// Each error gets a fresh random trace id, and `error.number` becomes the body's code, separate
// from the HTTP status.
void WriteError(httplib::Response& response, const ApiError& error) {
    Json body = {{"message", error.what()},
                 {"type", error.name},
                 {"code", error.number},
                 {"fbtrace_id", crypto::RandomHex(8)}};
    // The Graph's subcodes ride in the error's field; other surfaces' field names are not numbers.
    if (!error.field.empty() && error.field.find_first_not_of("0123456789") == std::string::npos) {
        // The digits-only test above keeps std::stoll from meeting text it cannot parse; "1349174"
        // goes out as the number 1349174.
        body["error_subcode"] = std::stoll(error.field);
    }
    http::Reply(response, error.status, {{"error", body}});
}

// These entries are matched to ErrorStyle's members by position, so their order must follow that
// struct, or failures would go out with another case's status and code.
const http::ErrorStyle kStyle{
    WriteError,
    [](const std::string& message) { return OAuth(message, 100); },
    [](const std::string& message) { return ApiError(503, "OAuthException", message, 2); },
    [](const std::string& message) { return ApiError(500, "OAuthException", message, 1); },
    [](const std::string& message) { return ApiError(500, "OAuthException", message, 1); },
    [](const std::string& message) { return ApiError(429, "OAuthException", message, 4); },
};

// A parameter httplib has already parsed wins over the form body. One missing from both comes back
// empty, which CheckAppToken then refuses.
std::string Param(const httplib::Request& request, const httplib::Params& form, const char* name) {
    if (request.has_param(name)) return request.get_param_value(name);
    const auto it = form.find(name);
    return it == form.end() ? std::string() : it->second;
}

// Replaces the characters that have a meaning in HTML text and quoted attributes, so that "a & b"
// is written as "a &amp; b". Going byte by byte leaves UTF-8 text whole, since its multi-byte
// sequences contain no ASCII bytes.
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Both arguments can carry what a visitor typed, so both go through Escape; `userCode` lands
// inside a quoted attribute. The code is filled in again after a refusal, but the name and
// password are not.
std::string Page(const std::string& message, const std::string& userCode) {
    return "<!doctype html><html><head><meta charset=\"utf-8\"><title>Sign in to Pillar "
           "Hop</title></head><body>"
           "<h1>Sign in to Pillar Hop</h1>" +
           (message.empty() ? std::string() : "<p>" + Escape(message) + "</p>") +
           "<form method=\"post\" action=\"/device\">"
           "<p><label>Code shown by the game <input name=\"user_code\" value=\"" +
           Escape(userCode) +
           "\" autocomplete=\"off\"></label></p>"
           "<p><label>Name <input name=\"name\"></label></p>"
           "<p><label>Password <input name=\"password\" type=\"password\"></label></p>"
           "<p>A new name is made with the password typed; a known name needs its password.</p>"
           "<p><button type=\"submit\">Sign in</button></p></form></body></html>";
}

// An absent side means 50. std::stoi throws both for text that is no number and for one too large
// for an int, and either becomes a 400 with code 100.
int Side(const httplib::Request& request, const char* name) {
    try {
        return request.has_param(name) ? std::stoi(request.get_param_value(name)) : 50;
    } catch (const std::exception&) {
        throw OAuth(std::string(name) + " must be a number", 100);
    }
}

}  // namespace

// `baseUrl` is a function called for each link, so links follow what it returns at that moment.
GraphApi::GraphApi(SocialCore& social, std::function<std::string()> baseUrl)
    : social_(social), baseUrl_(std::move(baseUrl)) {}

const http::ErrorStyle& GraphApi::Style() { return kStyle; }

// Looks for the token in the access_token parameter, then in a Bearer header, then in an "OAuth "
// header. The first one found decides: if it is invalid, the others are not tried. A missing token
// and a rejected one get different codes, so a client can tell them apart.
SocialCore::Account GraphApi::Caller(const httplib::Request& request) {
    std::string token = request.get_param_value("access_token");
    if (token.empty()) token = http::BearerToken(request);
    const std::string header = request.get_header_value("Authorization");
    // Searching backwards from position 0 tests only the start of the header, and 6 is the length
    // of "OAuth ".
    if (token.empty() && header.rfind("OAuth ", 0) == 0) token = header.substr(6);
    if (token.empty())
        throw OAuth("An active access token must be used to query information about the current user.", 2500);
    const auto account = social_.AccountOfToken(token);
    if (!account) throw OAuth("Error validating access token: the session is invalid or has expired.");
    return *account;
}

// An app's token is "APP_ID|CLIENT_TOKEN"; the server serves any app, so only the shape is checked.
void GraphApi::CheckAppToken(const std::string& token) {
    const std::size_t bar = token.find('|');
    // Both sides of the first bar must hold something: "123|abc" passes, while "123", "|abc" and
    // "123|" are refused.
    if (bar == std::string::npos || bar == 0 || bar + 1 == token.size()) {
        throw OAuth("The device login needs an app access token APP_ID|CLIENT_TOKEN", 190);
    }
}

// The handlers capture `this`, so this object must outlive the server it registers on.
void GraphApi::Register(httplib::Server& server) {
    using Request = httplib::Request;
    using Response = httplib::Response;
    const std::string version = kVersion;

    server.Get(version + "/me", http::Guarded(kStyle, [this](const Request& request, Response& response) {
                   const auto account = Caller(request);
                   http::Reply(response, 200, {{"id", account.id}, {"name", account.name}});
               }));

    server.Get(
        version + "/(me|[0-9]+)/picture",
        http::Guarded(kStyle, [this](const Request& request, Response& response) {
            // "me" is whoever the token belongs to; a numeric id's picture is public.
            const std::string id =
                request.matches[1] == "me" ? Caller(request).id : std::string(request.matches[1]);
            // Checked before any link is built, so an unknown account gets an error here and not a
            // redirect to a missing picture.
            if (!social_.Find(id)) throw OAuth("Unsupported get request: no account " + id, 100);
            // Clamping comes before the URL is built, so the link and the reported size agree: a
            // width of 0 becomes 1 in both.
            const int width = std::clamp(Side(request, "width"), 1, PictureMaker::kMaxSide);
            const int height = std::clamp(Side(request, "height"), 1, PictureMaker::kMaxSide);
            const std::string url = baseUrl_() + "/pictures/" + id + ".png?width=" + std::to_string(width) +
                                    "&height=" + std::to_string(height);
            const std::string redirect = request.get_param_value("redirect");
            // Only "false" or "0" asks for the JSON description; any other value, or none,
            // redirects to the image.
            if (redirect == "false" || redirect == "0") {
                return http::Reply(
                    response, 200,
                    {{"data",
                      {{"url", url}, {"width", width}, {"height", height}, {"is_silhouette", false}}}});
            }
            response.set_redirect(url, 302);
        }));

    server.Get("/pictures/([0-9]+)\\.png",
               http::Guarded(kStyle, [this](const Request& request, Response& response) {
                   const std::string id = request.matches[1];
                   // This address can be opened without the redirect above, so the account is
                   // checked again, here with a 404.
                   if (!social_.Find(id)) throw ApiError(404, "OAuthException", "no such picture", 100);
                   response.set_content(
                       PictureMaker::Png(id, Side(request, "width"), Side(request, "height")), "image/png");
               }));

    server.Post(version + "/device/login",
                http::Guarded(kStyle, [this](const Request& request, Response& response) {
                    const httplib::Params form = http::FormBody(request.body);
                    CheckAppToken(Param(request, form, "access_token"));
                    const auto login = social_.StartDeviceLogin();
                    // `code` is what the client polls with, while `user_code` is what the person
                    // enters at the verification address.
                    http::Reply(response, 200,
                                {{"code", login.code},
                                 {"user_code", login.userCode},
                                 {"verification_uri", baseUrl_() + "/device"},
                                 {"expires_in", login.expiresIn},
                                 {"interval", login.interval}});
                }));

    server.Post(version + "/device/login_status",
                http::Guarded(kStyle, [this](const Request& request, Response& response) {
                    const httplib::Params form = http::FormBody(request.body);
                    CheckAppToken(Param(request, form, "access_token"));
                    // PollDeviceLogin gives its reason through `why`; starting at Unknown means
                    // that only an explicit Pending is reported as pending.
                    SocialCore::Poll why = SocialCore::Poll::Unknown;
                    const auto grant = social_.PollDeviceLogin(Param(request, form, "code"), why);
                    if (!grant) {
                        // Both refusals are HTTP 400, so the code and subcode are what tell a
                        // client to keep polling or to start again.
                        if (why == SocialCore::Poll::Pending) {
                            throw ApiError(400, "OAuthException", "Device Login Authorization Pending", 31,
                                           std::to_string(kAuthorizationPending));
                        }
                        throw ApiError(400, "OAuthException",
                                       "The device login code has expired or is unknown", 463,
                                       std::to_string(kCodeExpired));
                    }
                    // `expiresUs` is a point in time in microseconds, while the client gets the
                    // seconds left: 1700003600000000 read at second 1700000000 gives 3600.
                    http::Reply(response, 200,
                                {{"access_token", grant->accessToken},
                                 {"expires_in", (grant->expiresUs / 1000000) - (std::time(nullptr))},
                                 {"user_id", grant->account.id}});
                }));

    // Left outside http::Guarded because a browser expects a page, not a JSON error. A link may
    // carry user_code to fill in the form.
    server.Get("/device", [](const Request& request, Response& response) {
        response.set_content(Page("", request.get_param_value("user_code")), "text/html; charset=utf-8");
    });
    server.Post("/device", [this](const Request& request, Response& response) {
        const httplib::Params form = http::FormBody(request.body);
        const auto field = [&form](const char* name) {
            const auto it = form.find(name);
            return it == form.end() ? std::string() : it->second;
        };
        std::string userCode = field("user_code");
        // A code typed as "abcd" is looked up as "ABCD". The cast to unsigned char is needed
        // because std::toupper is undefined for negative values.
        for (char& c : userCode) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        try {
            social_.ApproveDeviceLogin(userCode, field("name"), field("password"));
            response.set_content(Page("Signed in as " + field("name") + ". Go back to the game.", ""),
                                 "text/html; charset=utf-8");
        } catch (const ApiError& refused) {
            // The refusal keeps its own status, and the form returns with its message and the code
            // already entered.
            response.status = refused.status;
            response.set_content(Page(refused.what(), userCode), "text/html; charset=utf-8");
        } catch (const std::exception&) {
            // Other failures show a fixed text, so internal error details stay out of the page.
            response.status = 503;
            response.set_content(Page("The sign-in could not be stored; try again.", userCode),
                                 "text/html; charset=utf-8");
        }
    });
}

}  // namespace server
