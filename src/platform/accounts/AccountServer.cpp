/*
 * Answers account requests by joining three parts: IdTokens issues and checks the short-lived ID
 * tokens, AccountDatabase holds what lasts, and a callback vouches for social tokens. SignUp and
 * Refresh both end in Open, which pairs an account with a new ID token. LookUp, Update and Link
 * begin with Caller, which turns an ID token back into a stored account or a refusal. Refusals
 * come back as an Outcome, while database errors are thrown through these methods.
 */
#include "platform/accounts/AccountServer.h"

#include "platform/accounts/RandomHex.h"

namespace platform::accounts {
namespace {

ServiceError Refused(ErrorCode code, const std::string& reason, const std::string& detail) {
    return ServiceError::Make(code, reason + " : " + detail);
}

}  // namespace

// The database is held by reference and must outlive the server.
AccountServer::AccountServer(AccountDatabase& database, Clock clock, SocialTokenCheck socialTokenCheck)
    : database_(database), clock_(std::move(clock)), socialTokenCheck_(std::move(socialTokenCheck)) {}

AccountServer::SocialTokenCheck AccountServer::TokenIsUser() {
    return [](const std::string& token) -> std::optional<std::string> {
        // An empty token names nobody; passed on, it would link an identity with an empty raw id.
        if (token.empty()) return std::nullopt;
        return token;
    };
}

// Writes nothing to the database: the refresh token must already be stored there, as it is in both
// callers. The ID token is issued for the account's key and not for its uid.
AccountServer::Session AccountServer::Open(const AccountDatabase::Account& account,
                                           std::string refreshToken) {
    const IdTokens::Issued issued = idTokens_.Issue(account.key, clock_());
    return Session{account.user, Grant{issued.token, issued.expiresAt, std::move(refreshToken)}};
}

Outcome<AccountServer::Session> AccountServer::SignUp() {
    std::string refreshToken = RandomHex(256);
    const auto nowMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(clock_().time_since_epoch()).count();
    // The database gets the refresh token before it is moved into Open; the other way round an
    // empty token could be stored.
    const AccountDatabase::Account account = database_.CreateAnonymous(refreshToken, nowMs);
    return Open(account, std::move(refreshToken));
}

// The same refresh token is handed back with a new ID token, so a copy the device has stored stays
// good.
Outcome<AccountServer::Session> AccountServer::Refresh(const std::string& refreshToken) {
    auto account = database_.ByRefreshToken(refreshToken);
    if (!account) {
        return Refused(ErrorCode::NotAuthenticated, "INVALID_REFRESH_TOKEN",
                       "the refresh token is not valid");
    }
    return Open(*account, refreshToken);
}

Outcome<AccountDatabase::Account> AccountServer::Caller(const std::string& idToken) {
    const IdTokens::Verdict verdict = idTokens_.Check(idToken, clock_());
    // Expiry gets its own reason, so a client can tell a token that needs renewing from one that
    // was not accepted at all.
    if (verdict.state == IdTokens::State::Expired) {
        return Refused(ErrorCode::NotAuthenticated, "TOKEN_EXPIRED", "the ID token has expired");
    }
    std::optional<AccountDatabase::Account> account;
    // A valid token whose account is not in the database leaves `account` empty and gets the same
    // refusal as an unknown token.
    if (verdict.state == IdTokens::State::Valid) account = database_.ByKey(verdict.account);
    if (!account) {
        return Refused(ErrorCode::NotAuthenticated, "INVALID_ID_TOKEN", "the ID token was not issued here");
    }
    return *account;
}

Outcome<AccountUser> AccountServer::LookUp(const std::string& idToken) {
    auto caller = Caller(idToken);
    if (!caller.Ok()) return caller.Error();
    return caller.Value().user;
}

Outcome<AccountUser> AccountServer::Update(const std::string& idToken, const UserProfile& profile) {
    auto caller = Caller(idToken);
    if (!caller.Ok()) return caller.Error();
    database_.UpdateProfile(caller.Value().key, profile);
    // Reads the row again because the merge of old and new fields happens in SQL. The value is
    // there: Caller has just found the account, and AccountDatabase has no method that deletes
    // one.
    return database_.ByKey(caller.Value().key).value().user;
}

// The checks run in order: the caller, the provider, then the social token. The token check is
// therefore not asked for an unknown caller or provider.
Outcome<AccountUser> AccountServer::Link(const std::string& idToken, const Credential& credential) {
    auto caller = Caller(idToken);
    if (!caller.Ok()) return caller.Error();
    if (credential.providerId != kFacebookProviderId) {
        return Refused(ErrorCode::InvalidArgument, "INVALID_PROVIDER_ID",
                       "unknown provider \"" + credential.providerId + "\"");
    }
    // The raw id comes from this check and not from the credential, so a caller cannot simply
    // claim one.
    const auto rawId = socialTokenCheck_(credential.accessToken);
    if (!rawId) {
        return Refused(ErrorCode::InvalidArgument, "INVALID_IDP_RESPONSE",
                       "the provider did not accept the access token");
    }
    // Both refusals carry AlreadyExists, and only the reason text tells them apart. A repeated
    // link counts as Linked and answers the account as stored.
    switch (database_.LinkIdentity(caller.Value().key, ProviderUserInfo{credential.providerId, *rawId})) {
        case AccountDatabase::Link::Linked:
            break;
        case AccountDatabase::Link::ClaimedByOther:
            return Refused(ErrorCode::AlreadyExists, "FEDERATED_USER_ID_ALREADY_LINKED",
                           "this identity belongs to another account");
        case AccountDatabase::Link::ProviderTaken:
            return Refused(ErrorCode::AlreadyExists, "PROVIDER_ALREADY_LINKED",
                           "the account has another identity of this provider");
    }
    return database_.ByKey(caller.Value().key).value().user;
}

}  // namespace platform::accounts
