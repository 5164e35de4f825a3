/*
 * Carries an object's active state and the life calls of its components. A changed flag is first
 * worked out for the whole subtree, and only then do the enable and disable calls go out, so
 * handlers see the new state throughout. The flags on each behaviour that record a sent call are
 * set before that call, which keeps a handler that comes back in here from causing it twice.
 */
#include "engine/core/GameObject.h"

#include <array>

#include "engine/core/Behaviour.h"
#include "engine/core/Scene.h"

namespace engine {

GameObject::GameObject(Scene& scene, std::string objectName, std::uint64_t id, bool isTemplate)
    : name(std::move(objectName)), scene_(&scene), id_(id), template_(isTemplate) {}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool active) {
    if (active == activeSelf_) return;
    // Read before the flag changes, because the refresh below overwrites the stored value.
    const bool wasActive = ActiveInHierarchy();
    activeSelf_ = active;
    RefreshActiveInHierarchy();
    if (template_ || scene_->Loading()) return;
    PropagateActive(wasActive);
}

void GameObject::RefreshActiveInHierarchy() {
    const Transform* parent = transform.Parent();
    const bool active = activeSelf_ && (!parent || parent->gameObject().activeInHierarchy_);
    // With the same result here nothing below can differ, so the walk stops. Otherwise the new
    // value is stored before the children are visited, since each child reads its parent's stored
    // value.
    if (active == activeInHierarchy_) return;
    activeInHierarchy_ = active;
    scene_->ObjectsChanged();
    if (!template_) scene_->RelistBehaviours(*this);
    for (Transform* child : transform.Children()) child->gameObject().RefreshActiveInHierarchy();
}

// Sends the enable/disable calls down the subtree after this object's own flag changed. Objects that
// become active for the first time are awoken first.
void GameObject::PropagateActive(bool wasActive) {
    const bool nowActive = ActiveInHierarchy();
    // Switching on an object under an inactive parent goes from inactive to inactive, so nothing
    // is sent.
    if (wasActive == nowActive) return;
    // Awaken sends OnEnable and visits the children itself, hence the return.
    if (nowActive && !live_) {
        Awaken();
        return;
    }
    {
        for (auto& c : components_) c->OnActiveChanged(nowActive);
        for (auto& c : components_) {
            auto* b = dynamic_cast<Behaviour*>(c.get());
            if (!b || !b->enabled_) continue;
            if (nowActive && !b->enableSent_) {
                b->enableSent_ = true;
                b->OnEnable();
            } else if (!nowActive && b->enableSent_) {
                b->enableSent_ = false;
                // Routines stop before OnDisable runs.
                scene_->StopRoutinesOf(*b);
                b->OnDisable();
            }
        }
    }
    const auto children = transform.Children();
    for (Transform* child : children) {
        GameObject& o = child->gameObject();
        // A child whose own flag is off was inactive before and stays so. One whose flag is on
        // shares its parent's state, so the same wasActive holds for it.
        if (o.activeSelf_) o.PropagateActive(wasActive);
    }
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    component->owner_ = this;
    Component& ref = *component;
    components_.push_back(std::move(component));
    scene_->StructureChanged();
    // Templates own their components but never register or wake them.
    if (template_) return;
    auto* behaviour = dynamic_cast<Behaviour*>(&ref);
    if (behaviour) scene_->RegisterBehaviour(*behaviour);
    // An object not yet in play leaves the waking to Awaken.
    if (!live_) return;
    // Added to an object already in play: it wakes at once, like the object did.
    ref.OnAttach();
    if (behaviour) {
        behaviour->awoken_ = true;
        scene_->Relist(*behaviour);
        behaviour->Awake();
        // Tested after Awake, which may have disabled the behaviour or switched the object off.
        if (behaviour->enabled_ && ActiveInHierarchy() && !behaviour->enableSent_) {
            behaviour->enableSent_ = true;
            behaviour->OnEnable();
        }
    }
}

// First activation: engine components attach, then every behaviour gets Awake, then OnEnable.
void GameObject::Awaken() {
    if (live_ || template_ || destroyed_) return;
    // Set before any handler runs, so a component added by one of them is woken in Attach.
    live_ = true;
    // Index loops on purpose: OnAttach, Awake and OnEnable may add components and reallocate the vector.
    // NOLINTBEGIN(modernize-loop-convert)
    for (std::size_t i = 0; i < components_.size(); ++i) components_[i]->OnAttach();
    for (std::size_t i = 0; i < components_.size(); ++i) {
        auto* b = dynamic_cast<Behaviour*>(components_[i].get());
        // A behaviour added during an earlier Awake has already had its own through Attach.
        if (!b || b->awoken_) continue;
        b->awoken_ = true;
        scene_->Relist(*b);
        b->Awake();
    }
    // An object destroyed during Awake gets no OnEnable, and its children are not awoken from
    // here.
    if (destroyed_) return;
    for (std::size_t i = 0; i < components_.size(); ++i) {
        auto* b = dynamic_cast<Behaviour*>(components_[i].get());
        // The active state is read again for each behaviour, as an earlier OnEnable may have
        // switched the object off.
        if (!b || !b->enabled_ || b->enableSent_ || !ActiveInHierarchy()) continue;
        b->enableSent_ = true;
        b->OnEnable();
    }
    // NOLINTEND(modernize-loop-convert)
    const auto children = transform.Children();
    // Inactive children stay unawoken until they are activated.
    for (Transform* child : children)
        if (child->gameObject().ActiveInHierarchy()) child->gameObject().Awaken();
}

void GameObject::SendToBehaviours(const std::function<void(Behaviour&)>& call) {
    // The usual handful of receivers is collected on the stack; only a crowded object takes the heap.
    constexpr std::size_t kOnStack = 8;
    std::array<Behaviour*, kOnStack> first{};
    std::vector<Behaviour*> rest;
    std::size_t count = 0;
    for (const auto& c : components_) {
        auto* b = dynamic_cast<Behaviour*>(c.get());
        if (!b) continue;
        if (count < kOnStack) {
            first[count] = b;
        } else {
            rest.push_back(b);
        }
        ++count;
    }
    for (std::size_t i = 0; i < count; ++i) {
        // With ten behaviours, the ninth and tenth come from rest[0] and rest[1].
        Behaviour* b = i < kOnStack ? first[i] : rest[i - kOnStack];
        if (!destroyed_ && b->IsActiveAndEnabled()) call(*b);
    }
}

ObjectRef::ObjectRef(GameObject* object)
    : scene_(object ? &object->scene() : nullptr), id_(object ? object->Id() : 0) {}

GameObject* ObjectRef::Get() const {
    if (!scene_) return nullptr;
    // A failed lookup is kept too, until the structure changes. The destroyed flag is tested on
    // every call, because an object can be marked before it is freed.
    if (foundAt_ != scene_->StructureVersion()) {
        found_ = scene_->FindById(id_);
        foundAt_ = scene_->StructureVersion();
    }
    return found_ && !found_->IsDestroyed() ? found_ : nullptr;
}

}  // namespace engine
