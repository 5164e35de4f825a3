#pragma once

#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/SingleInstance.h"

namespace platform::accounts {
class AccountService;
struct AccountUser;
}  // namespace platform::accounts
namespace platform::social {
class SocialProvider;
}

namespace identity {

// Keeps an account of the document database's account service on this device: the first social sign-in
// that finds no current user makes an anonymous one with the player's name and the default avatar; the
// service keeps it across starts. Its replies are only logged or lead to the next request: no other part
// of the game waits for this account.
class FirebaseAuth : public engine::Cloneable<FirebaseAuth, engine::Behaviour>,
                     public engine::SingleInstance<FirebaseAuth> {
public:
    static FirebaseAuth* firebase() { return Instance(); }

    // Set by the scene: `auth` is taken from `accounts` when the component starts.
    platform::accounts::AccountService* accounts = nullptr;
    platform::social::SocialProvider* social = nullptr;
    std::string DefaultAvatarUrl;

    platform::accounts::AccountService* auth = nullptr;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // An anonymous account, unless the device has a current user already.
    void facebooklogin(const std::string& name);
    void anonymouslogin(const std::string& name);
    // Ties the social account signed in now to the current user.
    void linkaccountfacebook();
    void updateavatar(const std::string& profilename, const std::string& url);

private:
    void UpdateProfile(const std::string& name, const std::string& url);
    platform::accounts::AccountService* Service();

    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace identity
