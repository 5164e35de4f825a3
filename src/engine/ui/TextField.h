#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "engine/core/Input.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

namespace engine {

// A one-line text entry. While focused it takes what is typed (Input::TextEdits: SDL's text input or a
// script) at its caret, and the keys backspace, delete, left, right, home and end; return runs onSubmit.
// It draws its text left-aligned in its rectangle, shrunk to fit, or the greyed placeholder while empty,
// and a blinking caret while focused. One field in the engine has the focus (UiSystem keeps it); a
// Button on the same object that calls Focus lets a tap give it. A disabled field lets the focus go.
//
// Text and caret are in UTF-8; the caret is a byte offset that always sits between characters, and
// characterLimit (0: none) counts characters. Control characters and broken UTF-8 are never taken in.
class TextField : public Cloneable<TextField, Graphic> {
public:
    TextField();

    std::string placeholder;
    int fontSize = 32;
    Color placeholderColor{0.5f, 0.5f, 0.5f, 1.0f};
    Color caretColor{0.1f, 0.1f, 0.1f, 1.0f};
    int characterLimit = 0;
    std::function<void(const std::string&)> onSubmit;

    const std::string& Value() const { return text_; }
    // Replaces the text (cut at the limit, control characters dropped) and puts the caret at its end.
    void SetValue(const std::string& text);
    std::size_t Caret() const { return caret_; }

    void Focus();
    void Blur();
    bool IsFocused() const;

    void Update() override;
    void OnDisable() override;
    void Draw(const UiDrawContext& context) override;

private:
    void Apply(const Input::TextEdit& edit);
    void Insert(const std::string& text);

    std::string text_;
    std::size_t caret_ = 0;
    // The caret shows for the first half of each second after the last edit.
    double blinkFrom_ = 0.0;
    Text label_;
};

}  // namespace engine
