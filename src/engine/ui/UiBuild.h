#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/ui/Text.h"

namespace engine {

class Button;
class Image;
class RectTransform;
class Scene;
struct Sprite;

// Placement of a new element, in reference units (see RectTransform).
struct UiLayout {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{};
    Vec2 sizeDelta{100.0f, 100.0f};

    // A fixed size at an anchor point of the parent (the pivot sits on the same point: {0, 1} is the
    // top-left corner), moved by `offset`.
    static UiLayout At(Vec2 anchor, Vec2 size, Vec2 offset = {});
    static UiLayout Centered(Vec2 size, Vec2 offset = {}) { return At({0.5f, 0.5f}, size, offset); }
    // Filling the parent, less margins.
    static UiLayout Stretch(float left = 0.0f, float bottom = 0.0f, float right = 0.0f, float top = 0.0f);
};

// Free functions that build interface objects in a few lines; each returns what the caller most often
// goes on to set, and everything stays reachable through gameObject().
GameObject& MakeCanvas(Scene& scene, std::string name, int sortingOrder = 0,
                       Vec2 referenceResolution = {720.0f, 1280.0f});
RectTransform& SetLayout(GameObject& object, const UiLayout& layout);
GameObject& MakePanel(Scene& scene, GameObject& parent, std::string name, const UiLayout& layout);
// Sliced when the sprite has a border.
Image& MakeImage(Scene& scene, GameObject& parent, std::string name, const UiLayout& layout,
                 std::shared_ptr<Sprite> sprite, Color color = {});
Text& MakeText(Scene& scene, GameObject& parent, std::string name, const UiLayout& layout, std::string text,
               int fontSize, Color color = {}, TextAnchor alignment = TextAnchor::MiddleCenter);
// An image that clicks, with an optional label child named "Text" filling it.
Button& MakeButton(Scene& scene, GameObject& parent, std::string name, const UiLayout& layout,
                   std::shared_ptr<Sprite> sprite, std::function<void()> onClick = {}, std::string label = {},
                   int fontSize = 36);

}  // namespace engine
