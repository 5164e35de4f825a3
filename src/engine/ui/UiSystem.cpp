/*
 * Lays out, draws and hit-tests the canvases and routes pointer presses to buttons. Drawing and
 * hit tests share one walk: DrawOrder picks the root canvases, and WalkTree goes down each tree,
 * deriving every child's Frame (rectangle, transform, alpha, clip) from its parent's. Parents come
 * before children and earlier canvases before later ones, so the last element visited at a point
 * is the one on top. Frames are computed afresh on each walk; only the component lookups are
 * cached, until the scene's structure version changes.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextField.h"

namespace engine {

namespace {

Rect Intersection(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x);
    const float y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width);
    const float y1 = std::min(a.y + a.height, b.y + b.height);
    // Rectangles that do not meet give a size of 0, never a negative one; Draw takes that as
    // nothing to show.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// A screen rectangle (origin lower-left) as viewport pixels of an output `height` high (y down).
SDL_Rect ViewportPixels(const Rect& r, float height) {
    // Edges are rounded rather than sizes, so neighbours share their border: x 0.4 with width 1.2
    // covers pixels 0 to 2, and a rectangle starting at 1.6 begins at 2.
    const int left = static_cast<int>(std::lround(r.x));
    const int right = static_cast<int>(std::lround(r.x + r.width));
    const int top = static_cast<int>(std::lround(height - (r.y + r.height)));
    const int bottom = static_cast<int>(std::lround(height - r.y));
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

bool Drawable(const GameObject& object) {
    return object.IsLive() && !object.IsDestroyed() && object.ActiveInHierarchy();
}

const Canvas* RootCanvasOf(const GameObject& object) {
    const Canvas* found = nullptr;
    for (const Transform* t = &object.transform; t; t = t->Parent())
        if (const auto* c = t->gameObject().GetComponent<Canvas>()) found = c;
    // The last canvas met on the way up is the outermost; DrawOrder uses this to tell a root
    // canvas from a nested one.
    return found;
}

}  // namespace

UiSystem::UiSystem(Engine& engine) : engine_(&engine) {}

UiSystem::Parts UiSystem::PartsOf(const GameObject& object) const {
    const std::uint64_t structure = object.scene().StructureVersion();
    // The cache holds raw pointers keyed by object address, so it depends on the structure version
    // changing whenever objects or components come or go. Any difference empties it whole.
    if (partsFor_ != structure) {
        parts_.clear();
        partsFor_ = structure;
    }
    const auto [at, added] = parts_.try_emplace(&object);
    Parts& parts = at->second;
    // An object already looked up under this version needs no second pass over its components,
    // even if that pass found nothing.
    if (!added) return parts;
    for (const auto& c : object.Components()) {
        Component* component = c.get();
        if (auto* graphic = dynamic_cast<Graphic*>(component)) {
            parts.severalGraphics = parts.severalGraphics || parts.graphic;
            // The first component of each kind is kept; further graphics only raise
            // severalGraphics, which sends ForEachGraphic back to the full list.
            if (!parts.graphic) parts.graphic = graphic;
        }
        if (const auto* layout = dynamic_cast<const RectTransform*>(component); layout && !parts.layout)
            parts.layout = layout;
        if (const auto* group = dynamic_cast<const CanvasGroup*>(component); group && !parts.group)
            parts.group = group;
        if (dynamic_cast<const RectMask*>(component)) parts.masked = true;
    }
    return parts;
}

// Calls `call` for the object's graphics in component order. The usual case of one graphic or none
// is served from the cached parts, without the casts.
template <class F>
void UiSystem::ForEachGraphic(const GameObject& object, const Parts& parts, F&& call) {
    if (!parts.severalGraphics) {
        if (parts.graphic) call(*parts.graphic);
        return;
    }
    for (const auto& c : object.Components())
        if (auto* graphic = dynamic_cast<Graphic*>(c.get())) call(*graphic);
}

void UiSystem::SetFocus(TextField* field) { focused_ = field ? &field->gameObject() : nullptr; }

TextField* UiSystem::Focused() const {
    GameObject* object = focused_.Get();
    // A field whose object is inactive in the hierarchy counts as unfocused, though the stored
    // handle is left alone.
    if (!object || !object->ActiveInHierarchy()) return nullptr;
    return object->GetComponent<TextField>();
}

// The order of registration matters: DrawOrder keeps it for canvases with equal sortingOrder.
void UiSystem::Register(Canvas& canvas) { canvases_.push_back(&canvas); }

void UiSystem::Unregister(Canvas& canvas) { std::erase(canvases_, &canvas); }

float UiSystem::ScaleOf(const Canvas& canvas) const {
    const RenderSystem& render = engine_->render();
    const float sx =
        canvas.referenceResolution.x > 0.0f ? render.Width() / canvas.referenceResolution.x : 1.0f;
    const float sy =
        canvas.referenceResolution.y > 0.0f ? render.Height() / canvas.referenceResolution.y : 1.0f;
    // The smaller ratio lets the whole reference area fit: 720 x 1280 on an output of 1440 x 1920
    // gives 2 and 1.5, so the scale is 1.5 and the canvas measures 960 x 1280 units.
    const float scale = std::min(sx, sy);
    // RootFrame divides by this, so an output of size 0 must not yield 0.
    return scale > 0.0f ? scale : 1.0f;
}

UiSystem::Frame UiSystem::RootFrame(const Canvas& canvas, const GameObject& root) const {
    const RenderSystem& render = engine_->render();
    const float scale = ScaleOf(canvas);
    Frame frame;
    frame.toScreen = Affine2::Scale(scale, scale);
    // A root canvas covers the whole output; a RectTransform or a local transform on its own
    // object is not applied.
    frame.rect = {0.0f, 0.0f, render.Width() / scale, render.Height() / scale};
    frame.canvas = &canvas;
    if (const auto* group = PartsOf(root).group) {
        frame.alpha = group->alpha;
        frame.blocksRaycasts = group->blocksRaycasts;
    }
    return frame;
}

UiSystem::Frame UiSystem::ChildFrame(const Frame& parent, const GameObject& child) const {
    Frame frame = parent;
    const Parts parts = PartsOf(child);
    const RectTransform* layout = parts.layout;
    // A child without a RectTransform takes its parent's rectangle, moved by its local position.
    Rect r = layout ? layout->RectIn(parent.rect) : parent.rect;
    const Transform& t = child.transform;
    r.x += t.localPosition.x;
    r.y += t.localPosition.y;
    const Vec2 pivot = layout ? layout->pivot : Vec2{0.5f, 0.5f};
    const Vec2 at{r.x + r.width * pivot.x, r.y + r.height * pivot.y};
    // Read from right to left: the pivot is moved to the origin, scaled, turned and moved back, so
    // the pivot stays put. With the pivot at (50, 50) and scale 2, the point (60, 50) lands on
    // (70, 50).
    frame.toScreen = parent.toScreen * Affine2::Translate(at) * Affine2::Rotate(t.localRotation) *
                     Affine2::Scale(t.localScale.x, t.localScale.y) * Affine2::Translate({-at.x, -at.y});
    frame.rect = r;
    if (const auto* group = parts.group) {
        // Alpha multiplies down the tree, 0.5 inside 0.5 giving 0.25, and once a group stops
        // blocking raycasts no group below it can turn them on again.
        frame.alpha *= group->alpha;
        frame.blocksRaycasts = frame.blocksRaycasts && group->blocksRaycasts;
    }
    return frame;
}

// Finds the frame of one object without walking the whole tree, by following its chain of parents
// from the canvas down. Masks are not applied on the way, so the frame carries no clip.
UiSystem::Frame UiSystem::FrameOf(const GameObject& object) const {
    std::vector<const GameObject*> chain;
    for (const Transform* t = &object.transform; t; t = t->Parent()) chain.push_back(&t->gameObject());
    std::reverse(chain.begin(), chain.end());
    // The walk starts at the outermost canvas; an element under no canvas is placed on a default one.
    std::size_t start = 0;
    // The loop runs from the object towards the root, so the last match, the outermost canvas,
    // wins.
    for (std::size_t i = chain.size(); i-- > 0;)
        if (chain[i]->GetComponent<Canvas>()) start = i;
    const Canvas fallback;
    const Canvas* canvas = chain[start]->GetComponent<Canvas>();
    Frame frame = RootFrame(canvas ? *canvas : fallback, *chain[start]);
    for (std::size_t i = start + 1; i < chain.size(); ++i) frame = ChildFrame(frame, *chain[i]);
    // `fallback` dies with this call, so the pointer RootFrame stored is replaced; it is null for
    // an element under no canvas.
    frame.canvas = canvas;
    return frame;
}

Rect UiSystem::ScreenRect(const RectTransform& rect) const {
    const Frame frame = FrameOf(rect.gameObject());
    return frame.toScreen.Bounds(frame.rect);
}

// The clip is in screen space and meant for the children: WalkTree visits the object with its
// unmasked frame first. Nested masks narrow each other.
UiSystem::Frame UiSystem::MaskedBy(const Parts& parts, const Frame& frame) {
    if (!parts.masked) return frame;
    Frame inner = frame;
    const Rect own = frame.toScreen.Bounds(frame.rect);
    inner.clip = frame.clipped ? Intersection(frame.clip, own) : own;
    inner.clipped = true;
    return inner;
}

std::vector<const Canvas*> UiSystem::DrawOrder() const {
    std::vector<const Canvas*> order;
    for (const Canvas* c : canvases_)
        if (Drawable(c->gameObject()) && RootCanvasOf(c->gameObject()) == c) order.push_back(c);
    // A stable sort keeps canvases of equal sortingOrder in the order they registered.
    std::stable_sort(order.begin(), order.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return order;
}

template <class Visit, class Enter>
void UiSystem::WalkTree(const GameObject& object, const Frame& frame, Visit& visit, Enter& enter) const {
    // A frame refused by `enter` cuts off the object and its whole subtree.
    if (!enter(frame)) return;
    visit(object, frame);
    const Frame inner = MaskedBy(PartsOf(object), frame);
    for (const Transform* child : object.transform.Children()) {
        const GameObject& o = child->gameObject();
        // ActiveSelf is enough here: DrawOrder checked the root's full hierarchy, and each level
        // above has passed this same test.
        if (!o.ActiveSelf() || !o.IsLive() || o.IsDestroyed()) continue;
        WalkTree(o, ChildFrame(inner, o), visit, enter);
    }
}

template <class Visit, class Enter>
void UiSystem::Walk(Visit&& visit, Enter&& enter) const {
    for (const Canvas* canvas : DrawOrder()) {
        const GameObject& root = canvas->gameObject();
        WalkTree(root, RootFrame(*canvas, root), visit, enter);
    }
}

template <class Visit>
void UiSystem::Walk(Visit&& visit) const {
    Walk(visit, [](const Frame&) { return true; });
}

template <class OnHit>
void UiSystem::Hits(Vec2 screenPoint, OnHit&& onHit) const {
    // A group that does not block raycasts hides everything below it, so a tap during play (the menus
    // hidden that way) does not lay out their trees.
    Walk(
        [&](const GameObject& object, const Frame& frame) {
            // The clip is tested against the screen point, but the rectangle below needs the point
            // in the element's own space, which keeps hits right for turned and scaled elements.
            if (frame.clipped && !frame.clip.Contains(screenPoint)) return;
            bool target = false;
            ForEachGraphic(object, PartsOf(object),
                           [&](const Graphic& g) { target = target || (g.enabled() && g.raycastTarget); });
            if (!target) return;
            const Vec2 local = frame.toScreen.Inverse().Apply(screenPoint);
            // An element scaled to 0 has no inverse, so the determinant is tested before `local`
            // is used.
            if (frame.toScreen.Determinant() != 0.0f && frame.rect.Contains(local))
                onHit(const_cast<GameObject*>(&object));
        },
        [](const Frame& frame) { return frame.blocksRaycasts; });
}

void UiSystem::Draw(RenderSystem& render) {
    const float height = static_cast<float>(render.Height());
    // Output pixels run top-down.
    const Affine2 flip{1.0f, 0.0f, 0.0f, -1.0f, 0.0f, height};
    Painter& painter = render.painter();
    Walk([&](const GameObject& object, const Frame& frame) {
        // Only this object's graphics are skipped and the walk goes on, but children of a frame at
        // 0 multiply to 0 and end here too.
        if (frame.alpha <= 0.0f) return;
        if (frame.clipped && (frame.clip.width <= 0.0f || frame.clip.height <= 0.0f)) return;
        const SDL_Rect clip = ViewportPixels(frame.clip, height);
        bool clipSet = false;
        ForEachGraphic(object, PartsOf(object), [&](Graphic& graphic) {
            if (!graphic.enabled()) return;
            // The clip is set at the first enabled graphic, so objects that draw nothing leave the
            // painter untouched, and it is taken off again below so the next object does not
            // inherit it.
            if (frame.clipped && !clipSet) {
                painter.SetClip(&clip);
                clipSet = true;
            }
            // frame.canvas is never null here, because Walk starts every tree from a canvas.
            const float scale = ScaleOf(*frame.canvas);
            graphic.Draw(UiDrawContext{render, flip * frame.toScreen, frame.rect, frame.alpha, scale,
                                       frame.canvas->referencePixelsPerUnit});
        });
        if (clipSet) painter.SetClip(nullptr);
    });
}

std::vector<UiSystem::Element> UiSystem::Elements() const {
    std::vector<Element> elements;
    Walk([&](const GameObject& object, const Frame& frame) {
        elements.push_back({const_cast<GameObject*>(&object), frame.alpha});
    });
    return elements;
}

std::vector<GameObject*> UiSystem::RaycastAll(Vec2 screenPoint) const {
    std::vector<GameObject*> hits;
    Hits(screenPoint, [&](GameObject* hit) { hits.push_back(hit); });
    // Hits arrive in draw order, bottom first; reversing puts the topmost element at the front.
    std::reverse(hits.begin(), hits.end());
    return hits;
}

GameObject* UiSystem::TopmostAt(Vec2 screenPoint) const {
    GameObject* topmost = nullptr;
    // Each hit overwrites the one before, so the last drawn remains.
    Hits(screenPoint, [&](GameObject* hit) { topmost = hit; });
    return topmost;
}

bool UiSystem::AnyAt(Vec2 screenPoint, bool (*which)(const GameObject&)) const {
    bool found = false;
    // The walk does not stop early, but `which` is no longer called once it has said yes.
    Hits(screenPoint, [&](GameObject* hit) { found = found || which(*hit); });
    return found;
}

Button* UiSystem::ButtonAt(Vec2 screenPoint) const {
    // Only the topmost target counts, so a panel drawn over a button shields it unless the panel
    // is a descendant of that button.
    GameObject* topmost = TopmostAt(screenPoint);
    if (!topmost) return nullptr;
    // The topmost element takes the pointer; it reaches the nearest button at or above it.
    for (const Transform* t = &topmost->transform; t; t = t->Parent())
        if (auto* button = t->gameObject().GetComponent<Button>(); button && button->IsActiveAndEnabled())
            return button;
    return nullptr;
}

Button* UiSystem::Armed() const {
    GameObject* object = armed_.Get();
    return object ? object->GetComponent<Button>() : nullptr;
}

void UiSystem::ProcessPointer(const Input& input) {
    for (const Input::PointerEvent& event : input.PointerEvents()) {
        // Looked up again for each event, since a click handler run for an earlier one may have
        // destroyed the button.
        Button* armed = Armed();
        if (armed) armed->SetPressed(false);
        // Every event disarms first, so a press can lead to one click at most, and nothing is
        // armed while a handler runs.
        armed_ = {};
        Button* over = ButtonAt(event.position);
        if (event.down) {
            if (over && over->IsInteractable()) {
                over->SetPressed(true);
                armed_ = &over->gameObject();
            }
        } else if (armed && over == armed && armed->IsInteractable() && armed->onClick) {
            // Copied: the handler may replace onClick or destroy the button.
            const auto click = armed->onClick;
            click();
        }
    }
}

}  // namespace engine
