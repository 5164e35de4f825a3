#pragma once

#include <functional>

namespace identity {

// What the sign-in needs of the social network's client library: initialising it, reporting an app
// activation, and whether a user is signed in. The sign-in with the network itself comes with the
// social sign-in screens; until then the offline client below stands in for the library on every
// install.
class SocialClient {
public:
    virtual ~SocialClient() = default;
    virtual bool IsInitialized() const = 0;
    // `onInitComplete` runs once the library is ready (at once or later, on the main thread).
    virtual void Init(std::function<void()> onInitComplete) = 0;
    virtual void ActivateApp() = 0;
    virtual bool IsLoggedIn() const = 0;
};

// A client that is ready at once and never has a signed-in user: the device sign-in goes on alone.
class OfflineSocialClient : public SocialClient {
public:
    bool IsInitialized() const override { return initialized_; }
    void Init(std::function<void()> onInitComplete) override {
        initialized_ = true;
        if (onInitComplete) onInitComplete();
    }
    void ActivateApp() override {}
    bool IsLoggedIn() const override { return false; }

private:
    bool initialized_ = false;
};

}  // namespace identity
