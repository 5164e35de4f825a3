#include "app/UiKit.h"

#include "engine/core/Engine.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace app {

engine::GameObject& UiKit::Node(const std::string& name, engine::GameObject& parent, const Place& place) {
    engine::GameObject& object = engine_.scene().CreateObject(name, &parent);
    auto& rect = object.AddComponent<engine::RectTransform>();
    rect.anchorMin = place.anchor;
    rect.anchorMax = place.anchor;
    rect.anchoredPosition = place.position;
    rect.sizeDelta = place.size;
    return object;
}

engine::GameObject& UiKit::Stretch(const std::string& name, engine::GameObject& parent) {
    engine::GameObject& object = engine_.scene().CreateObject(name, &parent);
    auto& rect = object.AddComponent<engine::RectTransform>();
    rect.anchorMin = {0.0f, 0.0f};
    rect.anchorMax = {1.0f, 1.0f};
    rect.sizeDelta = {0.0f, 0.0f};
    return object;
}

engine::Image& UiKit::Image(const std::string& name, engine::GameObject& parent, const Place& place,
                            const std::string& sprite, bool sliced) {
    auto& image = Node(name, parent, place).AddComponent<engine::Image>();
    image.sprite = engine_.render().LoadSprite(sprite);
    image.type = sliced ? engine::ImageType::Sliced : engine::ImageType::Simple;
    image.raycastTarget = false;
    return image;
}

engine::Image& UiKit::Shade(const std::string& name, engine::GameObject& parent, engine::Color color) {
    auto& image = Stretch(name, parent).AddComponent<engine::Image>();
    image.color = color;
    return image;
}

engine::Text& UiKit::Label(const std::string& name, engine::GameObject& parent, const Place& place,
                           const std::string& text, int fontSize, engine::Color color) {
    auto& label = Node(name, parent, place).AddComponent<engine::Text>();
    label.text = text;
    label.fontSize = fontSize;
    label.color = color;
    return label;
}

engine::Button& UiKit::TextButton(const std::string& name, engine::GameObject& parent, const Place& place,
                                  const std::string& sprite, const std::string& caption, const std::string& icon,
                                  std::function<void()> onClick) {
    engine::Image& face = Image(name, parent, place, sprite, true);
    face.raycastTarget = true;
    engine::GameObject& object = face.gameObject();
    const float iconSize = place.size.y * 0.62f;
    const float captionShift = icon.empty() ? 0.0f : iconSize * 0.55f;
    if (!icon.empty())
        Image(name + "Icon", object, {{0.5f, 0.55f}, {-place.size.x * 0.5f + iconSize * 0.9f, 0.0f}, {iconSize, iconSize}},
              icon);
    auto& label = Label(name + "Caption", object,
                        {{0.5f, 0.56f}, {captionShift, 0.0f}, {place.size.x - captionShift * 2.0f, place.size.y}},
                        caption, static_cast<int>(place.size.y * 0.42f));
    label.shadowColor = engine::Color{0.0f, 0.0f, 0.0f, 0.35f};
    auto& button = object.AddComponent<engine::Button>();
    button.onClick = std::move(onClick);
    button.targetGraphic = &face;
    return button;
}

engine::Button& UiKit::RoundButton(const std::string& name, engine::GameObject& parent, const Place& place,
                                   const std::string& icon, std::function<void()> onClick) {
    engine::Image& face = Image(name, parent, place, "round_button");
    face.raycastTarget = true;
    engine::GameObject& object = face.gameObject();
    Image(name + "Icon", object, {{0.5f, 0.5f}, {0.0f, 0.0f}, {place.size.x * 0.55f, place.size.y * 0.55f}}, icon);
    auto& button = object.AddComponent<engine::Button>();
    button.onClick = std::move(onClick);
    button.targetGraphic = &face;
    return button;
}

}  // namespace app
