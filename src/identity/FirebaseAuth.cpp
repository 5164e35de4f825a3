/*
 * Sends anonymous sign-in, profile and link requests to the account service and logs how they end.
 * A first sign-in chains two requests: the anonymous account is made, and its success reply then
 * sends the name and the default avatar as its profile. The operations get the service from one
 * helper, which fills auth from accounts when it is still null and, when there is no service, logs
 * that and sends nothing.
 */
#include "identity/FirebaseAuth.h"

#include "engine/core/Log.h"
#include "platform/accounts/AccountService.h"
#include "platform/social/SocialProvider.h"

namespace identity {

namespace {

namespace accounts = platform::accounts;

constexpr const char* kCanceled = "SignInAnonymouslyAsync was canceled.";
constexpr const char* kFailed = "SignInAnonymouslyAsync encountered an error: ";

// The account service has no cancel of its own: a call it gave up on (Aborted) is the cancelled case.
void LogFailure(const platform::ServiceError& error) {
    if (error.code == platform::ErrorCode::Aborted) {
        engine::LogError(kCanceled);
    } else {
        engine::LogError(kFailed + error.ErrorMessage);
    }
}

}  // namespace

void FirebaseAuth::Awake() {
    if (!Instance()) RegisterInstance();
}

void FirebaseAuth::Start() { auth = accounts; }

void FirebaseAuth::OnDestroy() { ReleaseInstance(); }

accounts::AccountService* FirebaseAuth::Service() {
    // Callable before the first frame (a sign-in in the frame the scene starts): the scene's service.
    if (!auth) auth = accounts;
    if (!auth) engine::LogError("the account service is not set up; no account operation is sent");
    return auth;
}

void FirebaseAuth::facebooklogin(const std::string& name) {
    accounts::AccountService* service = Service();
    // The current-user check is made here and not in anonymouslogin, which sends a sign-in on each
    // call that finds a service.
    if (service && !service->CurrentUser()) anonymouslogin(name);
}

void FirebaseAuth::anonymouslogin(const std::string& name) {
    accounts::AccountService* service = Service();
    if (!service) return;
    service->SignInAnonymously(
        [this, name, alive = std::weak_ptr<bool>(alive_)](const accounts::SignInResult& result) {
            // This reply calls back into the component, so it must stop once alive_ is gone; the
            // weak reference tells that without keeping alive_ in being.
            if (alive.expired()) return;
            UpdateProfile(name, DefaultAvatarUrl);
            engine::LogInfo("User signed in successfully: " + result.user.displayName + " (" +
                            result.user.uid + ")");
        },
        LogFailure);
}

void FirebaseAuth::UpdateProfile(const std::string& name, const std::string& url) {
    accounts::AccountService* service = Service();
    if (!service) return;
    // Both replies use only their arguments and no member, so they need no alive check; one that
    // touched a member would.
    service->UpdateUserProfile(
        {name, url},
        [](const accounts::AccountUser& user) {
            engine::LogInfo("User profile updated: " + user.displayName + " (" + user.photoUrl + ")");
        },
        LogFailure);
}

void FirebaseAuth::linkaccountfacebook() {
    accounts::AccountService* service = Service();
    if (!service) return;
    const auto token = social ? social->CurrentAccessToken() : std::nullopt;
    // A missing provider and a provider without a token end the same way: one log line and no link
    // request.
    if (!token) {
        engine::LogError("singin encountered error no social account is signed in");
        return;
    }
    service->LinkWithCredential(
        accounts::FacebookCredential(token->tokenString),
        [](const accounts::AccountUser& user) { engine::LogInfo("Linked: " + user.displayName); },
        [](const platform::ServiceError& error) {
            engine::LogError("singin encountered error" + error.ErrorMessage);
        });
}

void FirebaseAuth::updateavatar(const std::string& profilename, const std::string& url) {
    UpdateProfile(profilename, url);
}

}  // namespace identity
