#pragma once

#include "engine/core/MainThreadQueue.h"
#include "platform/social/SocialProvider.h"

namespace platform::social {

// The social provider of an install that has no social network to reach: ready at once, never with a
// signed-in user. A sign-in answers with an error and no token, so the device sign-in goes on alone;
// Graph requests fail for want of a token and sharing reports that it cannot be done. Replies still
// come through the main-thread queue, as a real client's would.
class OfflineSocialProvider : public SocialProvider {
public:
    static constexpr const char* kSignInUnavailable = "social sign-in is not available on this install";
    static constexpr const char* kNoAccessToken = "no signed-in user: a Graph request needs an access token";
    static constexpr const char* kShareUnavailable = "sharing is not available on this install";

    explicit OfflineSocialProvider(engine::MainThreadQueue& queue) : queue_(queue) {}

    void Init(std::function<void()> onInitComplete) override;
    bool IsInitialized() const override { return initialized_; }
    void ActivateApp() override {}

    void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                  Callback<LoginResult> callback) override;
    void LogOut() override {}
    bool IsLoggedIn() const override { return false; }
    std::optional<AccessToken> CurrentAccessToken() const override { return std::nullopt; }

    void GraphGet(const std::string& path, Callback<GraphResult> callback) override;
    void ShareLink(const ShareLinkContent& content, Callback<ShareResult> callback) override;

private:
    template <class Result>
    void Fail(const char* message, Callback<Result> callback);

    engine::MainThreadQueue& queue_;
    bool initialized_ = false;
};

}  // namespace platform::social
