#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/MainThreadQueue.h"
#include "platform/common/ServiceWorker.h"
#include "platform/social/SocialDatabase.h"
#include "platform/social/SocialDialogs.h"
#include "platform/social/SocialProvider.h"
#include "platform/social/SocialServer.h"

namespace platform::social {

// The social network kept on this machine: a client holding the signed-in user's token, in front of a
// SocialServer on `<data>/social.sqlite` with the pictures in `picturesDir`. The sign-in asks the player
// for a name through the sign-in dialog of `dialogs`, the share through its share dialog; each fails
// when no dialog is attached. Requests run on the worker thread and answer through the main-thread queue.
//
// The token is held in memory only (the file keeps its digest), so every run signs in afresh. A sign-out
// forgets the user at once and revokes the token; a sign-in still open then answers as failed. A damaged
// file is set aside and a fresh one made; when none can be opened every call fails with the reason.
class EmbeddedSocialProvider : public SocialProvider {
public:
    static constexpr const char* kNoDialog = "the sign-in dialog cannot be shown now";
    static constexpr const char* kNoShareDialog = "the share dialog cannot be shown now";
    static constexpr const char* kSignInUnderWay = "a sign-in is already under way";
    static constexpr const char* kSignedOutMeanwhile = "signed out while the sign-in was under way";
    static constexpr const char* kShareNeedsUser = "sign in before sharing";

    // An absent clock is the system clock.
    struct Options {
        std::filesystem::path dataDir;
        std::filesystem::path picturesDir;
        SocialServer::Clock clock;
        std::shared_ptr<SocialDialogs> dialogs;
    };

    EmbeddedSocialProvider(engine::MainThreadQueue& queue, Options options);
    ~EmbeddedSocialProvider() override;

    void Init(std::function<void()> onInitComplete) override;
    bool IsInitialized() const override { return initialized_; }
    void ActivateApp() override {}

    void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                  Callback<LoginResult> callback) override;
    void LogOut() override;
    // True while the held token has not expired.
    bool IsLoggedIn() const override;
    // The held token, also once it expired (the network then refuses it).
    std::optional<AccessToken> CurrentAccessToken() const override { return session_->token; }

    void GraphGet(const std::string& path, Callback<GraphResult> callback) override;
    void ShareLink(const ShareLinkContent& content, Callback<ShareResult> callback) override;

private:
    // Touched on the main thread only; shared with dialog answers and pending completions, which may
    // outlive the provider (`open` turns false when it goes). `generation` changes with every sign-out,
    // so a sign-in under way then is void.
    struct Session {
        bool open = true;
        std::optional<AccessToken> token;
        std::uint64_t generation = 0;
        bool signingIn = false;
    };

    template <class Result>
    void Fail(const std::string& message, Callback<Result> callback);
    // Runs `job` on the worker; `callback` gets its result, or the failure of the job itself as one.
    template <class Result>
    void Answer(std::function<Result()> job, Callback<Result> callback);
    void SignInAnswered(std::uint64_t generation, const std::vector<std::string>& permissions,
                        const SocialDialogs::SignInAnswer& answer, Callback<LoginResult> callback);
    void SharePosted(const ShareLinkContent& content, Callback<ShareResult> callback);
    void Revoke(const std::string& tokenString);

    engine::MainThreadQueue& queue_;
    SocialServer::Clock clock_;
    std::shared_ptr<SocialDialogs> dialogs_;
    std::unique_ptr<SocialDatabase> database_;
    std::unique_ptr<SocialServer> server_;
    std::string openError_;
    bool initialized_ = false;
    std::shared_ptr<Session> session_ = std::make_shared<Session>();
    // Declared last: destroyed first, so queued jobs finish while the server still exists.
    ServiceWorker worker_;
};

}  // namespace platform::social
