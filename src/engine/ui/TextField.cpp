/*
 * Keeps an editable UTF-8 string with a byte-offset caret and draws it through an inner Text
 * label. While the field is focused, Update feeds the input's edits to Apply in order, and typed
 * text goes on to Insert, the one place where characters enter. Draw copies the field's settings
 * into the label, lets it render, then uses the label's rendered width to place the caret, so the
 * label must be drawn first.
 */
#include "engine/ui/TextField.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/render/Painter.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {

constexpr float kPadding = 12.0f;
constexpr float kCaretWidth = 3.0f;

bool Continuation(unsigned char byte) { return (byte >> 6) == 0x2; }

// The length of the UTF-8 character starting with `lead`, or 0 when no character starts so.
std::size_t CharacterLength(unsigned char lead) {
    // The high bits of the lead byte give the length: 0xC3 >> 5 is 6, so two bytes. A continuation
    // byte such as 0xA9 matches no case and gives 0.
    return lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xe ? 3 : (lead >> 3) == 0x1e ? 4 : 0;
}

// The printable characters of `text`, one string each; control characters and broken sequences are
// left out.
std::vector<std::string> Characters(const std::string& text) {
    std::vector<std::string> characters;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = CharacterLength(lead);
        bool whole = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; whole && k < length; ++k)
            whole = Continuation(static_cast<unsigned char>(text[i + k]));
        if (!whole) {
            // Only one byte is skipped, so a good character right after a broken lead byte is
            // still found.
            ++i;
            continue;
        }
        if (length > 1 || (lead >= 0x20 && lead != 0x7f)) characters.push_back(text.substr(i, length));
        i += length;
    }
    return characters;
}

// Every character has exactly one byte that is not a continuation, so counting those counts
// characters.
std::size_t CountCharacters(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return !Continuation(static_cast<unsigned char>(c)); }));
}

}  // namespace

TextField::TextField() {
    // Draw measures the caret from the left edge of one unwrapped line, so its placing depends on
    // this alignment and on wrap being off.
    label_.alignment = TextAnchor::MiddleLeft;
    label_.wrap = false;
    label_.bestFit = true;
}

void TextField::SetValue(const std::string& text) {
    text_.clear();
    // Insert works at caret_, so the caret must be back at 0 once the text is gone.
    caret_ = 0;
    Insert(text);
}

void TextField::Focus() { engine().ui().SetFocus(this); }

void TextField::Blur() {
    // Without the test, blurring this field would take the focus from another one.
    if (IsFocused()) engine().ui().SetFocus(nullptr);
}

bool TextField::IsFocused() const { return engine().ui().Focused() == this; }

void TextField::OnDisable() { Blur(); }

void TextField::Insert(const std::string& text) {
    std::size_t count = CountCharacters(text_);
    for (const auto& character : Characters(text)) {
        // With a limit of 5 and 3 characters held, inserting "abc" adds "ab" and drops the rest.
        if (characterLimit > 0 && count >= static_cast<std::size_t>(characterLimit)) break;
        text_.insert(caret_, character);
        caret_ += character.size();
        ++count;
    }
}

void TextField::Apply(const Input::TextEdit& edit) {
    if (edit.typed) return Insert(edit.value);
    auto back = [this](std::size_t at) {
        // Steps back over continuation bytes to the lead byte: in "aé", three bytes long, the
        // caret goes from 3 past byte 2 to 1.
        while (at > 0 && Continuation(static_cast<unsigned char>(text_[--at]))) {
        }
        return at;
    };
    auto forward = [this](std::size_t at) {
        if (at < text_.size()) ++at;
        while (at < text_.size() && Continuation(static_cast<unsigned char>(text_[at]))) ++at;
        return at;
    };
    if (edit.value == "backspace" && caret_ > 0) {
        const std::size_t from = back(caret_);
        text_.erase(from, caret_ - from);
        caret_ = from;
    } else if (edit.value == "delete") {
        // At the end of the text forward returns caret_ itself, so nothing is erased.
        text_.erase(caret_, forward(caret_) - caret_);
    } else if (edit.value == "left") {
        caret_ = back(caret_);
    } else if (edit.value == "right") {
        caret_ = forward(caret_);
    } else if (edit.value == "home") {
        caret_ = 0;
    } else if (edit.value == "end") {
        caret_ = text_.size();
    } else if (edit.value == "return" && onSubmit) {
        // The text and the focus stay as they are; clearing or blurring is up to the handler.
        onSubmit(text_);
    }
}

void TextField::Update() {
    if (!IsFocused()) return;
    const auto& edits = engine().input.TextEdits();
    for (const auto& edit : edits) Apply(edit);
    // Restarting the blink keeps the caret visible while the user types or moves it.
    if (!edits.empty()) blinkFrom_ = engine().time.unscaledTime;
}

void TextField::Draw(const UiDrawContext& context) {
    const Rect& r = context.rect;
    const Rect inside{r.x + kPadding, r.y, std::max(1.0f, r.width - 2.0f * kPadding), r.height};
    const bool empty = text_.empty();
    label_.text = empty ? placeholder : text_;
    label_.fontSize = fontSize;
    label_.minFontSize = std::max(1, fontSize / 3);
    label_.color = empty ? placeholderColor : color;
    label_.stateTint = stateTint;
    label_.Draw(UiDrawContext{context.render, context.toPixels, inside, context.alpha, context.canvasScale,
                              context.referencePixelsPerUnit});

    if (!IsFocused() || std::fmod(engine().time.unscaledTime - blinkFrom_, 1.0) >= 0.5) return;
    // The caret stands after the typed part; best fit shrinks the text evenly, so the share of the
    // rendered width the part takes at the field's own size places it.
    const float scale = context.canvasScale > 0.0f ? context.canvasScale : 1.0f;
    float caretX = inside.x;
    if (!empty && caret_ > 0) {
        // The same rounding as in Text::Draw, giving the size before any shrinking.
        const int pixelSize = std::max(1, static_cast<int>(std::lround(fontSize * scale)));
        int whole = 0;
        int part = 0;
        if (auto font = context.render.LoadFont(pixelSize);
            font && TTF_SizeUTF8(font->Sdl(), text_.c_str(), &whole, nullptr) == 0 &&
            TTF_SizeUTF8(font->Sdl(), text_.substr(0, caret_).c_str(), &part, nullptr) == 0 && whole > 0) {
            // If the part measures 60 of 240 and the label came out 200 pixels wide at scale 2,
            // the caret stands 100 * 60 / 240 = 25 units in.
            caretX += static_cast<float>(label_.RenderedWidth()) / scale * static_cast<float>(part) /
                      static_cast<float>(whole);
        }
    }
    const float height = std::min(r.height * 0.8f, static_cast<float>(fontSize) * 1.2f);
    const Color c{caretColor.r, caretColor.g, caretColor.b, caretColor.a * context.alpha};
    context.render.painter().DrawQuad(nullptr, UvRect{}, context.toPixels,
                                      {caretX, r.y + (r.height - height) * 0.5f, kCaretWidth, height}, c);
}

}  // namespace engine
