#pragma once

#include <cassert>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;

// A node of the scene: name, tag, active flag, a Transform and owned components. Objects are created,
// cloned and destroyed through their Scene, which owns them; Destroy takes effect at the end of the frame.
class GameObject {
public:
    GameObject(Scene& scene, std::string name, std::uint64_t id, bool isTemplate);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    // Fixed when the object is made: Scene::Find keeps what it found by name.
    const std::string name;
    std::string tag;
    Transform transform{*this};

    std::uint64_t Id() const { return id_; }
    Scene& scene() const { return *scene_; }
    bool IsTemplate() const { return template_; }
    bool IsDestroyed() const { return destroyed_; }
    bool IsLive() const { return live_; }

    bool ActiveSelf() const { return activeSelf_; }
    // Kept up to date whenever an active flag or a parent changes, so asking costs nothing.
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        if constexpr (std::is_base_of_v<Behaviour, T>) ref.frameCalls_ = Behaviour::FrameCallsOf<T>();
        Attach(std::move(component));
        return ref;
    }

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }

    // This object first, then its descendants depth first; inactive ones only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (Transform* child : transform.Children())
            if (auto* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }

    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> found;
        CollectInChildren(found, includeInactive);
        return found;
    }

    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    // Calls `call` on each behaviour that is active and enabled when its turn comes. The behaviours are
    // collected first, so a handler may add or remove components of this object.
    void SendToBehaviours(const std::function<void(Behaviour&)>& call);

private:
    friend class Scene;
    friend class Transform;

    void Attach(std::unique_ptr<Component> component);
    void Awaken();
    void PropagateActive(bool wasActive);
    // Recomputes activeInHierarchy_ here and below after an active flag or a parent changed, and has the
    // scene relist the behaviours whose objects changed.
    void RefreshActiveInHierarchy();

    template <class T>
    void CollectInChildren(std::vector<T*>& found, bool includeInactive) const {
        if (!includeInactive && !ActiveInHierarchy()) return;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) found.push_back(t);
        for (Transform* child : transform.Children())
            child->gameObject().CollectInChildren(found, includeInactive);
    }

    Scene* scene_;
    std::uint64_t id_;
    bool template_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool live_ = false;  // Awake has been sent (object is in play, not a template)
    bool destroyed_ = false;
    bool doomed_ = false;  // freed by the flush under way
    bool dontDestroyOnLoad_ = false;
    std::vector<std::unique_ptr<Component>> components_;
};

// A reference to an object that may be destroyed: Get() answers nullptr once it is gone.
class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(GameObject* object);  // NOLINT: implicit, like assigning an object reference
    GameObject* Get() const;
    explicit operator bool() const { return Get() != nullptr; }
    GameObject* operator->() const { return Get(); }

private:
    Scene* scene_ = nullptr;
    std::uint64_t id_ = 0;
    // What the id found, for the scene's structure it was found in: objects are freed only with a change
    // of the structure and ids are never given again, so an animation reading its targets every frame
    // looks each up once.
    mutable std::uint64_t foundAt_ = 0;
    mutable GameObject* found_ = nullptr;
};

}  // namespace engine
