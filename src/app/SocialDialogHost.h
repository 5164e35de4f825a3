#pragma once

#include <memory>

#include "engine/core/Behaviour.h"
#include "platform/social/SocialDialogs.h"

namespace panels {
class InfoDialog;
class SharePanel;
class SignInPanel;
}  // namespace panels

namespace app {

// Lets the social provider ask the player through the game's panels: attaches the sign-in and share
// panels to the provider's dialogs when the scene comes alive, and takes them away when it goes, so the
// provider never asks a panel that no longer exists.
class SocialDialogHost : public engine::Cloneable<SocialDialogHost, engine::Behaviour> {
public:
    static constexpr const char* kCodeTitle = "Sign in";

    std::shared_ptr<platform::social::SocialDialogs> dialogs;
    panels::SignInPanel* signIn = nullptr;
    panels::SharePanel* share = nullptr;
    // Shows the device login's code.
    panels::InfoDialog* code = nullptr;

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace app
