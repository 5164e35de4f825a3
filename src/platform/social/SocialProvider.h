#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/social/SocialTypes.h"

namespace platform::social {

// The social network's client as the sign-in code uses it: start it, sign the player in with read
// permissions, ask the Graph for the player's name and picture, offer the share-link dialog. A sign-in
// may take as long as the player needs (a dialog, a code typed on another device) and may be
// cancelled. Graph requests go out with the signed-in user's token; without one they fail.
//
// Every reply is handed to its callback exactly once, on the main thread, after the call has returned;
// an absent callback is skipped. A failed or cancelled reply changes no state of the provider.
class SocialProvider {
public:
    template <class Result>
    using Callback = std::function<void(const Result&)>;

    virtual ~SocialProvider() = default;

    // True from the Init call on; `onInitComplete` runs once the client is ready to use.
    virtual void Init(std::function<void()> onInitComplete) = 0;
    virtual bool IsInitialized() const = 0;
    // Reports that the app came to the front, for the network's app statistics.
    virtual void ActivateApp() = 0;

    virtual void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                          Callback<LoginResult> callback) = 0;
    // Forgets the signed-in user at once.
    virtual void LogOut() = 0;
    virtual bool IsLoggedIn() const = 0;
    virtual std::optional<AccessToken> CurrentAccessToken() const = 0;

    // A Graph GET of `path` ("/me", "/{id}/picture?type=square&height=H&width=W[&redirect=false]").
    virtual void GraphGet(const std::string& path, Callback<GraphResult> callback) = 0;

    virtual void ShareLink(const ShareLinkContent& content, Callback<ShareResult> callback) = 0;
};

}  // namespace platform::social
