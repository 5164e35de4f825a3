#pragma once

#include <functional>
#include <memory>

namespace economy {

// A service answers on a later frame; the object that asked may be gone by then (its scene closed), so
// each reply checks the asker's token first. Not copyable: a copy would answer for the original.
class AliveToken {
public:
    AliveToken() = default;
    AliveToken(const AliveToken&) = delete;
    AliveToken& operator=(const AliveToken&) = delete;

    std::function<bool()> Watch() const {
        return [token = std::weak_ptr<bool>(alive_)] { return !token.expired(); };
    }

private:
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace economy
