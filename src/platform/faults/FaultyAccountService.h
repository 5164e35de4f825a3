#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/accounts/AccountService.h"
#include "platform/faults/FaultInjector.h"

namespace platform {

// Any account service with the faults of an injector around every call that goes to the service. A
// first sign-in whose reply is lost leaves the device without a current user: it never saw the account
// the service made.
class FaultyAccountService : public accounts::AccountService {
public:
    FaultyAccountService(std::unique_ptr<accounts::AccountService> inner,
                         std::shared_ptr<FaultInjector> faults);

    void SignInAnonymously(SuccessCallback<accounts::SignInResult> onSuccess,
                           FailureCallback onFailure) override;
    std::optional<accounts::AccountUser> CurrentUser() const override;
    void UpdateUserProfile(const accounts::UserProfile& profile,
                           SuccessCallback<accounts::AccountUser> onSuccess,
                           FailureCallback onFailure) override;
    void LinkWithCredential(const accounts::Credential& credential,
                            SuccessCallback<accounts::AccountUser> onSuccess,
                            FailureCallback onFailure) override;
    void GetIdToken(bool forceRefresh, SuccessCallback<accounts::IdToken> onSuccess,
                    FailureCallback onFailure) override;
    void LookUp(const std::string& idToken, SuccessCallback<accounts::AccountUser> onSuccess,
                FailureCallback onFailure) override;
    void SignOut() override;

private:
    std::unique_ptr<accounts::AccountService> inner_;
    // Declared last: gone first, so answers still on their way pass straight through.
    std::shared_ptr<FaultInjector> faults_;
};

}  // namespace platform
