#pragma once

#include <memory>

namespace engine {

class Engine;
class GameObject;
class Transform;

// Anything attached to a GameObject. The object owns its components; a component is copied when its
// object is cloned (Scene::Instantiate), so components that point at their own siblings look them up
// again in Awake or OnAttach rather than keeping the template's pointers.
class Component {
public:
    Component() = default;
    Component(const Component&) {}
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    Engine& engine() const;

    virtual std::unique_ptr<Component> Clone() const = 0;

    // Engine-side hooks for components that hold engine resources (bodies, renderers).
    virtual void OnAttach() {}  // the object is live in the scene (first activation)
    virtual void OnDetach() {}  // the object is being destroyed
    virtual void OnActiveChanged(bool /*active*/) {}

private:
    friend class GameObject;
    friend class Scene;
    GameObject* owner_ = nullptr;
};

// Gives a component its Clone() from its copy constructor.
template <class Derived, class Base = Component>
class Cloneable : public Base {
public:
    using Base::Base;
    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

}  // namespace engine
