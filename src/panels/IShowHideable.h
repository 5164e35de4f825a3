#pragma once

#include <functional>

#include "panels/Event.h"
#include "panels/ShowState.h"

namespace panels {

// An overlay that comes into view and leaves it through a transition.
class IShowHideable {
public:
    using Completed = std::function<void()>;
    // Receives the panel and its new visibility.
    using ShowStateHandler = std::function<void(IShowHideable& sender, bool visible)>;
    using Token = Event<IShowHideable&, bool>::Token;

    virtual ~IShowHideable() = default;

    virtual Token SubscribeShowStateChanged(ShowStateHandler handler) = 0;
    virtual void UnsubscribeShowStateChanged(Token token) = 0;
    virtual bool Showing() const = 0;
    virtual ShowState CurrentShowState() const = 0;
    // `completed` may be empty; it runs once the transition has ended.
    virtual void Show(bool animate, Completed completed) = 0;
    virtual void Hide(bool animate, Completed completed) = 0;
};

}  // namespace panels
