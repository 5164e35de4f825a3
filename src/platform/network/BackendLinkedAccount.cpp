/*
 * Runs the sign-in and linking of the device's account as a chain of callbacks: SignedIn or a
 * token request calls Start, Start signs in and goes on to Link when there is a ticket, and Finish
 * ends the chain and releases the waiting token requests. linking_ marks a chain under way, so
 * that a second is not started beside it. The callbacks hold a shared_ptr to this object, so it
 * lives until they are done.
 */
#include "platform/network/BackendLinkedAccount.h"

#include <utility>

#include "engine/core/Log.h"

namespace platform::accounts {

std::shared_ptr<BackendLinkedAccount> BackendLinkedAccount::Make(NetworkAccountService& accounts) {
    // The constructor is private, so make_shared could not call it.
    return std::shared_ptr<BackendLinkedAccount>(new BackendLinkedAccount(accounts));
}

BackendLinkedAccount::BackendLinkedAccount(NetworkAccountService& accounts)
    : accounts_(accounts), accountsAlive_(accounts.Lifetime()), tokens_(accounts.TokenSource()) {}

void BackendLinkedAccount::SignedIn(const std::string& sessionTicket) {
    ticket_ = sessionTicket;
    if (linking_) {
        // The running chain may have begun without a ticket, in which case its link flag stays
        // false. Finish then starts a second chain, which links with the newest ticket.
        again_ = true;
        return;
    }
    Start();
}

void BackendLinkedAccount::Start() {
    if (AccountsGone()) return;
    linking_ = true;
    again_ = false;
    const bool link = !ticket_.empty();
    accounts_.SignInAnonymously(
        [self = shared_from_this(), link](const SignInResult&) {
            if (!link) return self->Finish();
            self->Link(false);
        },
        [self = shared_from_this()](const ServiceError& error) {
            engine::LogError("account service: no account for the document database: " + error.ErrorMessage);
            // Failure has to end the chain too, or the waiting token requests would never be
            // answered.
            self->Finish();
        });
}

void BackendLinkedAccount::Link(bool freshAccount) {
    if (AccountsGone()) return Finish();
    accounts_.LinkWithCredential(
        Credential{kProvider, ticket_}, [self = shared_from_this()](const AccountUser&) { self->Finish(); },
        [self = shared_from_this(), freshAccount](const ServiceError& error) {
            if (self->AccountsGone()) return self->Finish();
            // The device's account belongs to another player: this player gets an account of their own.
            if (error.code == ErrorCode::AlreadyExists && !freshAccount) {
                // Signing out first keeps the next sign-in from resuming the account that belongs
                // to the other player. Passing true to Link allows this switch once per chain: a
                // second AlreadyExists is logged and ends it instead of looping.
                self->accounts_.SignOut();
                self->accounts_.SignInAnonymously([self](const SignInResult&) { self->Link(true); },
                                                  [self](const ServiceError&) { self->Finish(); });
                return;
            }
            engine::LogError("account service: the account could not be tied to the player: " +
                             error.ErrorMessage);
            self->Finish();
        });
}

void BackendLinkedAccount::Finish() {
    linking_ = false;
    // Taken out of the member before running, because a request's callback may ask for another
    // token and append to waiting_, which would invalidate a loop over it.
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& request : waiting) request();
    if (again_) Start();
}

docdb::NetworkDocumentDatabase::IdTokenSource BackendLinkedAccount::Tokens() {
    return [self = shared_from_this()](bool forceRefresh, SuccessCallback<IdToken> onSuccess,
                                       FailureCallback onFailure) {
        // Documents read before the backend's sign-in (the catalog, the promoted games) still need an
        // account: one is signed in for them, and tied to the player once the backend signs in.
        if (!self->linking_ && !self->AccountsGone() && !self->accounts_.CurrentUser()) self->Start();
        if (!self->linking_) return self->tokens_(forceRefresh, std::move(onSuccess), std::move(onFailure));
        // Holds the request until Finish runs it. Its callbacks are moved on to tokens_ at that
        // point, so a stored request can run only once.
        self->waiting_.emplace_back([self, forceRefresh, onSuccess = std::move(onSuccess),
                                     onFailure = std::move(onFailure)]() mutable {
            self->tokens_(forceRefresh, std::move(onSuccess), std::move(onFailure));
        });
    };
}

}  // namespace platform::accounts
