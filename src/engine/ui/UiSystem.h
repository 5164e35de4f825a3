#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/render/Affine2.h"

namespace engine {

class Button;
class Canvas;
class CanvasGroup;
class Engine;
class Graphic;
class Input;
class RectTransform;
class RenderSystem;
class TextField;

// Lays out, draws and hit-tests the canvases. Elements are the active objects below a Canvas, in
// hierarchy order (a parent draws before its children, siblings in order), so the last drawn is the
// topmost. An element below a RectMask shows, and is hit, only inside the mask's rectangle. Pointer presses
// and releases reach buttons here, before the behaviours' Update, so a tap the interface takes can be told
// apart from a tap on the game (RaycastAll).
class UiSystem {
public:
    explicit UiSystem(Engine& engine);
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    // A press over a button arms it; a release over the same button clicks it. A press and its release
    // may come in the same frame (a scripted tap).
    void ProcessPointer(const Input& input);
    // Every active element whose Image or Text is a raycast target and covers the screen point (output
    // pixels, origin lower-left), topmost first. Groups that do not block raycasts hide their elements.
    std::vector<GameObject*> RaycastAll(Vec2 screenPoint) const;
    // The first of RaycastAll, or null; without building the list.
    GameObject* TopmostAt(Vec2 screenPoint) const;
    // Whether `which` holds for any element of RaycastAll; without building the list.
    bool AnyAt(Vec2 screenPoint, bool (*which)(const GameObject&)) const;
    void Draw(RenderSystem& render);

    // The elements Draw visits, in drawing order (the last on top), with the alpha their groups give them.
    struct Element {
        GameObject* object;
        float alpha;
    };
    std::vector<Element> Elements() const;

    // Output pixels (origin lower-left) covered by the element, scale and rotation included.
    Rect ScreenRect(const RectTransform& rect) const;
    // Output pixels per reference unit.
    float ScaleOf(const Canvas& canvas) const;

    // The text field that takes typing; none when null. One at a time: focusing one lets the other go.
    void SetFocus(TextField* field);
    TextField* Focused() const;

    void Register(Canvas& canvas);
    void Unregister(Canvas& canvas);

private:
    // An element's place: `toScreen` maps its parent's space (reference units) to output pixels, y up,
    // and `rect` is the element in that space.
    struct Frame {
        Affine2 toScreen;
        Rect rect;
        float alpha = 1.0f;
        bool blocksRaycasts = true;
        const Canvas* canvas = nullptr;
        // Screen pixels (origin lower-left) the element may show in, set by a RectMask above it.
        bool clipped = false;
        Rect clip;
    };

    // The components of an element the walks ask about. A tap walks the interface twice (the buttons, then
    // the game asking whether the tap was on one), and a dynamic_cast for each component and question was
    // most of its time, so they are found once for each structure of the scene: the structure changes
    // whenever a component comes or goes, an object changes parent or objects are freed. Handed out by
    // value, so a handler that changes the structure mid-walk leaves nothing dangling.
    struct Parts {
        const RectTransform* layout = nullptr;
        const CanvasGroup* group = nullptr;
        bool masked = false;
        Graphic* graphic = nullptr;    // the first
        bool severalGraphics = false;  // then they are looked up again, in component order
    };
    Parts PartsOf(const GameObject& object) const;
    template <class F>
    static void ForEachGraphic(const GameObject& object, const Parts& parts, F&& call);

    // The frame handed to `object`'s children: clipped to its rectangle when it carries a RectMask.
    static Frame MaskedBy(const Parts& parts, const Frame& frame);

    Frame RootFrame(const Canvas& canvas, const GameObject& root) const;
    Frame ChildFrame(const Frame& parent, const GameObject& child) const;
    Frame FrameOf(const GameObject& object) const;
    std::vector<const Canvas*> DrawOrder() const;
    // Calls visit(object, frame) for every element in drawing order; with `enter`, only for elements whose
    // frame it accepts, and none below one it refuses.
    template <class Visit>
    void Walk(Visit&& visit) const;
    template <class Visit, class Enter>
    void Walk(Visit&& visit, Enter&& enter) const;
    template <class Visit, class Enter>
    void WalkTree(const GameObject& object, const Frame& frame, Visit& visit, Enter& enter) const;
    // Calls onHit(object) for every element RaycastAll answers, in drawing order (the topmost last).
    template <class OnHit>
    void Hits(Vec2 screenPoint, OnHit&& onHit) const;
    Button* ButtonAt(Vec2 screenPoint) const;
    Button* Armed() const;

    Engine* engine_;
    std::vector<Canvas*> canvases_;
    mutable std::unordered_map<const GameObject*, Parts> parts_;
    mutable std::uint64_t partsFor_ = 0;  // the structure version parts_ holds for
    ObjectRef armed_;
    ObjectRef focused_;
};

}  // namespace engine
