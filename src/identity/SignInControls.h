#pragma once

#include "engine/core/Behaviour.h"

namespace engine {
class GameObject;
}

namespace identity {

class PlayFabAuthentication;

// Shows the menu's sign-in control to a guest and its sign-out control to a player signed in with a
// social account, and neither before the sign-in has named the player or while a social sign-in is under
// way (the controls would start a second one, or sign out of a half-made link).
class SignInControls : public engine::Cloneable<SignInControls, engine::Behaviour> {
public:
    PlayFabAuthentication* auth = nullptr;
    engine::GameObject* signInButton = nullptr;
    engine::GameObject* signOutButton = nullptr;

    void Start() override;
    void Update() override;

private:
    void Show(bool signIn, bool signOut);
};

}  // namespace identity
