#pragma once

#include <functional>
#include <string>

#include "panels/ShowHidable.h"

namespace engine {
class Text;
class TextField;
}  // namespace engine

namespace panels {

// The social network's sign-in asked in the game: a name field with Sign in and Cancel. Ask shows the
// panel with the field empty and focused and answers exactly once: Sign in with the name typed, Cancel
// (or the panel going away with the scene) as cancelled. Sign in with nothing typed answers nothing: the
// hint asks for a name and the panel stays.
class SignInPanel : public engine::Cloneable<SignInPanel, ShowHidable> {
public:
    using Answered = std::function<void(bool cancelled, const std::string& name)>;
    static constexpr const char* kNameNeeded = "Type the name you sign in with.";

    engine::TextField* nameField = nullptr;
    engine::Text* hint = nullptr;

    // False, showing nothing, while a question is open or the panel is still on screen.
    bool Ask(Answered answered);
    bool Asking() const { return static_cast<bool>(answered_); }

    void OnClickSignIn();
    void OnClickCancel();
    void OnDestroy() override;

private:
    void Finish(bool cancelled, const std::string& name);

    Answered answered_;
};

}  // namespace panels
