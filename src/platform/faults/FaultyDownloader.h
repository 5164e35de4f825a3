#pragma once

#include <memory>
#include <string>

#include "engine/net/Downloader.h"
#include "platform/faults/FaultInjector.h"

namespace platform {

// Any downloader with the faults of an injector around every download: an unreachable or lost download
// ends with the injector's message as its error and no data.
class FaultyDownloader : public engine::Downloader {
public:
    FaultyDownloader(std::unique_ptr<engine::Downloader> inner, std::shared_ptr<FaultInjector> faults);

    void Get(std::string url, Callback onDone) override;

private:
    std::unique_ptr<engine::Downloader> inner_;
    // Declared last: gone first, so answers still on their way pass straight through.
    std::shared_ptr<FaultInjector> faults_;
};

}  // namespace platform
