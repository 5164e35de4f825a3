/*
 * Sends sign-in, Graph requests and link sharing through the fault injector and hands everything
 * else to the wrapped provider untouched. A reply here has one callback for success and failure
 * alike, so injected failures are built as ordinary results by Failed. Sign-in also passes a
 * clean-up step, because a successful answer changes the client's own state.
 */
#include "platform/faults/FaultySocialProvider.h"

namespace platform {

using namespace social;

namespace {

// A reply that failed with `message`, in the form every reply of the provider takes.
template <class Result>
Result Failed(const char* message) {
    // The message goes into both the error field and the dictionary, so code that reads either one
    // sees the failure.
    Result result;
    result.error = message;
    result.dictionary["error"] = message;
    return result;
}

}  // namespace

FaultySocialProvider::FaultySocialProvider(std::unique_ptr<SocialProvider> inner,
                                           std::shared_ptr<FaultInjector> faults)
    : inner_(std::move(inner)), faults_(std::move(faults)) {}

void FaultySocialProvider::Init(std::function<void()> onInitComplete) {
    inner_->Init(std::move(onInitComplete));
}

bool FaultySocialProvider::IsInitialized() const { return inner_->IsInitialized(); }

void FaultySocialProvider::ActivateApp() { inner_->ActivateApp(); }

void FaultySocialProvider::LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                                    Callback<LoginResult> callback) {
    SocialProvider* client = inner_.get();
    // Read before the request goes out, because a successful sign-in makes the client logged in
    // and hides what it was before.
    const bool wasLoggedIn = client->IsLoggedIn();
    faults_->CallForResult<LoginResult>(
        [&](Callback<LoginResult> answer) {
            client->LogInWithReadPermissions(permissions, std::move(answer));
        },
        std::move(callback), &Failed<LoginResult>,
        [client, wasLoggedIn](const LoginResult& answered) {
            // Ends only a session that this sign-in created: a player who was out and got a token
            // is logged out, one who was already in stays in, and an answer without a token leaves
            // nothing to undo.
            if (!wasLoggedIn && answered.accessToken) client->LogOut();
        });
}

void FaultySocialProvider::LogOut() { inner_->LogOut(); }

bool FaultySocialProvider::IsLoggedIn() const { return inner_->IsLoggedIn(); }

std::optional<AccessToken> FaultySocialProvider::CurrentAccessToken() const {
    return inner_->CurrentAccessToken();
}

void FaultySocialProvider::GraphGet(const std::string& path, Callback<GraphResult> callback) {
    faults_->CallForResult<GraphResult>(
        [&](Callback<GraphResult> answer) { inner_->GraphGet(path, std::move(answer)); }, std::move(callback),
        &Failed<GraphResult>);
}

void FaultySocialProvider::ShareLink(const ShareLinkContent& content, Callback<ShareResult> callback) {
    faults_->CallForResult<ShareResult>(
        [&](Callback<ShareResult> answer) { inner_->ShareLink(content, std::move(answer)); },
        std::move(callback), &Failed<ShareResult>);
}

}  // namespace platform
