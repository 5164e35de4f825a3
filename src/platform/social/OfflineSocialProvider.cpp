/*
 * Answers requests that need the network with a fixed error, posted to the queue rather than
 * called from inside the request; Init posts its completion the same way.
 */
#include "platform/social/OfflineSocialProvider.h"

namespace platform::social {

template <class Result>
void OfflineSocialProvider::Fail(const char* message, Callback<Result> callback) {
    if (!callback) return;
    Result result;
    result.error = message;
    // Here "error" is the bare text, not the object GraphError builds.
    result.dictionary["error"] = message;
    // The closure owns the callback and the result, so it can run after Fail has returned.
    queue_.Post([callback = std::move(callback), result = std::move(result)] { callback(result); });
}

void OfflineSocialProvider::Init(std::function<void()> onInitComplete) {
    initialized_ = true;
    if (onInitComplete) queue_.Post(std::move(onInitComplete));
}

void OfflineSocialProvider::LogInWithReadPermissions(const std::vector<std::string>&,
                                                     Callback<LoginResult> callback) {
    Fail(kSignInUnavailable, std::move(callback));
}

void OfflineSocialProvider::GraphGet(const std::string&, Callback<GraphResult> callback) {
    Fail(kNoAccessToken, std::move(callback));
}

void OfflineSocialProvider::ShareLink(const ShareLinkContent&, Callback<ShareResult> callback) {
    Fail(kShareUnavailable, std::move(callback));
}

}  // namespace platform::social
