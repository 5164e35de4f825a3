#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/MainThreadQueue.h"
#include "engine/net/HttpClient.h"
#include "platform/faults/DelayLine.h"
#include "platform/network/GraphWire.h"
#include "platform/network/HttpCaller.h"
#include "platform/social/SocialProvider.h"

namespace platform::social {

// What the player must see to finish a device login: the address to open on a phone or computer and
// the code to type there, valid for `expiresIn`.
struct DeviceLoginPrompt {
    std::string userCode;
    std::string verificationUri;
    std::chrono::seconds expiresIn{0};
};

// The social network over its Graph interface. A desktop has no browser sign-in, so signing in is the
// device login: ask for a code (`POST /device/login`), show the player the code and the address through
// the prompt hook, then poll `POST /device/login_status` at the interval the network gives until the
// player has entered it, the code expires or the player signs out (which cancels it). The token is kept
// for this run only and sent as a bearer header, never in an address. Graph GETs ("/me", pictures with or
// without "redirect=false") follow the picture's redirect and hand over its bytes.
class NetworkSocialProvider : public SocialProvider {
public:
    static constexpr const char* kNoAccessToken = "no signed-in user: a Graph request needs an access token";
    static constexpr const char* kShareUnavailable = "sharing is not available on this install";

    struct Options {
        std::string socialUrl;
        // The app's client token as the network wants it for a device login: "APP_ID|CLIENT_TOKEN".
        std::string appToken;
        // Shows the code to the player and says whether it could; absent, or when it could not, the code and
        // address are logged for the player to read.
        std::function<bool(const DeviceLoginPrompt&)> showPrompt;
        // Polls never come closer together than this, whatever the network says.
        std::chrono::milliseconds shortestPoll{1000};
        network::RetryPolicy retry;
    };

    NetworkSocialProvider(engine::MainThreadQueue& queue, std::shared_ptr<engine::HttpClient> http,
                          Options options);
    ~NetworkSocialProvider() override;

    void Init(std::function<void()> onInitComplete) override;
    bool IsInitialized() const override { return initialized_; }
    void ActivateApp() override {}

    void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                  Callback<LoginResult> callback) override;
    void LogOut() override;
    bool IsLoggedIn() const override { return token_.has_value(); }
    std::optional<AccessToken> CurrentAccessToken() const override { return token_; }

    void GraphGet(const std::string& path, Callback<GraphResult> callback) override;
    void ShareLink(const ShareLinkContent& content, Callback<ShareResult> callback) override;

private:
    struct Login;

    template <class Result>
    void FailLater(const std::string& message, Callback<Result> callback);
    void PostForm(const std::string& path, const std::vector<std::pair<std::string, std::string>>& fields,
                  network::HttpCaller::Callback onDone);
    void Poll(const std::shared_ptr<Login>& login);
    void Polled(const std::shared_ptr<Login>& login, const engine::HttpResponse& response);
    void LearnUser(const std::shared_ptr<Login>& login, const network::graphwire::Grant& grant);
    void EndLogin(const std::shared_ptr<Login>& login, LoginResult result);

    engine::MainThreadQueue& queue_;
    const Options options_;
    const std::string base_;
    bool initialized_ = false;
    std::optional<AccessToken> token_;
    std::shared_ptr<Login> login_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    DelayLine delays_;
    network::HttpCaller caller_;
};

}  // namespace platform::social
