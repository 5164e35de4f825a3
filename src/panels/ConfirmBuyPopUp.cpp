/*
 * Fills the pop-up from a model and turns a click into a hide followed by the button's callback.
 * Both ShowAs methods build a model, pass it to SetMViewModel and only then show, so a model that
 * does not fit throws before anything appears. Button titles stay in the model and are not written
 * to the controls here.
 */
#include "panels/ConfirmBuyPopUp.h"

#include <utility>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace panels {

namespace {

// An empty callback gives an empty function, which ButtonClick skips; wrapping it would throw
// std::bad_function_call on the click.
std::function<void()> Answer(const std::function<void(bool)>& callback, bool value) {
    if (!callback) return nullptr;
    return [callback, value] { callback(value); };
}

}  // namespace

void ConfirmBuyPopUp::SetMViewModel(ViewModel model) {
    // Must come before the first write, so that a throw leaves the old picture, text and handlers
    // in place.
    ButtonSlots::CheckFits(_buttons.size(), model.Buttons.size());
    if (_titleTxt) _titleTxt->sprite = model.Title;
    if (_messageTxt) _messageTxt->text = model.Message;
    std::vector<ButtonSlots::Action> callbacks;
    for (const ViewModel::Button& button : model.Buttons) callbacks.push_back(button.Callback);
    slots_.Lay(_buttons, callbacks, [this](const ButtonSlots::Action& callback) { ButtonClick(callback); });
    _mViewModel = std::move(model);
}

void ConfirmBuyPopUp::ButtonClick(const std::function<void()>& callback) {
    // A second click while the pop-up is leaving would answer twice (a purchase bought twice).
    if (CurrentShowState() == ShowState::HideAnimation) return;
    Hide(true, nullptr);
    if (callback) callback();
}

void ConfirmBuyPopUp::ShowAsInfo(std::shared_ptr<engine::Sprite> title, const std::string& message,
                                 const std::function<void(bool)>& onClose) {
    SetMViewModel({std::move(title), message, {{kOk, Answer(onClose, true)}}});
    Show(true, nullptr);
}

void ConfirmBuyPopUp::ShowAsConfirmation(std::shared_ptr<engine::Sprite> title, const std::string& message,
                                         const std::function<void(bool)>& callback) {
    // Needs at least two slots: "Later" takes slot 0, and "Buy" takes slot 1, whose click ends in
    // callback(true).
    SetMViewModel(
        {std::move(title), message, {{kLater, Answer(callback, false)}, {kBuy, Answer(callback, true)}}});
    Show(true, nullptr);
}

void ConfirmBuyPopUp::hidebutton() { Hide(true, nullptr); }

void ConfirmBuyPopUp::Show(bool animate, Completed completed) {
    ShowHidable::Show(animate, std::move(completed));
}

void ConfirmBuyPopUp::Hide(bool animate, Completed completed) {
    ShowHidable::Hide(animate, std::move(completed));
}

}  // namespace panels
