/*
 * Signs a player in to the social network with a device code and then makes Graph requests with
 * the token obtained. A sign-in asks for a code, shows it, polls until it is entered, fetches the
 * user's id, and only then stores token_, which GraphGet needs. One shared Login record travels
 * through all these steps; login_ points to the one under way and its ended flag stops callbacks
 * that arrive late. Replies and timers hold a weak pointer to alive_ and check it before touching
 * the provider.
 */
#include "platform/network/NetworkSocialProvider.h"

#include <algorithm>
#include <utility>

#include "engine/core/Log.h"
#include "platform/network/UrlText.h"
#include "platform/network/WireJson.h"

namespace platform::social {

using network::Repeat;
using nlohmann::json;
namespace wire = network::graphwire;

namespace {

// A token whose lifetime the network does not give is taken to last as long as its long-lived tokens.
constexpr std::chrono::hours kDefaultTokenLifetime{24 * 60};

// The separator is added only once something has been written, so {"a", "b"} gives "a" and then
// "a,b". An empty list gives an empty string.
std::string Joined(const std::vector<std::string>& permissions) {
    std::string joined;
    for (const std::string& permission : permissions) joined += (joined.empty() ? "" : ",") + permission;
    return joined;
}

// The reply's JSON body, or the reason it has none.
std::optional<json> BodyOf(const engine::HttpResponse& response, std::string& problem) {
    // No reply at all is kept apart from an unreadable one, since only the latter has an HTTP
    // status to report.
    if (!response.Arrived()) {
        problem = "social network unreachable: " + response.error;
        return std::nullopt;
    }
    // The status is not judged here. An error reply with a JSON body is returned like any other,
    // so that callers can read the network's own error from it.
    try {
        return network::ParseWireJson(response.body);
    } catch (const network::WireFormatError& error) {
        problem = "social network sent a malformed reply (HTTP " + std::to_string(response.status) +
                  "): " + error.what();
        return std::nullopt;
    }
}

}  // namespace

// The state of one sign-in, held by shared_ptr because replies and delayed polls may outlive
// login_. Each of them keeps its own record alive and looks at ended before going on.
struct NetworkSocialProvider::Login {
    std::vector<std::string> permissions;
    Callback<LoginResult> callback;
    // The code sent with each poll. The one the player types is userCode, which goes into the
    // prompt and is not kept here.
    std::string code;
    std::chrono::milliseconds interval{0};
    // Measured on the same clock as the delay line, so it can be compared directly with the time
    // of the next poll.
    DelayLine::Clock::time_point deadline;
    // Set once, by EndLogin or LogOut, and not cleared again. It ensures the callback is answered
    // at most once.
    bool ended = false;
};

// base_ and caller_ read from options_, not from the parameter, which has been moved from. Members
// are built in declaration order, so options_ must stay declared ahead of both.
NetworkSocialProvider::NetworkSocialProvider(engine::MainThreadQueue& queue,
                                             std::shared_ptr<engine::HttpClient> http, Options options)
    : queue_(queue),
      options_(std::move(options)),
      base_(network::TrimmedBase(options_.socialUrl)),
      delays_(queue),
      caller_(queue, std::move(http), options_.retry, "social network") {}

// Releasing alive_ makes waiting replies and polls see an expired pointer. A sign-in still under
// way then stops without calling its callback, whereas a Graph request that is answered later
// still calls its own.
NetworkSocialProvider::~NetworkSocialProvider() = default;

// Result needs an error text and a dictionary; the message goes into both, so callers may look at
// either. The queued function holds its own copies and does not use the provider.
template <class Result>
void NetworkSocialProvider::FailLater(const std::string& message, Callback<Result> callback) {
    if (!callback) return;
    Result result;
    result.error = message;
    result.dictionary["error"] = message;
    queue_.Post([callback = std::move(callback), result = std::move(result)] { callback(result); });
}

void NetworkSocialProvider::Init(std::function<void()> onInitComplete) {
    initialized_ = true;
    // The callback is queued even though there is nothing to wait for, so it does not run inside
    // Init.
    if (onInitComplete) queue_.Post(std::move(onInitComplete));
}

void NetworkSocialProvider::PostForm(const std::string& path,
                                     const std::vector<std::pair<std::string, std::string>>& fields,
                                     network::HttpCaller::Callback onDone) {
    engine::HttpRequest request;
    request.method = "POST";
    request.url = base_ + path;
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    // Form encoding keeps field values from being read as separators, for example the commas or
    // other marks in a scope list.
    request.body = network::FormEncode(fields);
    // Asking for a code or its status changes nothing on the network's side.
    caller_.Send(std::move(request), Repeat::Safe, std::move(onDone));
}

void NetworkSocialProvider::LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                                     Callback<LoginResult> callback) {
    // One sign-in at a time. The second caller is refused through the queue and the first one
    // carries on undisturbed.
    if (login_) return FailLater<LoginResult>("a social sign-in is already under way", std::move(callback));
    auto login = std::make_shared<Login>();
    login->permissions = permissions;
    login->callback = std::move(callback);
    // Set before the request goes out, so another call made while the code is being fetched is
    // already refused.
    login_ = login;
    // An empty list still asks for public_profile, so the scope field is not sent empty. The
    // record keeps the list as the caller gave it.
    const std::vector<std::string> scope =
        permissions.empty() ? std::vector<std::string>{"public_profile"} : permissions;
    PostForm("/device/login", {{"access_token", options_.appToken}, {"scope", Joined(scope)}},
             [this, alive = std::weak_ptr<bool>(alive_), login](const engine::HttpResponse& response) {
                 // LogOut or destruction may have come before the reply. In both cases the sign-in
                 // is over and nothing more may be done with it.
                 if (alive.expired() || login->ended) return;
                 std::string problem;
                 const auto body = BodyOf(response, problem);
                 LoginResult failed;
                 if (!body) {
                     failed.error = problem;
                     return EndLogin(login, failed);
                 }
                 wire::DeviceCode code;
                 // The error check comes before decoding because a refusal does not hold the
                 // fields of a device code. A WireFormatError from either step ends the sign-in as
                 // malformed.
                 try {
                     if (const auto error = wire::ErrorIn(*body)) {
                         failed.error = "social sign-in refused: " + error->message;
                         return EndLogin(login, failed);
                     }
                     code = wire::DecodeDeviceCode(*body);
                 } catch (const network::WireFormatError& error) {
                     failed.error =
                         std::string("social network sent a malformed device code: ") + error.what();
                     return EndLogin(login, failed);
                 }
                 login->code = code.code;
                 // The longer of the two waits wins: with 5 s from the network and a shortestPoll
                 // of 1 s the wait is 5 s, and with 0 from the network it is 1 s. Naming
                 // milliseconds lets the two sides have different duration types.
                 login->interval = std::max<std::chrono::milliseconds>(code.interval, options_.shortestPoll);
                 // The lifetime is counted from the arrival of the reply, not from the moment the
                 // request was sent.
                 login->deadline = DelayLine::Clock::now() + code.expiresIn;
                 const DeviceLoginPrompt prompt{code.userCode, code.verificationUri, code.expiresIn};
                 // The log line is the fallback when no prompt function was given or when it
                 // returns false to say that it showed nothing.
                 if (!options_.showPrompt || !options_.showPrompt(prompt)) {
                     engine::LogInfo("To sign in, open " + prompt.verificationUri + " and enter the code " +
                                     prompt.userCode);
                 }
                 // showPrompt is the game's code and may have called LogOut or destroyed the
                 // provider, so both conditions are tested again before delays_ is used.
                 if (alive.expired() || login->ended) return;
                 // The first poll waits a full interval, as the player needs time to enter the
                 // code.
                 delays_.Post(DelayLine::Clock::now() + login->interval, [this, alive, login] {
                     if (!alive.expired()) Poll(login);
                 });
             });
}

// One round of asking. Polled then either schedules the next round, ends the sign-in, or goes on
// to LearnUser, so at most one poll is waiting at a time.
void NetworkSocialProvider::Poll(const std::shared_ptr<Login>& login) {
    if (login->ended) return;
    // Checked on waking as well as on scheduling, because a delayed function may run later than
    // the time it was posted for.
    if (DelayLine::Clock::now() >= login->deadline) {
        LoginResult expired;
        expired.error = "the sign-in code expired before it was entered";
        return EndLogin(login, expired);
    }
    PostForm("/device/login_status", {{"access_token", options_.appToken}, {"code", login->code}},
             [this, alive = std::weak_ptr<bool>(alive_), login](const engine::HttpResponse& response) {
                 if (alive.expired() || login->ended) return;
                 Polled(login, response);
             });
}

// Sorts the answer into three: not decided yet, which schedules another Poll; refused or
// unreadable, which ends the sign-in; or granted, which leads to LearnUser.
void NetworkSocialProvider::Polled(const std::shared_ptr<Login>& login,
                                   const engine::HttpResponse& response) {
    std::string problem;
    const auto body = BodyOf(response, problem);
    LoginResult failed;
    // A poll without a usable reply ends the whole sign-in. Trying again after a transient failure
    // is left to caller_, which was given Repeat::Safe.
    if (!body) {
        failed.error = problem;
        return EndLogin(login, failed);
    }
    wire::Grant grant;
    try {
        if (const auto error = wire::ErrorIn(*body)) {
            // These two subcodes mean that the player may still enter the code. Any other error is
            // final.
            if (error->subcode != wire::kLoginPending && error->subcode != wire::kSlowDown) {
                failed.error = "social sign-in refused: " + error->message;
                return EndLogin(login, failed);
            }
            // The longer wait stays for all later polls: 5 s becomes 10 s after one such answer
            // and 20 s after a second.
            if (error->subcode == wire::kSlowDown) login->interval *= 2;
            const auto next = DelayLine::Clock::now() + login->interval;
            // Gives up at once when the next poll would fall on or after the deadline. With 8 s
            // left and an interval of 10 s, the caller hears of the expiry now and not 10 s later.
            if (next >= login->deadline) {
                failed.error = "the sign-in code expired before it was entered";
                return EndLogin(login, failed);
            }
            delays_.Post(next, [this, alive = std::weak_ptr<bool>(alive_), login] {
                if (!alive.expired()) Poll(login);
            });
            return;
        }
        grant = wire::DecodeGrant(*body);
    } catch (const network::WireFormatError& error) {
        failed.error = std::string("social network sent a malformed sign-in status: ") + error.what();
        return EndLogin(login, failed);
    }
    LearnUser(login, grant);
}

// The grant is used here without a user id, so the new token is first spent on a request for the
// profile. Until that succeeds token_ is unchanged, and a failure leaves any earlier token in
// place.
void NetworkSocialProvider::LearnUser(const std::shared_ptr<Login>& login, const wire::Grant& grant) {
    engine::HttpRequest request;
    request.url = base_ + "/me?fields=id,name";
    request.headers = {{"Authorization", "Bearer " + grant.accessToken}};
    caller_.Send(
        std::move(request), Repeat::Safe,
        [this, alive = std::weak_ptr<bool>(alive_), login, grant](const engine::HttpResponse& response) {
            if (alive.expired() || login->ended) return;
            std::string problem;
            const auto body = BodyOf(response, problem);
            LoginResult result;
            if (!body) {
                result.error = problem;
                return EndLogin(login, result);
            }
            std::string userId;
            try {
                if (const auto error = wire::ErrorIn(*body)) {
                    result.error = "social network refused the new token: " + error->message;
                    return EndLogin(login, result);
                }
                userId = network::RequiredText(*body, "id");
                // Thrown to reach the handler below, so an empty id ends the sign-in in the same
                // way as a missing one.
                if (userId.empty()) throw network::WireFormatError("'id' is empty");
            } catch (const network::WireFormatError& error) {
                result.error = std::string("social network sent a malformed profile: ") + error.what();
                return EndLogin(login, result);
            }
            // A lifetime of zero or less counts as not given and becomes 24 * 60 = 1440 hours, or
            // 60 days. Both branches are cast to the system clock's duration so that the sum stays
            // a time_point of that clock.
            const auto lifetime =
                grant.expiresIn.count() > 0
                    ? std::chrono::duration_cast<std::chrono::system_clock::duration>(grant.expiresIn)
                    : std::chrono::duration_cast<std::chrono::system_clock::duration>(kDefaultTokenLifetime);
            AccessToken token{grant.accessToken, userId, std::chrono::system_clock::now() + lifetime,
                              login->permissions};
            // The result takes its copy before token is moved into token_. token_ is in turn set
            // before EndLogin, so the callback can already call GraphGet.
            result.accessToken = token;
            result.dictionary = {{"user_id", userId}, {"access_token", grant.accessToken}};
            token_ = std::move(token);
            EndLogin(login, result);
        });
}

// The common end of a sign-in, whether it worked or failed. Cancelling through LogOut takes its
// own path, because there the callback has to be queued.
void NetworkSocialProvider::EndLogin(const std::shared_ptr<Login>& login, LoginResult result) {
    if (login->ended) return;
    login->ended = true;
    // Cleared before the callback runs, so the callback may start a new sign-in without being
    // refused as a second one.
    if (login_ == login) login_.reset();
    // On failure the dictionary is replaced by the error alone; on success the user id and token
    // placed there by LearnUser stay.
    if (!result.error.empty()) result.dictionary = {{"error", result.error}};
    if (login->callback) login->callback(result);
}

// Forgets the token here and sends nothing to the network. A Graph request already sent has its
// own copy of the token and still answers.
void NetworkSocialProvider::LogOut() {
    token_.reset();
    if (!login_) return;
    // Signing out while the player has the code in hand calls the sign-in off.
    auto login = std::move(login_);
    login_.reset();
    // The pending reply or poll still holds this record and stops when it sees the flag. Without
    // it, a code entered later could sign the player in after all.
    login->ended = true;
    if (!login->callback) return;
    LoginResult cancelled;
    cancelled.cancelled = true;
    // Queued so that the caller's code does not run inside LogOut. The result has cancelled set
    // and no error text, which tells it apart from a failure.
    queue_.Post([callback = std::move(login->callback), cancelled] { callback(cancelled); });
}

void NetworkSocialProvider::GraphGet(const std::string& path, Callback<GraphResult> callback) {
    // Needs a finished sign-in: token_ is empty before one, after LogOut, and after the network
    // has declared the token invalid.
    if (!token_) return FailLater<GraphResult>(kNoAccessToken, std::move(callback));
    // The path is appended to base_ as it stands, so it must begin with a slash and hold no blanks
    // or line breaks, which would break up the request line. The "://" test covers the whole
    // string, so a full URL inside a query is refused too.
    if (!path.starts_with("/") || path.find("://") != std::string::npos ||
        path.find_first_of(" \t\r\n") != std::string::npos)
        return FailLater<GraphResult>("'" + path + "' is not a Graph path", std::move(callback));
    engine::HttpRequest request;
    request.url = base_ + path;
    request.headers = {{"Authorization", "Bearer " + token_->tokenString}};
    // A picture answers with a redirect to the picture itself.
    request.followRedirects = true;
    // The token's text is captured so that the reply can be matched with the token it was sent
    // with. If the player has signed in again meanwhile, an invalid-token answer to the old
    // request must not drop the new token.
    caller_.Send(std::move(request), Repeat::Safe,
                 [this, alive = std::weak_ptr<bool>(alive_), token = token_->tokenString,
                  callback = std::move(callback)](engine::HttpResponse response) {
                     GraphResult result;
                     const std::string type = response.Header("Content-Type");
                     // Image bytes are taken before any JSON parsing, which they would fail. Only
                     // status 200 counts; an image with another status falls through and is
                     // handled as a reply without readable JSON.
                     if (response.Arrived() && response.status == 200 && type.starts_with("image/")) {
                         result.picture.assign(response.body.begin(), response.body.end());
                         if (callback) callback(result);
                         return;
                     }
                     std::string problem;
                     const auto body = BodyOf(response, problem);
                     // The order matters: no body, then the network's own error, then a bad status
                     // or a body that is not an object. The network's message is thus preferred to
                     // a bare HTTP number.
                     try {
                         if (!body) {
                             result.error = problem;
                         } else if (const auto error = wire::ErrorIn(*body)) {
                             result.error = "Graph request refused: " + error->message;
                             // A dead token is dropped, so the game signs in again instead of failing on.
                             if (error->code == wire::kTokenInvalid && !alive.expired() && token_ &&
                                 token_->tokenString == token)
                                 token_.reset();
                         } else if (response.status < 200 || response.status > 299 || !body->is_object()) {
                             result.error =
                                 "Graph request failed (HTTP " + std::to_string(response.status) + ")";
                         } else {
                             result.dictionary = *body;
                         }
                     } catch (const network::WireFormatError& error) {
                         result.error = std::string("social network sent a malformed reply: ") + error.what();
                     }
                     if (!result.error.empty()) result.dictionary = {{"error", result.error}};
                     // Called even if the provider is gone, since only dropping the token needs
                     // it.
                     if (callback) callback(result);
                 });
}

// Always answers with kShareUnavailable, through the queue, and ignores the content. Without a
// callback nothing happens.
void NetworkSocialProvider::ShareLink(const ShareLinkContent&, Callback<ShareResult> callback) {
    FailLater<ShareResult>(kShareUnavailable, std::move(callback));
}

}  // namespace platform::social
