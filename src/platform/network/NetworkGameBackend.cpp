/*
 * Sends each game backend method as a JSON POST and answers its caller through callbacks. The
 * public methods are thin: the two sign-ins go through SignIn, the rest through Call, and both end
 * in Post, which builds the request and decodes the reply. The shared state is session_: a
 * successful sign-in fills it, Call reads its ticket, and ForgetAllCredentials empties it. A
 * sign-in must therefore have succeeded before other calls are sent. Failures found before sending
 * go through the queue, so callers see them arrive later, as they do a reply.
 */
#include "platform/network/NetworkGameBackend.h"

#include "platform/network/BackendWire.h"
#include "platform/network/UrlText.h"
#include "platform/network/WireJson.h"

namespace platform::backend {

using network::Repeat;
namespace wire = network::backendwire;

namespace {

constexpr const char* kNoSession = "game backend: no signed-in player (sign in first)";

}  // namespace

// Members are built in the order the class declares them, not the order written here. Each one
// takes a different field of options, so moving onSignedIn out does not disturb the URL or the
// retry policy.
NetworkGameBackend::NetworkGameBackend(engine::MainThreadQueue& queue,
                                       std::shared_ptr<engine::HttpClient> http, Options options)
    : queue_(queue),
      base_(network::TrimmedBase(options.backendUrl)),
      onSignedIn_(std::move(options.onSignedIn)),
      caller_(queue, std::move(http), options.retry, "game backend") {}

// Destruction releases alive_, which expires the weak pointer held by a sign-in still waiting for
// its reply. That reply then leaves session_ alone.
NetworkGameBackend::~NetworkGameBackend() = default;

// The queued function owns the handler and the error and does not capture this, so it can run
// after the backend is gone. An empty handler is allowed and simply hears nothing.
void NetworkGameBackend::FailLater(FailureCallback onFailure, ServiceError error) {
    queue_.Post([onFailure = std::move(onFailure), error = std::move(error)] {
        if (onFailure) onFailure(error);
    });
}

// T appears only inside the std::function parameter, and a lambda cannot be matched against that,
// so callers must name it, as in Post<LoginResult>.
template <class T>
void NetworkGameBackend::Post(const char* method, const std::string& ticket, const std::string& body,
                              Repeat repeat, std::function<void(Outcome<T>)> onOutcome) {
    engine::HttpRequest request;
    request.method = "POST";
    // The method name becomes the last part of the URL: GetAccountInfo is posted to base_ +
    // "/Client/GetAccountInfo".
    request.url = base_ + "/Client/" + method;
    request.headers = {{"Content-Type", "application/json"}};
    // SignIn passes an empty ticket, so its request carries no X-Authorization header, even when
    // an earlier session is still held.
    if (!ticket.empty()) request.headers.emplace_back("X-Authorization", ticket);
    request.body = body;
    // The reply handler captures only onOutcome, not this. A handler that needs the backend, such
    // as the one in SignIn, has to guard that itself.
    caller_.Send(std::move(request), repeat,
                 [onOutcome = std::move(onOutcome)](engine::HttpResponse response) {
                     onOutcome(wire::ReadReply<T>(response));
                 });
}

// T is deduced from the success callback and Request from the argument, which is why the public
// methods can call this without naming either. The session check comes first, so without a ticket
// the request is not even encoded.
template <class T, class Request>
void NetworkGameBackend::Call(const char* method, const Request& request, Repeat repeat,
                              SuccessCallback<T> onSuccess, FailureCallback onFailure) {
    // An empty ticket is the one sign of having no session. It is tested when the call is made, so
    // a call made while a sign-in is still waiting for its first reply fails here and is not held
    // back until the ticket comes.
    if (session_.ticket.empty()) {
        FailLater(std::move(onFailure), ServiceError::Make(ErrorCode::NotAuthenticated, kNoSession));
        return;
    }
    std::string body;
    // Encoded outside the try because the handler below needs the JSON value to build its error.
    // Only turning it into text is expected to throw WireFormatError.
    const nlohmann::json encoded = wire::Encode(request);
    try {
        body = network::WireText(encoded);
    } catch (const network::WireFormatError& error) {
        FailLater(std::move(onFailure), wire::RefusedRequest(encoded, error.what()));
        return;
    }
    // The ticket is copied into the request here, so a later sign-in or ForgetAllCredentials does
    // not alter a request already handed over. Exactly one of the two callbacks is chosen by the
    // outcome, and either may be empty.
    Post<T>(method, session_.ticket, body, repeat,
            [onSuccess = std::move(onSuccess), onFailure = std::move(onFailure)](Outcome<T> outcome) {
                if (outcome.Ok()) {
                    if (onSuccess) onSuccess(outcome.Value());
                } else if (onFailure) {
                    onFailure(outcome.Error());
                }
            });
}

// Differs from Call in three ways: it needs no session, it is sent with Repeat::Never, and its
// success is stored in session_ before the caller is told.
template <class Request>
void NetworkGameBackend::SignIn(const char* method, const Request& request,
                                SuccessCallback<LoginResult> onSuccess, FailureCallback onFailure) {
    std::string body;
    const nlohmann::json encoded = wire::Encode(request);
    try {
        body = network::WireText(encoded);
    } catch (const network::WireFormatError& error) {
        // A request that cannot be written as text fails without being sent, and the session stays
        // as it was.
        FailLater(std::move(onFailure), wire::RefusedRequest(encoded, error.what()));
        return;
    }
    Post<LoginResult>(method, {}, body, Repeat::Never,
                      [this, alive = std::weak_ptr<bool>(alive_), onSuccess = std::move(onSuccess),
                       onFailure = std::move(onFailure)](Outcome<LoginResult> outcome) {
                          // A refused or lost sign-in returns before session_ is touched, so a
                          // player who was signed in earlier stays signed in.
                          if (!outcome.Ok()) {
                              if (onFailure) onFailure(outcome.Error());
                              return;
                          }
                          // this may be used only while alive_ exists, so the weak pointer is
                          // tested before session_ and onSignedIn_ are reached.
                          if (!alive.expired()) {
                              // Ticket and player id are replaced together, so the two always come
                              // from the same login reply.
                              session_ = Session{outcome.Value().SessionTicket, outcome.Value().PlayFabId};
                              // Before the caller hears of it, so what the caller asks next finds it known.
                              if (onSignedIn_) onSignedIn_(session_.ticket);
                          }
                          // Stands outside the alive check: the callback was moved into this
                          // lambda and needs nothing from the backend. Because session_ is already
                          // set, the callback can start other calls at once.
                          if (onSuccess) onSuccess(outcome.Value());
                      });
}

// The string is the endpoint name used in the URL, so it has to stay exactly as the service spells
// it. The same holds for the methods below.
void NetworkGameBackend::LoginWithAndroidDeviceID(const LoginWithAndroidDeviceIDRequest& request,
                                                  SuccessCallback<LoginResult> onSuccess,
                                                  FailureCallback onFailure) {
    SignIn("LoginWithAndroidDeviceID", request, std::move(onSuccess), std::move(onFailure));
}

void NetworkGameBackend::LoginWithFacebook(const LoginWithFacebookRequest& request,
                                           SuccessCallback<LoginResult> onSuccess,
                                           FailureCallback onFailure) {
    SignIn("LoginWithFacebook", request, std::move(onSuccess), std::move(onFailure));
}

// A read changes nothing on the service, so Repeat::Safe lets a transient failure be tried again.
// The other reads below follow the same rule.
void NetworkGameBackend::GetPlayerProfile(const GetPlayerProfileRequest& request,
                                          SuccessCallback<GetPlayerProfileResult> onSuccess,
                                          FailureCallback onFailure) {
    Call("GetPlayerProfile", request, Repeat::Safe, std::move(onSuccess), std::move(onFailure));
}

void NetworkGameBackend::GetAccountInfo(const GetAccountInfoRequest& request,
                                        SuccessCallback<GetAccountInfoResult> onSuccess,
                                        FailureCallback onFailure) {
    Call("GetAccountInfo", request, Repeat::Safe, std::move(onSuccess), std::move(onFailure));
}

// Repeating is acceptable because the request carries the whole new name: setting the same name
// twice leaves the same name.
void NetworkGameBackend::UpdateUserTitleDisplayName(
    const UpdateUserTitleDisplayNameRequest& request,
    SuccessCallback<UpdateUserTitleDisplayNameResult> onSuccess, FailureCallback onFailure) {
    Call("UpdateUserTitleDisplayName", request, Repeat::Safe, std::move(onSuccess), std::move(onFailure));
}

// Like the display name, the URL is replaced as a whole, so a second delivery ends in the same
// state.
void NetworkGameBackend::UpdateAvatarUrl(const UpdateAvatarUrlRequest& request,
                                         SuccessCallback<EmptyResult> onSuccess, FailureCallback onFailure) {
    Call("UpdateAvatarUrl", request, Repeat::Safe, std::move(onSuccess), std::move(onFailure));
}

void NetworkGameBackend::UpdatePlayerStatistics(const UpdatePlayerStatisticsRequest& request,
                                                SuccessCallback<EmptyResult> onSuccess,
                                                FailureCallback onFailure) {
    // Each value replaces the last one, so a second delivery of the same values changes nothing.
    Call("UpdatePlayerStatistics", request, Repeat::Safe, std::move(onSuccess), std::move(onFailure));
}

void NetworkGameBackend::GetLeaderboard(const GetLeaderboardRequest& request,
                                        SuccessCallback<GetLeaderboardResult> onSuccess,
                                        FailureCallback onFailure) {
    Call("GetLeaderboard", request, Repeat::Safe, std::move(onSuccess), std::move(onFailure));
}

void NetworkGameBackend::GetLeaderboardAroundPlayer(const GetLeaderboardAroundPlayerRequest& request,
                                                    SuccessCallback<GetLeaderboardResult> onSuccess,
                                                    FailureCallback onFailure) {
    Call("GetLeaderboardAroundPlayer", request, Repeat::Safe, std::move(onSuccess), std::move(onFailure));
}

void NetworkGameBackend::GetFriendLeaderboard(const GetFriendLeaderboardRequest& request,
                                              SuccessCallback<GetLeaderboardResult> onSuccess,
                                              FailureCallback onFailure) {
    Call("GetFriendLeaderboard", request, Repeat::Safe, std::move(onSuccess), std::move(onFailure));
}

void NetworkGameBackend::GetFriendsList(const GetFriendsListRequest& request,
                                        SuccessCallback<GetFriendsListResult> onSuccess,
                                        FailureCallback onFailure) {
    Call("GetFriendsList", request, Repeat::Safe, std::move(onSuccess), std::move(onFailure));
}

// Sent once: if the link was made but the reply was lost, a second try could be answered with a
// failure although the first one worked. The caller has to handle the uncertain result.
void NetworkGameBackend::LinkFacebookAccount(const LinkFacebookAccountRequest& request,
                                             SuccessCallback<EmptyResult> onSuccess,
                                             FailureCallback onFailure) {
    Call("LinkFacebookAccount", request, Repeat::Never, std::move(onSuccess), std::move(onFailure));
}

void NetworkGameBackend::LinkAndroidDeviceID(const LinkAndroidDeviceIDRequest& request,
                                             SuccessCallback<EmptyResult> onSuccess,
                                             FailureCallback onFailure) {
    Call("LinkAndroidDeviceID", request, Repeat::Never, std::move(onSuccess), std::move(onFailure));
}

// Unlinking follows the same rule as linking, since a repeat could find the link already gone.
void NetworkGameBackend::UnlinkAndroidDeviceID(const UnlinkAndroidDeviceIDRequest& request,
                                               SuccessCallback<EmptyResult> onSuccess,
                                               FailureCallback onFailure) {
    Call("UnlinkAndroidDeviceID", request, Repeat::Never, std::move(onSuccess), std::move(onFailure));
}

// Tells only whether a ticket is held here. Nothing is asked of the service, so a ticket it no
// longer accepts still counts as logged in.
bool NetworkGameBackend::IsClientLoggedIn() const { return !session_.ticket.empty(); }

// Empty until a sign-in succeeds, and again after ForgetAllCredentials.
std::string NetworkGameBackend::LoggedInPlayFabId() const { return session_.playFabId; }

// Purely local: no request is sent. Later calls fail with NotAuthenticated, while those already
// sent carry their own copy of the ticket and still answer.
void NetworkGameBackend::ForgetAllCredentials() { session_ = Session{}; }

}  // namespace platform::backend
