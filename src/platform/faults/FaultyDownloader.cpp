/*
 * Runs each download through the injector and, where the injector reports a failure, builds the
 * DownloadResult that the caller's single callback expects.
 */
#include "platform/faults/FaultyDownloader.h"

namespace platform {

FaultyDownloader::FaultyDownloader(std::unique_ptr<engine::Downloader> inner,
                                   std::shared_ptr<FaultInjector> faults)
    : inner_(std::move(inner)), faults_(std::move(faults)) {}

void FaultyDownloader::Get(std::string url, Callback onDone) {
    faults_->CallForResult<engine::DownloadResult>(
        [&](Callback answer) { inner_->Get(url, std::move(answer)); }, std::move(onDone),
        [&url](const char* message) {
            engine::DownloadResult result;
            // A failed result still names its url; fields not set here keep their defaults.
            result.url = url;
            result.error = message;
            return result;
        });
}

}  // namespace platform
