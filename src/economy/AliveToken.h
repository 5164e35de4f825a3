#pragma once

#include <functional>
#include <memory>

namespace economy {

// A service answers on a later frame; the object that asked may be gone by then (its scene closed), so
// each reply checks the asker's token first. A copy (a cloned behaviour) is a token of its own: it never
// answers for the original.
class AliveToken {
public:
    AliveToken() = default;
    AliveToken(const AliveToken&) : AliveToken() {}
    AliveToken& operator=(const AliveToken&) { return *this; }

    std::function<bool()> Watch() const {
        return [token = std::weak_ptr<bool>(alive_)] { return !token.expired(); };
    }

private:
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace economy
