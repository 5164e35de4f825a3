#pragma once

#include <functional>
#include <string>

#include "engine/core/Math.h"

namespace engine {
class Button;
class Engine;
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace app {

// Small builders for the screens assembled in code. Positions and sizes are reference units of the
// 720 x 1280 canvas; `anchor` is the point of the parent (0..1) the element hangs from.
struct Place {
    engine::Vec2 anchor{0.5f, 0.5f};
    engine::Vec2 position{};
    engine::Vec2 size{100.0f, 100.0f};
};

class UiKit {
public:
    explicit UiKit(engine::Engine& engine) : engine_(engine) {}

    engine::GameObject& Node(const std::string& name, engine::GameObject& parent, const Place& place);
    // Covers the whole parent.
    engine::GameObject& Stretch(const std::string& name, engine::GameObject& parent);
    engine::Image& Image(const std::string& name, engine::GameObject& parent, const Place& place,
                         const std::string& sprite, bool sliced = false);
    engine::Image& Shade(const std::string& name, engine::GameObject& parent, engine::Color color);
    engine::Text& Label(const std::string& name, engine::GameObject& parent, const Place& place,
                        const std::string& text, int fontSize, engine::Color color = {});
    // A sliced pill button with a caption; `icon` (optional) sits left of the caption.
    engine::Button& TextButton(const std::string& name, engine::GameObject& parent, const Place& place,
                               const std::string& sprite, const std::string& caption, const std::string& icon,
                               std::function<void()> onClick);
    // A rounded card with a coloured header strip carrying its title (shrunk to fit), centred on its
    // parent; the header and title are named after the card.
    struct Card {
        engine::GameObject* card;
        engine::Text* title;
    };
    Card MakeCard(const std::string& name, engine::GameObject& parent, engine::Vec2 size,
                  const std::string& title, int titleSize = 50);
    // A drop shadow under a label, as the headlines of every screen have.
    static engine::Text& Shadowed(engine::Text& label);

    // A round button with an icon in the middle.
    engine::Button& RoundButton(const std::string& name, engine::GameObject& parent, const Place& place,
                                const std::string& icon, std::function<void()> onClick);

    static constexpr engine::Color kInk{0.16f, 0.12f, 0.32f, 1.0f};

private:
    engine::Engine& engine_;
};

}  // namespace app
