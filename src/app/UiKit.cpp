/*
 * Creates UI objects in the engine's scene from a name, a parent and a Place, and returns
 * references so that calls can be nested. Node, Stretch, Image, Shade and Label wrap the engine's
 * own builders, and the buttons and cards are put together from Image and Label. Images ignore
 * taps unless a builder turns raycasts on, so a button's face is its tap area and the icon on it
 * does not get in the way.
 */
#include "app/UiKit.h"

#include "app/ScreenStyle.h"

#include "engine/core/Engine.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuild.h"

namespace app {

namespace {

// Elements hang from their anchor point by their centre.
engine::UiLayout LayoutOf(const Place& place) {
    // Giving the same point for both anchors keeps the element at its own size instead of
    // stretching it with the parent.
    return {place.anchor, place.anchor, {0.5f, 0.5f}, place.position, place.size};
}

}  // namespace

engine::GameObject& UiKit::Node(const std::string& name, engine::GameObject& parent, const Place& place) {
    return engine::MakePanel(engine_.scene(), parent, name, LayoutOf(place));
}

engine::GameObject& UiKit::Stretch(const std::string& name, engine::GameObject& parent) {
    return engine::MakePanel(engine_.scene(), parent, name, engine::UiLayout::Stretch());
}

engine::Image& UiKit::Image(const std::string& name, engine::GameObject& parent, const Place& place,
                            const std::string& sprite, bool sliced) {
    auto& image = engine::MakeImage(engine_.scene(), parent, name, LayoutOf(place),
                                    engine_.render().LoadSprite(sprite));
    image.type = sliced ? engine::ImageType::Sliced : engine::ImageType::Simple;
    // Off by default so that decoration never takes a tap meant for the control behind it.
    image.raycastTarget = false;
    return image;
}

engine::Image& UiKit::Shade(const std::string& name, engine::GameObject& parent, engine::Color color) {
    // No sprite, just a flat colour over the whole parent. It is a raycast target so that taps
    // stop here instead of reaching what lies behind.
    auto& image =
        engine::MakeImage(engine_.scene(), parent, name, engine::UiLayout::Stretch(), nullptr, color);
    image.raycastTarget = true;
    return image;
}

engine::Text& UiKit::Label(const std::string& name, engine::GameObject& parent, const Place& place,
                           const std::string& text, int fontSize, engine::Color color) {
    return engine::MakeText(engine_.scene(), parent, name, LayoutOf(place), text, fontSize, color);
}

engine::Button& UiKit::TextButton(const std::string& name, engine::GameObject& parent, const Place& place,
                                  const std::string& sprite, const std::string& caption,
                                  const std::string& icon, std::function<void()> onClick) {
    engine::Image& face = Image(name, parent, place, sprite, true);
    face.raycastTarget = true;
    engine::GameObject& object = face.gameObject();
    // Icon, caption offset and font all scale with the button. At 460 x 110 the icon is 68.2
    // units, the caption moves right by 37.51 and its font size is 46.2 cut to 46. Narrowing the
    // caption by twice the shift keeps its right edge on the button's: 37.51 + 384.98 / 2 = 230.
    // Without an icon the shift is 0 and the caption spans the full width.
    const float iconSize = place.size.y * 0.62f;
    const float captionShift = icon.empty() ? 0.0f : iconSize * 0.55f;
    if (!icon.empty())
        Image(name + "Icon", object,
              {{0.5f, 0.55f}, {-place.size.x * 0.5f + iconSize * 0.9f, 0.0f}, {iconSize, iconSize}}, icon);
    auto& label =
        Label(name + "Caption", object,
              {{0.5f, 0.56f}, {captionShift, 0.0f}, {place.size.x - captionShift * 2.0f, place.size.y}},
              caption, static_cast<int>(place.size.y * 0.42f));
    label.shadowColor = engine::Color{0.0f, 0.0f, 0.0f, 0.35f};
    auto& button = object.AddComponent<engine::Button>();
    button.onClick = std::move(onClick);
    button.targetGraphic = &face;
    return button;
}

// The header is centred on the card's top edge, so half of its 96 units stick out above the card;
// leave room for that. Its width follows the card: a 660 wide card gets a 528 wide header and a
// 501.6 wide title box.
UiKit::Card UiKit::MakeCard(const std::string& name, engine::GameObject& parent, engine::Vec2 size,
                            const std::string& title, int titleSize) {
    engine::GameObject& card =
        Image(name, parent, {{0.5f, 0.5f}, {0.0f, 0.0f}, size}, "panel", true).gameObject();
    engine::GameObject& header =
        Image(name + "Header", card, {{0.5f, 1.0f}, {0.0f, 0.0f}, {size.x * 0.8f, 96.0f}}, "panel_header",
              true)
            .gameObject();
    engine::Text& caption = Shadowed(Label(
        name + "Title", header, {{0.5f, 0.5f}, {0.0f, 4.0f}, {size.x * 0.76f, 96.0f}}, title, titleSize));
    caption.bestFit = true;
    // With wrapping off, a long title has to shrink on one line instead of breaking into two.
    caption.wrap = false;
    return {&card, &caption};
}

// Changes the label in place and returns the same one, so it can wrap a Label call directly. The
// offset puts the shadow to the right and below.
engine::Text& UiKit::Shadowed(engine::Text& label) {
    label.shadowColor = kShadow;
    label.effectDistance = {3.0f, -4.0f};
    return label;
}

engine::Button& UiKit::RoundButton(const std::string& name, engine::GameObject& parent, const Place& place,
                                   const std::string& icon, std::function<void()> onClick) {
    // The face is not sliced, so it is scaled as a whole; a place that is not square would distort
    // the circle.
    engine::Image& face = Image(name, parent, place, "round_button");
    face.raycastTarget = true;
    engine::GameObject& object = face.gameObject();
    // The icon takes 55% of the face, so a 90 unit button carries one of 49.5.
    Image(name + "Icon", object, {{0.5f, 0.5f}, {0.0f, 0.0f}, {place.size.x * 0.55f, place.size.y * 0.55f}},
          icon);
    auto& button = object.AddComponent<engine::Button>();
    button.onClick = std::move(onClick);
    button.targetGraphic = &face;
    return button;
}

}  // namespace app
