#include "app/SocialDialogHost.h"

#include "panels/SharePanel.h"
#include "panels/SignInPanel.h"

namespace app {

using platform::social::SocialDialogs;

void SocialDialogHost::Awake() {
    if (!dialogs) return;
    if (auto* panel = signIn) {
        dialogs->SetSignInDialog(
            [panel](const std::vector<std::string>&, SocialDialogs::SignInAnswered answered) {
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
}

void SocialDialogHost::OnDestroy() {
    if (!dialogs) return;
    dialogs->SetSignInDialog(nullptr);
    dialogs->SetShareDialog(nullptr);
}

}  // namespace app
