#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace panels {

// A list of handlers that subscribe and unsubscribe by token. Raise calls the handlers subscribed when
// it starts, so a handler may unsubscribe itself (or subscribe another) while the event is being raised.
template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Token = std::uint64_t;

    Token Subscribe(Handler handler) {
        const Token token = nextToken_++;
        handlers_.push_back({token, std::move(handler)});
        return token;
    }
    void Unsubscribe(Token token) {
        std::erase_if(handlers_, [token](const Entry& e) { return e.token == token; });
    }
    void Raise(Args... args) const {
        const auto handlers = handlers_;
        for (const Entry& e : handlers)
            if (e.handler) e.handler(args...);
    }
    std::size_t Count() const { return handlers_.size(); }

private:
    struct Entry {
        Token token;
        Handler handler;
    };
    std::vector<Entry> handlers_;
    Token nextToken_ = 1;
};

}  // namespace panels
