/*
 * Connects the social provider's dialogs to the game's panels by installing one callback per panel
 * on Awake and clearing them on OnDestroy. The dialogs and panel pointers must be set before Awake
 * runs, as they are read just once there.
 */
#include "app/SocialDialogHost.h"

#include "panels/InfoDialog.h"
#include "panels/SharePanel.h"
#include "panels/SignInPanel.h"

namespace app {

using platform::social::SocialDialogs;

void SocialDialogHost::Awake() {
    if (!dialogs) return;
    // The callback captures a copy of the panel pointer, not this host. A null panel leaves its
    // dialog unset.
    if (auto* panel = signIn) {
        dialogs->SetSignInDialog(
            [panel](const std::vector<std::string>&, SocialDialogs::SignInAnswered answered) {
                // Packs the panel's two separate answers into the single value the provider
                // expects.
                return panel->Ask([answered = std::move(answered)](bool cancelled, const std::string& name) {
                    answered({cancelled, name});
                });
            });
    }
    if (auto* panel = share) {
        dialogs->SetShareDialog([panel](const platform::social::ShareLinkContent& content,
                                        SocialDialogs::ShareAnswered answered) {
            return panel->Ask(content.contentTitle, content.contentDescription, content.contentUrl,
                              std::move(answered));
        });
    }
    if (auto* dialog = code) {
        dialogs->SetCodeDialog([dialog](const std::string& userCode, const std::string& address) {
            dialog->ShowAsInfo(kCodeTitle,
                               "On a phone or computer, open " + address + " and enter the code " + userCode +
                                   ". The game signs you in once you have.",
                               nullptr);
        });
    }
}

void SocialDialogHost::OnDestroy() {
    if (!dialogs) return;
    // Clears all three, even those Awake skipped, because the shared dialogs object can outlive
    // the raw panel pointers.
    dialogs->SetSignInDialog(nullptr);
    dialogs->SetShareDialog(nullptr);
    dialogs->SetCodeDialog(nullptr);
}

}  // namespace app
