/*
 * Runs sign-in, Graph reads and shares against a local server object, keeping session state on the
 * main thread and server work on a worker. A request is checked first, then goes through a dialog
 * if the player must agree, then becomes a worker job whose result reaches the caller's callback.
 * Early refusals are posted to the main-thread queue rather than called directly. Dialog answers
 * and completions hold the shared session, and must find it open before they touch the provider,
 * which may be gone by then.
 */
#include "platform/social/EmbeddedSocialProvider.h"

#include "engine/core/Log.h"
#include "platform/common/OpenOrSetAside.h"

namespace platform::social {

EmbeddedSocialProvider::EmbeddedSocialProvider(engine::MainThreadQueue& queue, Options options)
    : queue_(queue), dialogs_(std::move(options.dialogs)), worker_(queue) {
    clock_ = options.clock ? std::move(options.clock) : [] { return std::chrono::system_clock::now(); };
    try {
        std::filesystem::create_directories(options.dataDir);
        const auto file = options.dataDir / SocialDatabase::kFileName;
        database_ = OpenOrSetAside(file, "social provider",
                                   [&file] { return std::make_unique<SocialDatabase>(file); });
        server_ = std::make_unique<SocialServer>(*database_, SocialPictures(options.picturesDir), clock_);
    } catch (const std::exception& error) {
        // A null server_ marks the provider as unusable: sign-in, Graph and share requests test it
        // first and fail with openError_, and the constructor itself does not throw for a failed
        // open.
        server_.reset();
        openError_ = std::string("social provider unavailable: ") + error.what();
        engine::LogError(openError_);
    }
}

// Closing the session makes late dialog answers return before they use their captured `this`. The
// members are destroyed after this body, so completions that still run see the flag as well.
EmbeddedSocialProvider::~EmbeddedSocialProvider() { session_->open = false; }

template <class Result>
void EmbeddedSocialProvider::Fail(const std::string& message, Callback<Result> callback) {
    // Posting means the callback does not run inside the call that failed, so a caller can finish
    // its own setup first. The message is captured by value because the caller's string may be
    // gone by then.
    queue_.Post([message, callback = std::move(callback)] {
        Result result;
        result.error = message;
        result.dictionary["error"] = message;
        if (callback) callback(result);
    });
}

template <class Result>
void EmbeddedSocialProvider::Answer(std::function<Result()> job, Callback<Result> callback) {
    // The callback is copied into both the success and the failure path, so a job that fails still
    // answers its caller, with a result holding only the error.
    worker_.Submit<Result>([job = std::move(job)]() -> Outcome<Result> { return job(); }, callback,
                           [callback](const ServiceError& error) {
                               Result result;
                               result.error = error.ErrorMessage;
                               result.dictionary["error"] = error.ErrorMessage;
                               if (callback) callback(result);
                           });
}

void EmbeddedSocialProvider::Init(std::function<void()> onInitComplete) {
    // This succeeds even when the database could not be opened; being initialized does not mean
    // that requests will work.
    initialized_ = true;
    if (onInitComplete) queue_.Post(std::move(onInitComplete));
}

bool EmbeddedSocialProvider::IsLoggedIn() const {
    // The comparison is strict, so a token counts as expired at the very moment of its
    // expirationTime. It stays in the session until a sign-out or a new sign-in replaces it.
    return session_->token && clock_() < session_->token->expirationTime;
}

void EmbeddedSocialProvider::LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                                      Callback<LoginResult> callback) {
    if (!server_) return Fail(openError_, std::move(callback));
    if (auto refused = SocialServer::CheckPermissions(permissions))
        return Fail(*refused, std::move(callback));
    if (session_->signingIn) return Fail(kSignInUnderWay, std::move(callback));
    // Set only after the checks that can refuse, and held through both the dialog and the worker
    // job. Each path that ends the sign-in must clear it, or later sign-ins would be refused.
    session_->signingIn = true;
    // Shared with the dialog's answer so that only the first answer counts. It also covers a
    // dialog that answers before AskSignIn returns: the test below then does not report a second
    // outcome.
    auto answered = std::make_shared<bool>(false);
    const bool shown = dialogs_ && dialogs_->AskSignIn(
                                       permissions, [this, session = session_,
                                                     generation = session_->generation, permissions, callback,
                                                     answered](const SocialDialogs::SignInAnswer& answer) {
                                           if (*answered || !session->open) return;
                                           *answered = true;
                                           SignInAnswered(generation, permissions, answer, callback);
                                       });
    if (!shown && !*answered) {
        session_->signingIn = false;
        Fail(kNoDialog, std::move(callback));
    }
}

void EmbeddedSocialProvider::SignInAnswered(std::uint64_t generation,
                                            const std::vector<std::string>& permissions,
                                            const SocialDialogs::SignInAnswer& answer,
                                            Callback<LoginResult> callback) {
    if (answer.cancelled) {
        session_->signingIn = false;
        queue_.Post([callback = std::move(callback)] {
            LoginResult result;
            result.cancelled = true;
            result.dictionary["cancelled"] = true;
            if (callback) callback(result);
        });
        return;
    }
    Answer<LoginResult>(
        [this, name = answer.name, permissions] { return server_->SignIn(name, permissions); },
        [this, session = session_, generation, callback](const LoginResult& signedIn) {
            // Answer sends failed jobs here too, so the flag is cleared whether or not a token
            // came back.
            session->signingIn = false;
            LoginResult result = signedIn;
            // The generation was captured when the sign-in began. If it was 0 and a sign-out has
            // since made it 1, the new token is revoked and dropped, and the caller gets an error
            // instead of a user who had already signed out.
            if (result.accessToken && session->generation != generation) {
                // `session` is safe to read here, but Revoke uses the provider, so it is called
                // only while the session is open.
                if (session->open) Revoke(result.accessToken->tokenString);
                result = LoginResult{};
                result.error = kSignedOutMeanwhile;
                result.dictionary["error"] = kSignedOutMeanwhile;
            } else if (result.accessToken) {
                // The user signing in now replaces whoever was signed in before.
                if (session->token && session->open) Revoke(session->token->tokenString);
                session->token = result.accessToken;
            }
            if (callback) callback(result);
        });
}

// Callers make sure server_ exists. The session forgets or replaces the token without waiting for
// this job, so a failure is only logged.
void EmbeddedSocialProvider::Revoke(const std::string& tokenString) {
    worker_.Submit<EmptyResult>(
        [this, tokenString]() -> Outcome<EmptyResult> {
            server_->Revoke(tokenString);
            return EmptyResult{};
        },
        nullptr,
        [](const ServiceError& error) { engine::LogError("social sign-out: " + error.ErrorMessage); });
}

void EmbeddedSocialProvider::LogOut() {
    // Raised before the token test, because a first sign-in may be under way while no token is
    // held yet, and it must be voided too.
    ++session_->generation;
    if (!session_->token) return;
    const std::string tokenString = session_->token->tokenString;
    session_->token.reset();
    if (server_) Revoke(tokenString);
}

void EmbeddedSocialProvider::GraphGet(const std::string& path, Callback<GraphResult> callback) {
    if (!server_) return Fail(openError_, std::move(callback));
    // The token text is copied here on the main thread, since the job runs on the worker and must
    // not read the session. Expiry is not tested; the server judges the token.
    const std::string tokenString = session_->token ? session_->token->tokenString : "";
    Answer<GraphResult>([this, tokenString, path] { return server_->Graph(tokenString, path); },
                        std::move(callback));
}

void EmbeddedSocialProvider::ShareLink(const ShareLinkContent& content, Callback<ShareResult> callback) {
    if (!server_) return Fail(openError_, std::move(callback));
    if (!IsLoggedIn()) return Fail(kShareNeedsUser, std::move(callback));
    // Content is checked before the dialog opens, so the player is not asked to confirm a share
    // that would be refused.
    if (auto refused = SocialServer::CheckShare(content)) {
        queue_.Post([refused = *refused, callback = std::move(callback)] {
            if (callback) callback(refused.Into(ShareResult{}));
        });
        return;
    }
    // As with the sign-in, this flag lets one answer through and stops the "no dialog" failure
    // from following an answer already given.
    auto answered = std::make_shared<bool>(false);
    const bool shown = dialogs_ && dialogs_->AskShare(content, [this, session = session_, content, callback,
                                                                answered](bool posted) {
        if (*answered || !session->open) return;
        *answered = true;
        if (posted) return SharePosted(content, callback);
        queue_.Post([callback] {
            ShareResult result;
            result.cancelled = true;
            result.dictionary["cancelled"] = true;
            if (callback) callback(result);
        });
    });
    if (!shown && !*answered) Fail(kNoShareDialog, std::move(callback));
}

void EmbeddedSocialProvider::SharePosted(const ShareLinkContent& content, Callback<ShareResult> callback) {
    // The token is read once the player has confirmed, not when the share was requested, so a
    // sign-out while the dialog was open is reflected in what the server receives.
    const std::string tokenString = session_->token ? session_->token->tokenString : "";
    Answer<ShareResult>([this, tokenString, content] { return server_->Share(tokenString, content); },
                        std::move(callback));
}

}  // namespace platform::social
