#pragma once

#include <optional>
#include <string>

#include "platform/accounts/AccountTypes.h"
#include "platform/common/Outcome.h"

namespace platform::accounts {

// The document database's account service as the game uses it: an account per device, anonymous at
// first, with a display name, a photo address and social identities linked to it. The client keeps the
// signed-in account (the current user) across starts, and holds its ID token, which it renews from its
// refresh token when the token is about to expire. Calls that need a user fail NotAuthenticated without
// one, and the service checks the token on each of them.
//
// Each call answers asynchronously: exactly one callback runs, on the main thread, after the call has
// returned; absent callbacks are skipped. A failed call changes nothing.
class AccountService {
public:
    virtual ~AccountService() = default;

    // Creates an anonymous account and makes it the current user. With a current user already, answers
    // that user (not new) and creates nothing.
    virtual void SignInAnonymously(SuccessCallback<SignInResult> onSuccess, FailureCallback onFailure) = 0;

    // The signed-in account as the last reply described it, or nothing. Set when a sign-in reply
    // arrives and kept across starts.
    virtual std::optional<AccountUser> CurrentUser() const = 0;

    // Changes the current user's profile; answers the stored profile.
    virtual void UpdateUserProfile(const UserProfile& profile, SuccessCallback<AccountUser> onSuccess,
                                   FailureCallback onFailure) = 0;

    // Ties the credential's social identity to the current user. Refused (AlreadyExists) when the
    // identity belongs to another account or the user has another identity of that provider, and
    // (InvalidArgument) when the provider does not accept the credential.
    virtual void LinkWithCredential(const Credential& credential, SuccessCallback<AccountUser> onSuccess,
                                    FailureCallback onFailure) = 0;

    // The current user's ID token: the one held, or a fresh one when it is close to expiring or
    // `forceRefresh` asks for it.
    virtual void GetIdToken(bool forceRefresh, SuccessCallback<IdToken> onSuccess,
                            FailureCallback onFailure) = 0;

    // The account an ID token belongs to, as another service checks a caller: refused (NotAuthenticated)
    // for a token this service did not issue or one that has expired.
    virtual void LookUp(const std::string& idToken, SuccessCallback<AccountUser> onSuccess,
                        FailureCallback onFailure) = 0;

    // Forgets the current user on this device at once; its refresh token stops working.
    virtual void SignOut() = 0;
};

}  // namespace platform::accounts
