#pragma once

#include <functional>
#include <string>

namespace panels {

// What the play screens need of the shared pop-up: a message with one "Ok" button.
class InfoDialog {
public:
    virtual ~InfoDialog() = default;
    virtual void ShowAsInfo(const std::string& title, const std::string& message,
                            std::function<void()> onClose) = 0;
};

}  // namespace panels
