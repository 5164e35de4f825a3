#pragma once

#include <string>

namespace engine {

// Hands an address to the platform, which opens it in a browser or the store app. The game never learns
// whether anything showed it, so there is nothing to return.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual void OpenURL(const std::string& address) = 0;
};

// The desktop opener, through SDL's URL service. A refusal (no browser, a headless machine) is logged.
class SdlUrlOpener : public UrlOpener {
public:
    void OpenURL(const std::string& address) override;
};

}  // namespace engine
