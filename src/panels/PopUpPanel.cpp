/*
 * Fills the message pop-up from a model and runs the clicked button's callback once the hide has
 * been started. SetMViewModel lays the callbacks on the slots, and each slot's handler comes back
 * through ButtonClick. The ShowAs methods set the model first and show second.
 */
#include "panels/PopUpPanel.h"

#include <utility>

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace panels {

void PopUpPanel::SetMViewModel(ViewModel model) {
    // Checked before any text changes, so a model with too many buttons throws and leaves the
    // pop-up as it was.
    ButtonSlots::CheckFits(_buttons.size(), model.Buttons.size());
    if (_titleTxt) _titleTxt->text = model.Title;
    if (_messageTxt) _messageTxt->text = model.Message;
    std::vector<ButtonSlots::Action> callbacks;
    for (const ViewModel::Button& button : model.Buttons) callbacks.push_back(button.Callback);
    slots_.Lay(_buttons, callbacks, [this](const ButtonSlots::Action& callback) { ButtonClick(callback); });
    _mViewModel = std::move(model);
}

void PopUpPanel::ButtonClick(const std::function<void()>& callback) {
    // A second click while the pop-up is leaving would answer twice (a purchase bought twice).
    if (CurrentShowState() == ShowState::HideAnimation) return;
    Hide(true, nullptr);
    if (callback) callback();
}

void PopUpPanel::ShowAsInfo(const std::string& title, const std::string& message,
                            std::function<void()> onClose) {
    SetMViewModel({title, message, {{kOk, std::move(onClose)}}});
    Show(true, nullptr);
}

void PopUpPanel::ShowAsConfirmation(const std::string& title, const std::string& message,
                                    std::function<void(bool)> callback) {
    // Called once per button, so it copies the callback into each answer instead of moving it out.
    // An empty callback yields an empty function, and that button then only hides the pop-up.
    auto answer = [callback = std::move(callback)](bool value) -> std::function<void()> {
        if (!callback) return nullptr;
        return [callback, value] { callback(value); };
    };
    SetMViewModel({title, message, {{kNo, answer(false)}, {kYes, answer(true)}}});
    Show(true, nullptr);
}

void PopUpPanel::Show(bool animate, Completed completed) { ShowHidable::Show(animate, std::move(completed)); }

void PopUpPanel::Hide(bool animate, Completed completed) { ShowHidable::Hide(animate, std::move(completed)); }

}  // namespace panels
