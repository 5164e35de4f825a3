/*
 * Keeps one account signed in with the identity service over REST and hands out its ID tokens.
 * Profile updates and links first ask Token, which answers from the held token or joins a shared
 * refresh, then post their request and store the outcome through Adopt and Keep. Sign-ins likewise
 * gather behind one attempt, which renews the kept account or signs up a new one. The account may
 * change while a request is under way, so callbacks carry the generation or sign-out count they
 * started with and compare it before they change any state.
 */
#include "platform/network/NetworkAccountService.h"

#include <utility>

#include "engine/net/PercentEncoding.h"
#include "platform/network/UrlText.h"
#include "platform/network/WireJson.h"

namespace platform::accounts {

using network::Repeat;
using nlohmann::json;
namespace wire = network::accountwire;

namespace {

constexpr const char* kNoUser = "account service: no signed-in user";
constexpr const char* kCloudAccounts = "https://identitytoolkit.googleapis.com";
constexpr const char* kCloudTokens = "https://securetoken.googleapis.com/v1/token";

ServiceError Malformed(const std::exception& error) {
    return ServiceError::Make(ErrorCode::Internal,
                              std::string("account service sent a malformed reply: ") + error.what());
}

}  // namespace

NetworkAccountService::NetworkAccountService(engine::MainThreadQueue& queue,
                                             std::shared_ptr<engine::HttpClient> http, Options options)
    : queue_(queue),
      options_(std::move(options)),
      file_(options_.dataDir),
      caller_(queue, std::move(http), options_.retry, "account service") {
    // Token expiry is both set and tested with this clock, so a caller that supplies its own
    // controls when tokens count as stale.
    if (!options_.clock) options_.clock = [] { return std::chrono::system_clock::now(); };
    std::error_code ignored;
    std::filesystem::create_directories(options_.dataDir, ignored);
    // The file gives back the user and the refresh token but no ID token, so the first request for
    // one after a restart goes to the service.
    if (auto saved = file_.Load()) {
        user_ = std::move(saved->user);
        refreshToken_ = std::move(saved->refreshToken);
    }
}

NetworkAccountService::~NetworkAccountService() = default;

// For a base other than the public service, the service's host name becomes the first path
// segment. One server can then take both account and token calls and tell them apart by path.
std::string NetworkAccountService::AccountsAddress(const std::string& verb) const {
    const std::string base = network::TrimmedBase(options_.accountsUrl);
    std::string address = base == kCloudAccounts
                              ? base + "/v1/accounts:" + verb
                              : base + "/identitytoolkit.googleapis.com/v1/accounts:" + verb;
    if (!options_.apiKey.empty()) address += "?key=" + engine::PercentEncode(options_.apiKey);
    return address;
}

// The public token endpoint is on a different host from the accounts one, so it cannot be built
// from the base and has its own constant.
std::string NetworkAccountService::TokenAddress() const {
    const std::string base = network::TrimmedBase(options_.accountsUrl);
    std::string address =
        base == kCloudAccounts ? std::string(kCloudTokens) : base + "/securetoken.googleapis.com/v1/token";
    if (!options_.apiKey.empty()) address += "?key=" + engine::PercentEncode(options_.apiKey);
    return address;
}

// Runs the callback from the queue, so the caller has returned before its answer comes. The value
// travels inside the task and does not depend on later changes to the service's state.
template <class T>
void NetworkAccountService::Later(std::function<void(const T&)> callback, T value) {
    queue_.Post([callback = std::move(callback), value = std::move(value)] {
        if (callback) callback(value);
    });
}

void NetworkAccountService::FailLater(FailureCallback onFailure, ServiceError error) {
    Later<ServiceError>(std::move(onFailure), std::move(error));
}

// `onDone` is called without a check for empty, so it must be set. It runs later in both outcomes:
// a body that cannot be written as JSON fails through the queue, and a sent one is answered by the
// HTTP caller.
void NetworkAccountService::PostJson(const std::string& url, const json& body, Repeat repeat,
                                     JsonOutcome onDone) {
    engine::HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.headers = {{"Content-Type", "application/json"}};
    try {
        request.body = network::WireText(body);
    } catch (const network::WireFormatError& error) {
        queue_.Post([onDone = std::move(onDone), message = std::string(error.what())] {
            onDone(ServiceError::Make(ErrorCode::InvalidArgument, "account service: " + message));
        });
        return;
    }
    caller_.Send(std::move(request), repeat,
                 [onDone = std::move(onDone)](const engine::HttpResponse& response) {
                     onDone(wire::ReadReply(response));
                 });
}

// The body must already be form-encoded; it is sent as it stands.
void NetworkAccountService::PostForm(const std::string& url, std::string body, Repeat repeat,
                                     JsonOutcome onDone) {
    engine::HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    request.body = std::move(body);
    caller_.Send(std::move(request), repeat,
                 [onDone = std::move(onDone)](const engine::HttpResponse& response) {
                     onDone(wire::ReadReply(response));
                 });
}

std::optional<AccountUser> NetworkAccountService::CurrentUser() const { return user_; }

void NetworkAccountService::SignInAnonymously(SuccessCallback<SignInResult> onSuccess,
                                              FailureCallback onFailure) {
    // The callbacks are listed before the check below, so a call made during a sign-in shares that
    // sign-in's result instead of starting a second one, which could create a second account.
    waiters_.signIns.emplace_back(std::move(onSuccess), std::move(onFailure));
    if (signingIn_) return;
    signingIn_ = true;
    // Renewal needs both halves of a kept account; with either missing there is nothing to renew.
    if (!user_ || refreshToken_.empty()) {
        SignUp();
        return;
    }
    // The kept account answers when its refresh token still works; one the service no longer knows
    // gives way to a new account.
    PostForm(
        TokenAddress(),
        network::FormEncode({{"grant_type", "refresh_token"}, {"refresh_token", refreshToken_}}),
        Repeat::Safe,
        [this, alive = std::weak_ptr<bool>(alive_), signOuts = signOuts_](Outcome<json> outcome) {
            if (alive.expired()) return;
            // A sign-out since the request was sent has already erased the account, and adopting
            // this reply would bring its tokens back.
            if (signOuts != signOuts_)
                return SignInDone(ServiceError::Make(ErrorCode::Aborted, "signed out during the sign-in"));
            if (!outcome.Ok()) {
                // NotAuthenticated alone leads to a new account. Other failures, such as a lost
                // connection, are reported and leave the kept account in place for the next try.
                // signingIn_ stays set across the sign-up, so later callers still join.
                if (outcome.Error().code == ErrorCode::NotAuthenticated) return SignUp();
                return SignInDone(outcome.Error());
            }
            try {
                Adopt(wire::DecodeRefresh(outcome.Value()));
            } catch (const network::WireFormatError& error) {
                return SignInDone(Malformed(error));
            }
            SignInDone(SignInResult{*user_, false});
        });
}

// Expects signingIn_ to be set and the callers to be listed already; every path on which the
// service still exists ends in SignInDone, which answers them.
void NetworkAccountService::SignUp() {
    // Each sign-up makes an account, so a lost reply is not answered by sending it again.
    PostJson(
        AccountsAddress("signUp"), json{{"returnSecureToken", true}}, Repeat::Never,
        [this, alive = std::weak_ptr<bool>(alive_), signOuts = signOuts_](Outcome<json> outcome) {
            if (alive.expired()) return;
            if (signOuts != signOuts_)
                return SignInDone(ServiceError::Make(ErrorCode::Aborted, "signed out during the sign-in"));
            if (!outcome.Ok()) return SignInDone(outcome.Error());
            wire::Grant grant;
            try {
                grant = wire::DecodeGrant(outcome.Value());
                // A new account cannot be kept without its id, so an empty one is refused here,
                // before any state changes.
                if (grant.localId.empty()) throw network::WireFormatError("'localId' is missing");
            } catch (const network::WireFormatError& error) {
                return SignInDone(Malformed(error));
            }
            // Replies still under way for an earlier account now see a different generation and
            // leave the new one alone.
            ++generation_;
            user_ = AccountUser{grant.localId, {}, {}, {}, true};
            // Adopt saves when the refresh token differs from the held one. Clearing it first
            // makes a granted token count as new, so the new user reaches the file with it.
            refreshToken_.clear();
            Adopt(grant);
            SignInDone(SignInResult{*user_, true});
        });
}

// The flag is reset and the list moved out before any callback runs. A callback may therefore sign
// in again: it starts a fresh attempt and does not alter the list being walked.
void NetworkAccountService::SignInDone(Outcome<SignInResult> outcome) {
    signingIn_ = false;
    auto waiting = std::move(waiters_.signIns);
    waiters_.signIns.clear();
    bool first = true;
    for (auto& [onSuccess, onFailure] : waiting) {
        if (!outcome.Ok()) {
            if (onFailure) onFailure(outcome.Error());
        } else if (onSuccess) {
            // Sign-ins that waited for this one find its account: not new to them.
            SignInResult result = outcome.Value();
            // If three callers waited for one sign-up, the first is told the user is new and the
            // other two are not. A renewed account is new to none of them.
            result.isNewUser = result.isNewUser && first;
            onSuccess(result);
        }
        first = false;
    }
}

// The lifetime is counted from the moment the reply is handled. The file holds no ID token, so it
// is written here just when the refresh token has changed.
void NetworkAccountService::Adopt(const wire::Grant& grant) {
    idToken_ = IdToken{grant.idToken, options_.clock() + grant.expiresIn};
    if (grant.refreshToken != refreshToken_) {
        refreshToken_ = grant.refreshToken;
        Persist();
    }
}

void NetworkAccountService::Keep(AccountUser user) {
    user_ = std::move(user);
    Persist();
}

// A user without a refresh token could not be renewed after a restart, so nothing is written until
// both are there.
void NetworkAccountService::Persist() {
    if (user_ && !refreshToken_.empty()) file_.Save({*user_, refreshToken_});
}

void NetworkAccountService::GetIdToken(bool forceRefresh, SuccessCallback<IdToken> onSuccess,
                                       FailureCallback onFailure) {
    Token(forceRefresh, std::move(onSuccess), std::move(onFailure), false);
}

// With `answerHeldNow` an answer that needs no request is given inside this call, which suits
// callers that go straight on to send something with the token. Without it the answer goes through
// the queue, as GetIdToken needs. A refreshed token arrives later either way.
void NetworkAccountService::Token(bool forceRefresh, SuccessCallback<IdToken> onSuccess,
                                  FailureCallback onFailure, bool answerHeldNow) {
    if (!user_) {
        ServiceError error = ServiceError::Make(ErrorCode::NotAuthenticated, kNoUser);
        if (!answerHeldNow) return FailLater(std::move(onFailure), std::move(error));
        if (onFailure) onFailure(error);
        return;
    }
    // A token within the margin of its expiry counts as stale, so that it does not run out on its
    // way to the service.
    if (!forceRefresh && !idToken_.token.empty() && options_.clock() + kRefreshMargin < idToken_.expiresAt) {
        if (!answerHeldNow) return Later<IdToken>(std::move(onSuccess), idToken_);
        if (onSuccess) onSuccess(idToken_);
        return;
    }
    // A forced request made during a refresh joins it too, so at most one refresh waits for its
    // reply at a time.
    waiters_.tokens.emplace_back(std::move(onSuccess), std::move(onFailure));
    if (!refreshing_) Refresh();
}

// Called from Token once a user is known to be there. The refreshing_ flag stays set until
// RefreshDone, which is what makes later callers wait.
void NetworkAccountService::Refresh() {
    refreshing_ = true;
    PostForm(TokenAddress(),
             network::FormEncode({{"grant_type", "refresh_token"}, {"refresh_token", refreshToken_}}),
             Repeat::Safe,
             [this, alive = std::weak_ptr<bool>(alive_), generation = generation_,
              signOuts = signOuts_](Outcome<json> outcome) {
                 if (alive.expired()) return;
                 // A sign-out changes both counts and a sign-up changes the generation. In either
                 // case the renewed token belongs to an account no longer held, so the waiters get
                 // a failure and not someone else's token.
                 if (generation != generation_ || signOuts != signOuts_)
                     return RefreshDone(ServiceError::Make(ErrorCode::NotAuthenticated, kNoUser));
                 if (!outcome.Ok()) return RefreshDone(outcome.Error());
                 try {
                     Adopt(wire::DecodeRefresh(outcome.Value()));
                 } catch (const network::WireFormatError& error) {
                     return RefreshDone(Malformed(error));
                 }
                 // Adopt has just replaced idToken_, so this hands out the renewed token.
                 RefreshDone(idToken_);
             });
}

// As in SignInDone, the state is settled before the callbacks run, so one that asks for a token
// again can start a new refresh.
void NetworkAccountService::RefreshDone(Outcome<IdToken> outcome) {
    refreshing_ = false;
    auto waiting = std::move(waiters_.tokens);
    waiters_.tokens.clear();
    for (auto& [onSuccess, onFailure] : waiting) {
        if (outcome.Ok()) {
            if (onSuccess) onSuccess(outcome.Value());
        } else if (onFailure) {
            onFailure(outcome.Error());
        }
    }
}

// Each profile field has three cases: absent leaves the stored value alone, an empty text deletes
// it, and any other text sets it. The request is built once a token is at hand, and the reply is
// merged into the held user.
void NetworkAccountService::UpdateUserProfile(const UserProfile& profile,
                                              SuccessCallback<AccountUser> onSuccess,
                                              FailureCallback onFailure) {
    if (!user_)
        return FailLater(std::move(onFailure), ServiceError::Make(ErrorCode::NotAuthenticated, kNoUser));
    // The callbacks are copied, not moved, because onFailure is also given to Token below for the
    // case where no token can be had.
    auto withToken = [this, alive = std::weak_ptr<bool>(alive_), generation = generation_, profile, onSuccess,
                      onFailure](const IdToken& token) {
        if (alive.expired()) return;
        json body = {{"idToken", token.token}, {"returnSecureToken", true}};
        json deletes = json::array();
        if (profile.displayName) {
            if (profile.displayName->empty()) {
                deletes.push_back("DISPLAY_NAME");
            } else {
                body["displayName"] = *profile.displayName;
            }
        }
        if (profile.photoUrl) {
            if (profile.photoUrl->empty()) {
                deletes.push_back("PHOTO_URL");
            } else {
                body["photoUrl"] = *profile.photoUrl;
            }
        }
        if (!deletes.empty()) body["deleteAttribute"] = deletes;
        // Setting the same profile twice leaves the same profile.
        PostJson(AccountsAddress("update"), body, Repeat::Safe,
                 [this, alive, generation, profile, onSuccess, onFailure](Outcome<json> outcome) {
                     if (!outcome.Ok()) {
                         if (onFailure) onFailure(outcome.Error());
                         return;
                     }
                     // The update has succeeded on the service even if the account changed here
                     // meanwhile. The caller then still gets an answer, filled from the reply over
                     // an empty user, but nothing is stored. The alive test comes first because
                     // generation_ and user_ may be gone.
                     const bool current = !alive.expired() && generation == generation_ && user_;
                     AccountUser user = current ? *user_ : AccountUser{};
                     try {
                         const json& reply = outcome.Value();
                         // The stored profile is the reply's; a field it leaves out was cleared when
                         // asked to be, and is unchanged otherwise.
                         const auto stored = [&reply](const char* key,
                                                      const std::optional<std::string>& asked,
                                                      std::string& field) {
                             if (reply.contains(key)) {
                                 field = network::TextOr(reply, key);
                             } else if (asked && asked->empty()) {
                                 field.clear();
                             }
                         };
                         stored("displayName", profile.displayName, user.displayName);
                         stored("photoUrl", profile.photoUrl, user.photoUrl);
                         // A list in the reply replaces the held one completely, and an empty list
                         // makes the account anonymous. When there is no list, both the providers
                         // and the anonymous flag stay as they were.
                         if (const json* providers = network::ArrayAt(reply, "providerUserInfo")) {
                             user.providers.clear();
                             for (const json& provider : *providers)
                                 user.providers.push_back({network::RequiredText(provider, "providerId"),
                                                           network::TextOr(provider, "rawId")});
                             user.isAnonymous = user.providers.empty();
                         }
                         // An update may bring new tokens. They are adopted before Keep runs, so
                         // Keep's save pairs the new profile with the new refresh token.
                         if (current && wire::HasGrant(reply)) Adopt(wire::DecodeGrant(reply));
                     } catch (const network::WireFormatError& error) {
                         if (onFailure) onFailure(Malformed(error));
                         return;
                     }
                     if (current) Keep(user);
                     if (onSuccess) onSuccess(user);
                 });
    };
    Token(false, std::move(withToken), onFailure, true);
}

// Works in three steps: get an ID token, post the credential together with it so that the identity
// joins this account, then look the account up for its full list of identities. A failure at any
// step goes to onFailure and ends the chain.
void NetworkAccountService::LinkWithCredential(const Credential& credential,
                                               SuccessCallback<AccountUser> onSuccess,
                                               FailureCallback onFailure) {
    if (!user_)
        return FailLater(std::move(onFailure), ServiceError::Make(ErrorCode::NotAuthenticated, kNoUser));
    if (credential.providerId.empty() || credential.accessToken.empty())
        return FailLater(
            std::move(onFailure),
            ServiceError::Make(ErrorCode::InvalidArgument, "account service: the credential is empty"));
    auto withToken = [this, alive = std::weak_ptr<bool>(alive_), generation = generation_, credential,
                      onSuccess, onFailure](const IdToken& token) {
        if (alive.expired()) return;
        // postBody is a form carried as text inside the JSON, so the credential is form-encoded
        // first and the whole text is then escaped as JSON.
        const json body = {{"postBody", network::FormEncode({{"access_token", credential.accessToken},
                                                             {"providerId", credential.providerId}})},
                           {"requestUri", "http://localhost"},
                           {"returnSecureToken", true},
                           {"returnIdpCredential", true},
                           {"idToken", token.token}};
        PostJson(AccountsAddress("signInWithIdp"), body, Repeat::Never,
                 [this, alive, generation, onSuccess, onFailure](Outcome<json> outcome) {
                     if (!outcome.Ok()) {
                         if (onFailure) onFailure(outcome.Error());
                         return;
                     }
                     const json& reply = outcome.Value();
                     wire::Grant grant;
                     try {
                         // With returnIdpCredential a refused link is a success carrying its reason.
                         if (std::string refusal = network::TextOr(reply, "errorMessage"); !refusal.empty()) {
                             // This reply's own HTTP status says success, so 400 is passed for the
                             // reason to be read as a refused request.
                             if (onFailure)
                                 onFailure(ServiceError::Make(wire::CodeOf(refusal, 400),
                                                              "account service: " + refusal));
                             return;
                         }
                         grant = wire::DecodeGrant(reply);
                     } catch (const network::WireFormatError& error) {
                         if (onFailure) onFailure(Malformed(error));
                         return;
                     }
                     const bool current = !alive.expired() && generation == generation_ && user_;
                     // A different id means the service answered for another account. This has to
                     // be tested before Adopt, which would otherwise put that account's tokens
                     // beside this user.
                     if (current && !grant.localId.empty() && grant.localId != user_->uid) {
                         if (onFailure)
                             onFailure(ServiceError::Make(
                                 ErrorCode::AlreadyExists,
                                 "account service: the identity belongs to another account"));
                         return;
                     }
                     if (current) Adopt(grant);
                     // The lookup is sent through this object, so it must still exist. If just the
                     // account has changed, the lookup goes on with the grant's own token and the
                     // caller is answered without anything being stored.
                     if (alive.expired()) return;
                     // The link's reply does not list every identity of the account: ask for them.
                     PostJson(AccountsAddress("lookup"), json{{"idToken", grant.idToken}}, Repeat::Safe,
                              [this, alive, generation, onSuccess, onFailure](Outcome<json> looked) {
                                  if (!looked.Ok()) {
                                      if (onFailure) onFailure(looked.Error());
                                      return;
                                  }
                                  AccountUser user;
                                  try {
                                      user = wire::DecodeLookup(looked.Value());
                                  } catch (const network::WireFormatError& error) {
                                      if (onFailure) onFailure(Malformed(error));
                                      return;
                                  }
                                  // The account may have changed again during the lookup, so the
                                  // generation is compared once more before the user is kept.
                                  if (!alive.expired() && generation == generation_ && user_) Keep(user);
                                  if (onSuccess) onSuccess(user);
                              });
                 });
    };
    Token(false, std::move(withToken), onFailure, true);
}

// Reads the account of whichever token it is given, which need not be the signed-in one. The reply
// handler uses the two callbacks and no member, so it needs no alive test and leaves the held user
// unchanged.
void NetworkAccountService::LookUp(const std::string& idToken, SuccessCallback<AccountUser> onSuccess,
                                   FailureCallback onFailure) {
    if (idToken.empty())
        return FailLater(std::move(onFailure), ServiceError::Make(ErrorCode::NotAuthenticated,
                                                                  "account service: no ID token to look up"));
    PostJson(AccountsAddress("lookup"), json{{"idToken", idToken}}, Repeat::Safe,
             [onSuccess = std::move(onSuccess), onFailure = std::move(onFailure)](Outcome<json> outcome) {
                 if (!outcome.Ok()) {
                     if (onFailure) onFailure(outcome.Error());
                     return;
                 }
                 AccountUser user;
                 try {
                     user = wire::DecodeLookup(outcome.Value());
                 } catch (const network::WireFormatError& error) {
                     if (onFailure) onFailure(Malformed(error));
                     return;
                 }
                 if (onSuccess) onSuccess(user);
             });
}

// Waiting callers are not answered here. The requests they wait for find the counts changed when
// their replies come, and fail them then. The separate sign-out count lets a sign-in tell a
// sign-out from a mere change of account.
void NetworkAccountService::SignOut() {
    ++generation_;
    ++signOuts_;
    user_.reset();
    idToken_ = IdToken{};
    refreshToken_.clear();
    file_.Erase();
}

// The returned function may outlive the service but not the queue: once the service is gone it
// still posts its failure there, through a pointer of its own. While the service lives, a held
// token is answered inside the call.
std::function<void(bool, SuccessCallback<IdToken>, FailureCallback)> NetworkAccountService::TokenSource() {
    return [this, alive = std::weak_ptr<bool>(alive_), queue = &queue_](
               bool forceRefresh, SuccessCallback<IdToken> onSuccess, FailureCallback onFailure) {
        if (alive.expired()) {
            queue->Post([onFailure = std::move(onFailure)] {
                if (onFailure)
                    onFailure(ServiceError::Make(ErrorCode::NotAuthenticated, "account service closed"));
            });
            return;
        }
        Token(forceRefresh, std::move(onSuccess), std::move(onFailure), true);
    };
}

}  // namespace platform::accounts
