#include "platform/faults/FaultyDownloader.h"

namespace platform {

namespace {

engine::DownloadResult Failed(std::string url, const char* message) {
    engine::DownloadResult result;
    result.url = std::move(url);
    result.error = message;
    return result;
}

}  // namespace

FaultyDownloader::FaultyDownloader(std::unique_ptr<engine::Downloader> inner,
                                   std::shared_ptr<FaultInjector> faults)
    : inner_(std::move(inner)), faults_(std::move(faults)) {}

void FaultyDownloader::Get(std::string url, Callback onDone) {
    const FaultInjector::Draw draw = faults_->Next();
    const std::weak_ptr<FaultInjector> faults = faults_;
    switch (draw.fate) {
        case FaultInjector::Fate::Unreachable:
            faults_->Refuse(draw, [url, onDone = std::move(onDone)] {
                if (onDone) onDone(Failed(url, FaultInjector::kUnreachableMessage));
            });
            return;
        case FaultInjector::Fate::LoseReply:
            inner_->Get(url,
                        [faults, draw, onDone = std::move(onDone)](const engine::DownloadResult& result) {
                            FaultInjector::Relay(faults, draw, [url = result.url, onDone] {
                                if (onDone) onDone(Failed(url, FaultInjector::kLostReplyMessage));
                            });
                        });
            return;
        case FaultInjector::Fate::Answer:
            break;
    }
    if (!faults_->Delays() || !onDone) {
        inner_->Get(std::move(url), std::move(onDone));
        return;
    }
    inner_->Get(std::move(url),
                [faults, draw, onDone = std::move(onDone)](const engine::DownloadResult& result) {
                    FaultInjector::Relay(faults, draw, [onDone, result] { onDone(result); });
                });
}

}  // namespace platform
