#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/platform/UrlOpener.h"

namespace app {

// Holds the platform services the scene's behaviours are handed, so they live exactly as long as the
// scene that uses them.
class PlatformServices : public engine::Cloneable<PlatformServices> {
public:
    std::shared_ptr<engine::UrlOpener> urlOpener = std::make_shared<engine::SdlUrlOpener>();
};

}  // namespace app
