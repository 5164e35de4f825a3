#pragma once

#include <functional>
#include <string>
#include <vector>

#include "panels/ButtonSlots.h"
#include "panels/InfoDialog.h"
#include "panels/ShowHidable.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace panels {

// The message pop-up: a text title, a text message and as many buttons as the scene gives it slots.
// Clicking a button starts the animated hide and runs that button's callback at once, without waiting
// for the transition.
class PopUpPanel : public engine::Cloneable<PopUpPanel, ShowHidable>, public InfoDialog {
public:
    struct ViewModel {
        struct Button {
            std::string Title;
            std::function<void()> Callback;  // may be empty
        };
        std::string Title;
        std::string Message;
        std::vector<Button> Buttons;
    };

    static constexpr const char* kOk = "Ok";
    static constexpr const char* kNo = "No";
    static constexpr const char* kYes = "Yes";

    engine::Text* _titleTxt = nullptr;
    engine::Text* _messageTxt = nullptr;
    std::vector<engine::Button*> _buttons;

    const ViewModel& MViewModel() const { return _mViewModel; }
    // Throws std::invalid_argument("Too Many Buttons") and changes nothing when the model does not fit.
    void SetMViewModel(ViewModel model);

    // One "Ok" button that calls `onClose`.
    void ShowAsInfo(const std::string& title, const std::string& message,
                    std::function<void()> onClose) override;
    // "No" (callback false) then "Yes" (callback true).
    void ShowAsConfirmation(const std::string& title, const std::string& message,
                            std::function<void(bool)> callback);

    void Show(bool animate, Completed completed) override;
    void Hide(bool animate, Completed completed) override;

private:
    void ButtonClick(const std::function<void()>& callback);

    ViewModel _mViewModel;
    ButtonSlots slots_;
};

}  // namespace panels
