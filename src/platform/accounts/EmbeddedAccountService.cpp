/*
 * Answers account requests by running each as a job on the worker, which uses the server and
 * database, and applying the result to the session in a completion. Calls made for the current
 * user share one path, which copies the session at the call, renews the ID token in the job if
 * needed and stores the renewed one afterwards. Two counters in the session tell a completion
 * whether it may still change it. If the store could not be opened there is no server, and each
 * job answers with the saved error first.
 */
#include "platform/accounts/EmbeddedAccountService.h"

#include <type_traits>

#include "engine/core/Log.h"
#include "platform/common/OpenOrSetAside.h"

namespace platform::accounts {
namespace {

constexpr const char* kNoUser = "no signed-in user";

}  // namespace

EmbeddedAccountService::EmbeddedAccountService(engine::MainThreadQueue& queue, Options options)
    : worker_(queue) {
    // Defaults are filled in before the clock is copied, so the server and the renewal check in
    // AsUser read the same time.
    if (!options.clock) options.clock = [] { return std::chrono::system_clock::now(); };
    if (!options.socialTokenCheck) options.socialTokenCheck = AccountServer::TokenIsUser();
    clock_ = options.clock;
    try {
        std::filesystem::create_directories(options.dataDir);
        const auto file = options.dataDir / kFileName;
        database_ = OpenOrSetAside(file, "account service",
                                   [&file] { return std::make_unique<AccountDatabase>(file); });
        server_ =
            std::make_unique<AccountServer>(*database_, options.clock, std::move(options.socialTokenCheck));
        // The worker has no job yet, so reading here races with nothing.
        if (auto refreshToken = database_->DeviceRefreshToken()) {
            // A stored token that matches no account leaves the session signed out; the next
            // SignInAnonymously then decides whether to keep or replace it.
            if (auto account = database_->ByRefreshToken(*refreshToken)) {
                session_->user = account->user;
                session_->refreshToken = *refreshToken;
            }
        }
    } catch (const std::exception& error) {
        // The throw may come from reading the device's token, after the server was built. Dropping
        // the server is what makes Unopened report the failure.
        server_.reset();
        openError_ = std::string("account service unavailable: ") + error.what();
        engine::LogError(openError_);
    }
}

EmbeddedAccountService::~EmbeddedAccountService() = default;

// A null server is the one sign of an unusable store, so jobs ask here before they touch server_
// or database_. Both server_ and openError_ are settled in the constructor, and so are read on the
// worker without a lock.
std::optional<ServiceError> EmbeddedAccountService::Unopened() const {
    if (server_) return std::nullopt;
    return ServiceError::Make(ErrorCode::StoreUnusable, openError_);
}

std::optional<AccountUser> EmbeddedAccountService::CurrentUser() const { return session_->user; }

void EmbeddedAccountService::SignInAnonymously(SuccessCallback<SignInResult> onSuccess,
                                               FailureCallback onFailure) {
    struct Reply {
        AccountServer::Session session;
        bool isNewUser;
    };
    // The device's account is looked up on the worker, after every earlier sign-in and sign-out, so
    // two sign-ins sent together make one account.
    worker_.Submit<Reply>(
        [this]() -> Outcome<Reply> {
            if (auto error = Unopened()) return *error;
            if (auto refreshToken = database_->DeviceRefreshToken()) {
                // A stored token the server will not refresh falls through to a sign-up, and the
                // new account's refresh token replaces it as the device's.
                auto existing = server_->Refresh(*refreshToken);
                if (existing.Ok()) return Reply{existing.Value(), false};
            }
            auto created = server_->SignUp();
            if (!created.Ok()) return created.Error();
            database_->SetDeviceRefreshToken(created.Value().grant.refreshToken);
            return Reply{created.Value(), true};
        },
        [session = session_, signOuts = session_->signOuts, onSuccess = std::move(onSuccess),
         onFailure](const Reply& reply) {
            // Say the sign-in was sent at signOuts 0 and SignOut made it 1 before this completion:
            // 0 and 1 differ, so the session stays signed out and the caller gets Aborted. The
            // generation would be the wrong thing to compare, since of two sign-ins sent together
            // the first one's completion raises it and the second would fail.
            if (session->signOuts != signOuts) {
                if (onFailure)
                    onFailure(ServiceError::Make(ErrorCode::Aborted, "signed out during the sign-in"));
                return;
            }
            ++session->generation;
            session->user = reply.session.user;
            session->idToken = IdToken{reply.session.grant.idToken, reply.session.grant.expiresAt};
            session->refreshToken = reply.session.grant.refreshToken;
            if (onSuccess) onSuccess(SignInResult{reply.session.user, reply.isNewUser});
        },
        onFailure);
}

// Runs `operation` on the worker with an ID token that is good for at least the margin. The
// session is copied at the call because the worker must not read the shared one. A call made
// before a first sign-in has completed therefore still holds no user and fails as
// NotAuthenticated.
template <class T>
void EmbeddedAccountService::AsUser(bool forceRefresh, UserOperation<T> operation,
                                    SuccessCallback<T> onSuccess, FailureCallback onFailure) {
    const Session held = *session_;
    worker_.Submit<UserReply<T>>(
        [this, held, forceRefresh, operation = std::move(operation)]() -> Outcome<UserReply<T>> {
            if (auto error = Unopened()) return *error;
            if (!held.user) return ServiceError::Make(ErrorCode::NotAuthenticated, kNoUser);
            IdToken idToken = held.idToken;
            std::optional<AccountServer::Grant> renewed;
            // The token is empty after a restart, which forces the first renewal. Otherwise, with
            // the margin of 5 minutes, a token ending at 13:00 is used as it is at 12:54 and
            // renewed from 12:55 on.
            if (forceRefresh || idToken.token.empty() || clock_() + kRefreshMargin >= idToken.expiresAt) {
                auto refreshed = server_->Refresh(held.refreshToken);
                if (!refreshed.Ok()) return refreshed.Error();
                renewed = refreshed.Value().grant;
                idToken = IdToken{renewed->idToken, renewed->expiresAt};
            }
            auto answer = operation(idToken);
            if (!answer.Ok()) return answer.Error();
            return UserReply<T>{std::move(answer.Value()), std::move(renewed)};
        },
        [session = session_, generation = held.generation,
         onSuccess = std::move(onSuccess)](const UserReply<T>& reply) {
            // When the user has changed in the meantime the session is left alone, but the caller
            // still gets its answer, since the server did carry out the request.
            if (session->generation == generation && reply.renewed) {
                session->idToken = IdToken{reply.renewed->idToken, reply.renewed->expiresAt};
            }
            // An AccountUser answer is the user's new state, so it is stored before onSuccess runs
            // and CurrentUser already agrees with it there.
            if constexpr (std::is_same_v<T, AccountUser>) {
                if (session->generation == generation) session->user = reply.value;
            }
            if (onSuccess) onSuccess(reply.value);
        },
        std::move(onFailure));
}

void EmbeddedAccountService::UpdateUserProfile(const UserProfile& profile,
                                               SuccessCallback<AccountUser> onSuccess,
                                               FailureCallback onFailure) {
    AsUser<AccountUser>(
        false, [this, profile](const IdToken& idToken) { return server_->Update(idToken.token, profile); },
        std::move(onSuccess), std::move(onFailure));
}

void EmbeddedAccountService::LinkWithCredential(const Credential& credential,
                                                SuccessCallback<AccountUser> onSuccess,
                                                FailureCallback onFailure) {
    AsUser<AccountUser>(
        false,
        [this, credential](const IdToken& idToken) { return server_->Link(idToken.token, credential); },
        std::move(onSuccess), std::move(onFailure));
}

void EmbeddedAccountService::GetIdToken(bool forceRefresh, SuccessCallback<IdToken> onSuccess,
                                        FailureCallback onFailure) {
    // The operation only hands the token back; the renewal done by AsUser beforehand is the real
    // work.
    AsUser<IdToken>(
        forceRefresh, [](const IdToken& idToken) -> Outcome<IdToken> { return idToken; },
        std::move(onSuccess), std::move(onFailure));
}

void EmbeddedAccountService::LookUp(const std::string& idToken, SuccessCallback<AccountUser> onSuccess,
                                    FailureCallback onFailure) {
    // The token comes from the caller, so this skips AsUser: it needs no signed-in user and leaves
    // the session untouched.
    worker_.Submit<AccountUser>(
        [this, idToken]() -> Outcome<AccountUser> {
            if (auto error = Unopened()) return *error;
            return server_->LookUp(idToken);
        },
        std::move(onSuccess), std::move(onFailure));
}

// The session is emptied at once, so CurrentUser has no user as soon as this returns, while the
// stored device session is ended by a job queued behind earlier sign-ins. Raising both counters
// voids pending sign-ins and keeps pending replies from writing to the session.
void EmbeddedAccountService::SignOut() {
    *session_ = Session{std::nullopt, {}, {}, session_->generation + 1, session_->signOuts + 1};
    worker_.Submit<EmptyResult>(
        [this]() -> Outcome<EmptyResult> {
            if (auto error = Unopened()) return *error;
            database_->EndDeviceSession();
            return EmptyResult{};
        },
        nullptr,
        [](const ServiceError& error) { engine::LogError("account sign-out: " + error.ErrorMessage); });
}

}  // namespace platform::accounts
