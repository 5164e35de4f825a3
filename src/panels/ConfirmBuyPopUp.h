#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "panels/ButtonSlots.h"
#include "panels/ShowHidable.h"

namespace engine {
class Button;
class Image;
struct Sprite;
class Text;
}  // namespace engine

namespace panels {

// The purchase confirmation of the bottle store: the item's picture as its title and the price as its
// message. Clicking a button starts the animated hide and runs that button's callback at once.
class ConfirmBuyPopUp : public engine::Cloneable<ConfirmBuyPopUp, ShowHidable> {
public:
    struct ViewModel {
        struct Button {
            std::string Title;
            std::function<void()> Callback;  // may be empty
        };
        std::shared_ptr<engine::Sprite> Title;
        std::string Message;
        std::vector<Button> Buttons;
    };

    static constexpr const char* kOk = "Ok";
    static constexpr const char* kLater = "Later";
    static constexpr const char* kBuy = "Buy";

    engine::Image* _titleTxt = nullptr;
    engine::Text* _messageTxt = nullptr;
    std::vector<engine::Button*> _buttons;

    const ViewModel& MViewModel() const { return _mViewModel; }
    // Throws std::invalid_argument("Too Many Buttons") and changes nothing when the model does not fit.
    void SetMViewModel(ViewModel model);

    // One "Ok" button that calls `onClose(true)`.
    void ShowAsInfo(std::shared_ptr<engine::Sprite> title, const std::string& message,
                    const std::function<void(bool)>& onClose);
    // "Later" (callback false) then "Buy" (callback true).
    void ShowAsConfirmation(std::shared_ptr<engine::Sprite> title, const std::string& message,
                            const std::function<void(bool)>& callback);
    // Hide with animation and no callback; bound to the close control.
    void hidebutton();

    void Show(bool animate, Completed completed) override;
    void Hide(bool animate, Completed completed) override;

private:
    void ButtonClick(const std::function<void()>& callback);

    ViewModel _mViewModel;
    ButtonSlots slots_;
};

}  // namespace panels
