#pragma once

#include <string>
#include <vector>

#include "engine/platform/UrlOpener.h"

namespace engine::testing {

// Records what it was asked to open instead of starting a browser.
class RecordingUrlOpener : public UrlOpener {
public:
    void OpenURL(const std::string& address) override { opened.push_back(address); }
    std::vector<std::string> opened;
};

}  // namespace engine::testing
