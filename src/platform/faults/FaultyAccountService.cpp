/*
 * Puts one injector draw in front of each account operation that reports through callbacks, and
 * forwards the rest directly. The lambdas given to Call capture by reference, which holds because
 * Call runs them before it returns or not at all. CurrentUser and SignOut have no failure callback
 * and take no draw, so using them does not shift which later calls fail.
 */
#include "platform/faults/FaultyAccountService.h"

namespace platform {

using namespace accounts;

FaultyAccountService::FaultyAccountService(std::unique_ptr<AccountService> inner,
                                           std::shared_ptr<FaultInjector> faults)
    : inner_(std::move(inner)), faults_(std::move(faults)) {}

void FaultyAccountService::SignInAnonymously(SuccessCallback<SignInResult> onSuccess,
                                             FailureCallback onFailure) {
    AccountService* client = inner_.get();
    // Read before the call, because afterwards a user who was already there could not be told from
    // one this sign-in created.
    const bool hadUser = client->CurrentUser().has_value();
    faults_->Call<SignInResult>(
        [&](auto success, auto failure) {
            client->SignInAnonymously(std::move(success), std::move(failure));
        },
        std::move(onSuccess), std::move(onFailure),
        [client, hadUser] {
            // Runs only when the wrapped service succeeded and the reply is lost, before the
            // caller hears the failure, so a retry from the failure callback starts signed out. A
            // user present before the call is kept.
            if (!hadUser) client->SignOut();
        });
}

std::optional<AccountUser> FaultyAccountService::CurrentUser() const { return inner_->CurrentUser(); }

void FaultyAccountService::UpdateUserProfile(const UserProfile& profile,
                                             SuccessCallback<AccountUser> onSuccess,
                                             FailureCallback onFailure) {
    // The result type is spelled out because it cannot be deduced from a lambda. No undo is
    // passed, so after a lost reply the profile change stays in the wrapped service.
    faults_->Call<AccountUser>(
        [&](auto success, auto failure) {
            inner_->UpdateUserProfile(profile, std::move(success), std::move(failure));
        },
        std::move(onSuccess), std::move(onFailure));
}

void FaultyAccountService::LinkWithCredential(const Credential& credential,
                                              SuccessCallback<AccountUser> onSuccess,
                                              FailureCallback onFailure) {
    // After a lost reply the credential may already be linked although the caller was told
    // Unavailable.
    faults_->Call<AccountUser>(
        [&](auto success, auto failure) {
            inner_->LinkWithCredential(credential, std::move(success), std::move(failure));
        },
        std::move(onSuccess), std::move(onFailure));
}

void FaultyAccountService::GetIdToken(bool forceRefresh, SuccessCallback<IdToken> onSuccess,
                                      FailureCallback onFailure) {
    faults_->Call<IdToken>(
        [&](auto success, auto failure) {
            inner_->GetIdToken(forceRefresh, std::move(success), std::move(failure));
        },
        std::move(onSuccess), std::move(onFailure));
}

void FaultyAccountService::LookUp(const std::string& idToken, SuccessCallback<AccountUser> onSuccess,
                                  FailureCallback onFailure) {
    faults_->Call<AccountUser>(
        [&](auto success, auto failure) { inner_->LookUp(idToken, std::move(success), std::move(failure)); },
        std::move(onSuccess), std::move(onFailure));
}

void FaultyAccountService::SignOut() { inner_->SignOut(); }

}  // namespace platform
