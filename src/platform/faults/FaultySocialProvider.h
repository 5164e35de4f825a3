#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/faults/FaultInjector.h"
#include "platform/social/SocialProvider.h"

namespace platform {

// Any social provider with the faults of an injector around the calls that go to the network (sign-in,
// Graph requests, sharing); the client's own state (start, current user, sign-out) is left alone. A
// failed reply carries the injector's message as its error. A sign-in whose reply is lost leaves a
// player who was signed out signed out: the token never arrived.
class FaultySocialProvider : public social::SocialProvider {
public:
    FaultySocialProvider(std::unique_ptr<social::SocialProvider> inner,
                         std::shared_ptr<FaultInjector> faults);

    void Init(std::function<void()> onInitComplete) override;
    bool IsInitialized() const override;
    void ActivateApp() override;

    void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                  Callback<social::LoginResult> callback) override;
    void LogOut() override;
    bool IsLoggedIn() const override;
    std::optional<social::AccessToken> CurrentAccessToken() const override;

    void GraphGet(const std::string& path, Callback<social::GraphResult> callback) override;
    void ShareLink(const social::ShareLinkContent& content, Callback<social::ShareResult> callback) override;

private:
    std::unique_ptr<social::SocialProvider> inner_;
    // Declared last: gone first, so answers still on their way pass straight through.
    std::shared_ptr<FaultInjector> faults_;
};

}  // namespace platform
