/*
 * Polls the sign-in component every frame and shows at most one of the two menu buttons, starting
 * with both hidden.
 */
#include "identity/SignInControls.h"

#include "economy/GlobalValues.h"
#include "engine/core/GameObject.h"
#include "identity/PlayFabAuthentication.h"

namespace identity {

void SignInControls::Start() { Show(false, false); }

void SignInControls::Update() {
    const auto* globals = economy::GlobalValues::Instance();
    if (!auth || !globals) return;
    const bool named = auth->IsLoggedOnPlayFab && globals->session.Active();
    if (!named || auth->SignInBusy()) {
        Show(false, false);
        return;
    }
    const bool social = auth->IsSocialPlayer();
    Show(!social, social);
}

void SignInControls::Show(bool signIn, bool signOut) {
    // Update calls this every frame, so a button is touched only when its state has to change; a
    // button that is not set is skipped.
    if (signInButton && signInButton->ActiveSelf() != signIn) signInButton->SetActive(signIn);
    if (signOutButton && signOutButton->ActiveSelf() != signOut) signOutButton->SetActive(signOut);
}

}  // namespace identity
