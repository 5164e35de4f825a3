/*
 * Asks for a name and reports it, or a cancel, through one stored callback. A set callback means a
 * question is open, and the click handlers do nothing without one.
 */
#include "panels/SignInPanel.h"

#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"

namespace panels {

bool SignInPanel::Ask(Answered answered) {
    if (Asking() || Showing() || !answered) return false;
    answered_ = std::move(answered);
    if (hint) hint->text.clear();
    Show(true, nullptr);
    if (nameField) {
        nameField->SetValue("");
        nameField->Focus();
    }
    return true;
}

void SignInPanel::OnClickSignIn() {
    if (!Asking()) return;
    const std::string name = nameField ? nameField->Value() : "";
    // A name made of spaces alone counts as nothing typed, and so does a missing field. A name
    // such as " a " passes and is handed on with its spaces.
    if (name.find_first_not_of(' ') == std::string::npos) {
        if (hint) hint->text = kNameNeeded;
        if (nameField) nameField->Focus();
        return;
    }
    Finish(false, name);
}

void SignInPanel::OnClickCancel() {
    if (Asking()) Finish(true, "");
}

void SignInPanel::OnDestroy() {
    if (Asking()) {
        // Nobody can answer any more: whoever asked hears that the player did not sign in.
        auto answered = std::move(answered_);
        answered_ = nullptr;
        answered(true, "");
    }
}

void SignInPanel::Finish(bool cancelled, const std::string& name) {
    auto answered = std::move(answered_);
    // Emptied before the call, so without an animator the callback can already Ask again.
    answered_ = nullptr;
    if (nameField) nameField->Blur();
    if (Showing()) Hide(true, nullptr);
    answered(cancelled, name);
}

}  // namespace panels
