/*
 * Builds interface objects in layers: MakePanel creates a child object and gives it a layout,
 * MakeImage and MakeText add a graphic to such a panel, and MakeButton adds a Button to an image
 * and, if wanted, a text child. UiLayout is a plain value that SetLayout copies into the object's
 * RectTransform.
 */
#include "engine/ui/UiBuild.h"

#include "engine/core/Scene.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine {

UiLayout UiLayout::At(Vec2 anchor, Vec2 size, Vec2 offset) {
    UiLayout layout;
    layout.anchorMin = anchor;
    layout.anchorMax = anchor;
    // With the pivot on the anchor, an element at {1, 1} with no offset touches the parent's
    // top-right corner from inside.
    layout.pivot = anchor;
    layout.anchoredPosition = offset;
    layout.sizeDelta = size;
    return layout;
}

UiLayout UiLayout::Stretch(float left, float bottom, float right, float top) {
    UiLayout layout;
    layout.anchorMin = {0.0f, 0.0f};
    layout.anchorMax = {1.0f, 1.0f};
    // The pivot stays at the centre, so uneven margins shift the element by half their difference:
    // left 20 and right 10 give x 5 and width -30, which in a parent 100 wide spans 20 to 90.
    layout.anchoredPosition = {(left - right) * 0.5f, (bottom - top) * 0.5f};
    layout.sizeDelta = {-(left + right), -(bottom + top)};
    return layout;
}

GameObject& MakeCanvas(Scene& scene, std::string name, int sortingOrder, Vec2 referenceResolution) {
    GameObject& object = scene.CreateObject(std::move(name));
    auto& canvas = object.AddComponent<Canvas>();
    canvas.sortingOrder = sortingOrder;
    canvas.referenceResolution = referenceResolution;
    return object;
}

RectTransform& SetLayout(GameObject& object, const UiLayout& layout) {
    auto* rect = object.GetComponent<RectTransform>();
    // An existing RectTransform is reused, so calling this again moves the element; all five
    // values are overwritten.
    if (!rect) rect = &object.AddComponent<RectTransform>();
    rect->anchorMin = layout.anchorMin;
    rect->anchorMax = layout.anchorMax;
    rect->pivot = layout.pivot;
    rect->anchoredPosition = layout.anchoredPosition;
    rect->sizeDelta = layout.sizeDelta;
    return *rect;
}

GameObject& MakePanel(Scene& scene, GameObject& parent, std::string name, const UiLayout& layout) {
    GameObject& object = scene.CreateObject(std::move(name), &parent);
    SetLayout(object, layout);
    return object;
}

Image& MakeImage(Scene& scene, GameObject& parent, std::string name, const UiLayout& layout,
                 std::shared_ptr<Sprite> sprite, Color color) {
    GameObject& object = MakePanel(scene, parent, std::move(name), layout);
    auto& image = object.AddComponent<Image>();
    // The border has to be read before the next line moves the sprite pointer away.
    if (sprite && !sprite->border.Empty()) image.type = ImageType::Sliced;
    image.sprite = std::move(sprite);
    image.color = color;
    return image;
}

Text& MakeText(Scene& scene, GameObject& parent, std::string name, const UiLayout& layout, std::string text,
               int fontSize, Color color, TextAnchor alignment) {
    GameObject& object = MakePanel(scene, parent, std::move(name), layout);
    auto& label = object.AddComponent<Text>();
    label.text = std::move(text);
    label.fontSize = fontSize;
    label.color = color;
    label.alignment = alignment;
    return label;
}

Button& MakeButton(Scene& scene, GameObject& parent, std::string name, const UiLayout& layout,
                   std::shared_ptr<Sprite> sprite, std::function<void()> onClick, std::string label,
                   int fontSize) {
    Image& image = MakeImage(scene, parent, std::move(name), layout, std::move(sprite));
    auto& button = image.gameObject().AddComponent<Button>();
    // The button points at the image on its own object.
    button.targetGraphic = &image;
    button.onClick = std::move(onClick);
    // An empty label makes no child. A Text is no raycast target by default, so a tap on the label
    // still lands on the image beneath it.
    if (!label.empty())
        MakeText(scene, image.gameObject(), "Text", UiLayout::Stretch(), std::move(label), fontSize);
    return button;
}

}  // namespace engine
