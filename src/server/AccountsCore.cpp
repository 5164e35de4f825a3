/*
 * Keeps accounts, their linked identities and the digests of refresh tokens in the database, and
 * issues signed ID tokens that describe them. SignUp, Refresh, Update and SignInWithIdp all end in
 * Issue, called in the same transaction as their reads and writes, so the tokens match the account
 * state that transaction saw. ID tokens are not stored: CheckToken goes by signature and claims,
 * and the query that follows finds out whether the account still exists. ID tokens and provider
 * tokens are checked before a transaction is opened. Refusals are thrown as ApiError with status
 * 400.
 */
#include "server/AccountsCore.h"

#include "server/ApiError.h"
#include "server/BackendCore.h"
#include "server/Clock.h"
#include "server/Crypto.h"
#include "server/SocialCore.h"

namespace server {
namespace {

constexpr const char* kIssuer = "pillarhop-server";

ApiError Refused(const std::string& reason, const std::string& detail = {}) {
    return ApiError(400, reason, detail.empty() ? reason : reason + " : " + detail);
}

}  // namespace

AccountsCore::AccountsCore(Database& database, const Jwt& jwt, BackendCore& backend, SocialCore& social,
                           std::string projectId, int idTokenSeconds)
    : database_(database),
      jwt_(jwt),
      backend_(backend),
      social_(social),
      projectId_(std::move(projectId)),
      idTokenSeconds_(idTokenSeconds) {}

// Reads through the caller's transaction and so sees its uncommitted writes, which Update and
// SignInWithIdp rely on to return the new state. A missing account throws, so the call also serves
// as an existence check.
AccountsCore::User AccountsCore::ReadUser(pqxx::transaction_base& tx, const std::string& uid) {
    const pqxx::result found =
        tx.exec_params("SELECT display_name, photo_url, created_us FROM accounts WHERE uid = $1", uid);
    if (found.empty()) throw Refused("USER_NOT_FOUND");
    User user;
    user.uid = uid;
    // A NULL column must be tested first, because converting it to a string would throw; it leaves
    // the optional unset.
    if (!found[0][0].is_null()) user.displayName = found[0][0].as<std::string>();
    if (!found[0][1].is_null()) user.photoUrl = found[0][1].as<std::string>();
    user.createdUs = found[0][2].as<std::int64_t>();
    for (const auto& row : tx.exec_params(
             "SELECT provider_id, raw_id FROM account_providers WHERE uid = $1 ORDER BY provider_id", uid)) {
        user.providers.push_back({row[0].as<std::string>(), row[1].as<std::string>()});
    }
    return user;
}

// A new ID token, and the refresh token: the one given, or a fresh one stored by its digest.
AccountsCore::Tokens AccountsCore::Issue(pqxx::transaction_base& tx, const User& user,
                                         const std::string* refreshToken) {
    // The token's times are whole seconds while NowUs counts microseconds. With a lifetime of
    // 3600, a token made at second 1700000000 gets exp 1700003600.
    const std::int64_t now = NowUs() / 1000000;
    nlohmann::json identities = nlohmann::json::object();
    std::string provider = "anonymous";
    // The sign-in provider changes for a kFacebook identity alone. An account with no identities,
    // or with just a kBackend one, is reported as "anonymous", although its identities are still
    // listed.
    for (const Provider& linked : user.providers) {
        // The braces make the value an array holding one id, not a plain text.
        identities[linked.providerId] = {linked.rawId};
        if (linked.providerId == kFacebook) provider = kFacebook;
    }
    nlohmann::json claims = {
        {"iss", kIssuer},
        {"aud", projectId_},
        {"sub", user.uid},
        {"user_id", user.uid},
        {"iat", now},
        {"auth_time", now},
        {"exp", now + idTokenSeconds_},
        // Two tokens made in one second still differ, so a refresh always gives a new one.
        {"jti", crypto::RandomHex(16)},
        {"firebase", {{"sign_in_provider", provider}, {"identities", identities}}}};
    if (user.displayName) claims["name"] = *user.displayName;
    if (user.photoUrl) claims["picture"] = *user.photoUrl;
    Tokens tokens{jwt_.Sign(claims), refreshToken ? *refreshToken : crypto::RandomToken(), idTokenSeconds_};
    // Refresh passes in a token whose row already exists, so nothing is inserted for it. For a
    // fresh one the table gets the digest, and the returned Tokens carry the plain text, which
    // cannot be read back from the database later.
    if (!refreshToken) {
        tx.exec_params("INSERT INTO refresh_tokens (token_hash, uid, created_us) VALUES ($1, $2, $3)",
                       crypto::Sha256Hex(tokens.refreshToken), user.uid, NowUs());
    }
    return tokens;
}

// The user is filled in by hand and not read back, since a new account has no name, photo or
// identities yet. The creation time is read once so that the stored and the returned value agree.
AccountsCore::Session AccountsCore::SignUp() {
    return database_.Serializable([&](pqxx::transaction_base& tx) {
        Session session;
        session.user.uid = crypto::RandomHex(14);
        session.user.createdUs = NowUs();
        tx.exec_params("INSERT INTO accounts (uid, created_us) VALUES ($1, $2)", session.user.uid,
                       session.user.createdUs);
        session.tokens = Issue(tx, session.user, nullptr);
        session.isNewUser = true;
        return session;
    });
}

// The refresh token is handed back unchanged and stays usable; just the ID token is new. Because
// the account is read again, the new ID token carries its current name, photo and identities.
AccountsCore::Session AccountsCore::Refresh(const std::string& refreshToken) {
    if (refreshToken.empty()) throw Refused("MISSING_REFRESH_TOKEN");
    return database_.ReadCommitted([&](pqxx::transaction_base& tx) {
        const pqxx::result found = tx.exec_params("SELECT uid FROM refresh_tokens WHERE token_hash = $1",
                                                  crypto::Sha256Hex(refreshToken));
        if (found.empty()) throw Refused("INVALID_REFRESH_TOKEN", "the refresh token was not issued here");
        Session session;
        session.user = ReadUser(tx, found[0][0].as<std::string>());
        session.tokens = Issue(tx, session.user, &refreshToken);
        return session;
    });
}

// Returns the account id from the `sub` claim without touching the database. The account may be
// gone by then, so callers must be ready for their own query to find nothing.
std::string AccountsCore::CheckToken(const std::string& idToken) {
    if (idToken.empty()) throw Refused("MISSING_ID_TOKEN");
    const auto claims = jwt_.Verify(idToken);
    if (!claims) throw Refused("INVALID_ID_TOKEN", "the ID token was not issued here");
    const auto exp = claims->find("exp");
    const auto aud = claims->find("aud");
    const auto sub = claims->find("sub");
    // Each claim is compared with end() before it is dereferenced, and || stops at the first
    // failure, so the order inside each pair matters. The types are tested here so that the get
    // calls below cannot throw.
    if (exp == claims->end() || !exp->is_number_integer() || aud == claims->end() || *aud != projectId_ ||
        sub == claims->end() || !sub->is_string()) {
        throw Refused("INVALID_ID_TOKEN", "the ID token lacks its claims");
    }
    // The expiry second itself no longer counts: with exp 1700000000 the token passes up to second
    // 1699999999.
    if (exp->get<std::int64_t>() <= NowUs() / 1000000)
        throw Refused("TOKEN_EXPIRED", "the ID token has expired");
    return sub->get<std::string>();
}

AccountsCore::User AccountsCore::LookUp(const std::string& idToken) {
    const std::string uid = CheckToken(idToken);
    return database_.ReadCommitted([&](pqxx::transaction_base& tx) { return ReadUser(tx, uid); });
}

// Issue is called without a refresh token, so each update adds a new refresh token row and leaves
// the earlier ones as they are.
AccountsCore::Session AccountsCore::Update(const std::string& idToken, const ProfileChange& change) {
    const std::string uid = CheckToken(idToken);
    return database_.Serializable([&](pqxx::transaction_base& tx) {
        // The column is written when there is a new value or a deletion, and otherwise keeps what
        // it has. The empty optional is bound as SQL NULL, and the delete flag outranks a value
        // given with it.
        if (change.displayName || change.deleteDisplayName) {
            tx.exec_params("UPDATE accounts SET display_name = $2 WHERE uid = $1", uid,
                           change.deleteDisplayName ? std::optional<std::string>() : change.displayName);
        }
        if (change.photoUrl || change.deletePhotoUrl) {
            tx.exec_params("UPDATE accounts SET photo_url = $2 WHERE uid = $1", uid,
                           change.deletePhotoUrl ? std::optional<std::string>() : change.photoUrl);
        }
        Session session;
        // An UPDATE that matches no row is not an error in SQL, so this read is what reports a
        // vanished account.
        session.user = ReadUser(tx, uid);
        session.tokens = Issue(tx, session.user, nullptr);
        return session;
    });
}

// Asks the side that knows the access token whose it is, so the raw id stored for an identity does
// not come from the client's own claim. Depending on the provider it is a social account id or a
// playFabId.
std::string AccountsCore::IdentityOf(const std::string& providerId, const std::string& accessToken) {
    if (accessToken.empty()) throw Refused("INVALID_IDP_RESPONSE", "no access_token in postBody");
    if (providerId == kFacebook) {
        const auto account = social_.AccountOfToken(accessToken);
        if (!account) throw Refused("INVALID_IDP_RESPONSE", "the social provider does not accept the token");
        return account->id;
    }
    if (providerId == kBackend) {
        // An ApiError is reworded as a refused identity; other exceptions pass through unchanged.
        try {
            return backend_.Authenticate(accessToken).playFabId;
        } catch (const ApiError&) {
            throw Refused("INVALID_IDP_RESPONSE", "the game backend does not accept the session ticket");
        }
    }
    throw Refused("INVALID_PROVIDER_ID", "unknown provider \"" + providerId + "\"");
}

// Has three outcomes. With an ID token the identity is linked to that token's account; without
// one, the identity's owner is signed in, or a new account is made when it has no owner.
AccountsCore::Session AccountsCore::SignInWithIdp(const std::string& providerId,
                                                  const std::string& accessToken,
                                                  const std::optional<std::string>& idToken) {
    const std::string rawId = IdentityOf(providerId, accessToken);
    const std::optional<std::string> linkTo = idToken ? std::optional(CheckToken(*idToken)) : std::nullopt;
    return database_.Serializable([&](pqxx::transaction_base& tx) {
        const pqxx::result owner = tx.exec_params(
            "SELECT uid FROM account_providers WHERE provider_id = $1 AND raw_id = $2", providerId, rawId);
        Session session;
        if (linkTo) {
            // An identity that already belongs to this same account passes here and skips the
            // block below, so repeating a link succeeds and adds no second row.
            if (!owner.empty() && owner[0][0].as<std::string>() != *linkTo) {
                throw Refused("FEDERATED_USER_ID_ALREADY_LINKED", "the identity belongs to another account");
            }
            if (owner.empty()) {
                // An account holds at most one identity of each provider: with raw id 7 of a
                // provider linked, linking raw id 8 of the same provider is refused.
                const pqxx::result mine =
                    tx.exec_params("SELECT 1 FROM account_providers WHERE uid = $1 AND provider_id = $2",
                                   *linkTo, providerId);
                if (!mine.empty()) {
                    throw Refused("PROVIDER_ALREADY_LINKED",
                                  "the account holds another identity of " + providerId);
                }
                // The result is dropped; the call is there to throw USER_NOT_FOUND before the
                // INSERT, since an ID token can outlive its account.
                ReadUser(tx, *linkTo);
                tx.exec_params("INSERT INTO account_providers (provider_id, raw_id, uid) VALUES ($1, $2, $3)",
                               providerId, rawId, *linkTo);
            }
            session.user = ReadUser(tx, *linkTo);
        } else if (!owner.empty()) {
            session.user = ReadUser(tx, owner[0][0].as<std::string>());
        } else {
            const std::string uid = crypto::RandomHex(14);
            tx.exec_params("INSERT INTO accounts (uid, created_us) VALUES ($1, $2)", uid, NowUs());
            tx.exec_params("INSERT INTO account_providers (provider_id, raw_id, uid) VALUES ($1, $2, $3)",
                           providerId, rawId, uid);
            // Read back after both inserts so that the user includes the new identity, which Issue
            // then puts into the claims.
            session.user = ReadUser(tx, uid);
            session.isNewUser = true;
        }
        session.tokens = Issue(tx, session.user, nullptr);
        return session;
    });
}

// Resolves an ID token to its account and, where there is one, to the game player behind it.
AccountsCore::Caller AccountsCore::Verify(const std::string& idToken) {
    const std::string uid = CheckToken(idToken);
    const pqxx::result found = database_.ReadCommitted([&](pqxx::transaction_base& tx) {
        // COALESCE takes a direct kBackend identity first and otherwise follows the kFacebook
        // identity through facebook_links to a player. Selecting FROM accounts keeps two cases
        // apart: no row means that the account is gone, while a row holding NULL means that it
        // exists without a player.
        return tx.exec_params(
            "SELECT COALESCE("
            " (SELECT raw_id FROM account_providers WHERE uid = $1 AND provider_id = $2),"
            " (SELECT p.playfab_id FROM account_providers a JOIN facebook_links f ON f.facebook_id = a.raw_id"
            "  JOIN players p ON p.key = f.player WHERE a.uid = $1 AND a.provider_id = $3))"
            " FROM accounts WHERE uid = $1",
            uid, kBackend, kFacebook);
    });
    if (found.empty()) throw Refused("USER_NOT_FOUND", "the ID token's account is gone");
    // An account without a player is a valid caller with playFabId unset, so users of Caller must
    // test it before reading.
    Caller caller{uid, std::nullopt};
    if (!found[0][0].is_null()) caller.playFabId = found[0][0].as<std::string>();
    return caller;
}

}  // namespace server
