/*
 * Keeps social accounts, friendships, tokens and device logins in the database; the object itself
 * holds just the lifetimes. A device login starts as a row with a hashed code and a short user
 * code, approval ties that row to an account, and the next poll deletes it and issues a token.
 * TokenFor issues one directly by name, and AccountOfToken later resolves either kind by its hash.
 * AccountNamed and Issue work inside their caller's transaction, so finding the account and
 * writing what depends on it belong together.
 */
#include "server/SocialCore.h"

#include "server/ApiError.h"
#include "server/Clock.h"
#include "server/Crypto.h"

namespace server {
namespace {

constexpr std::size_t kMaxNameLength = 50;
// No 0/O or 1/I: the code is read off one screen and typed on another.
constexpr char kUserCodeLetters[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";

// The type travels as the ApiError's name and the code as its number. Here a wrong password uses
// 190 and the other refusals use 100.
ApiError GraphError(int status, const std::string& message, int code,
                    const std::string& type = "OAuthException") {
    return ApiError(status, type, message, code);
}

// Sixteen digits, as the Graph's own user ids look.
std::string NewSocialId() {
    // The remainder is below 9000000000000000 and the offset is 1000000000000000, so results run
    // from 1000000000000000 to 9999999999999999 and always have sixteen digits.
    constexpr unsigned long long kRange = 9000000000000000ULL;
    return std::to_string(1000000000000000ULL + std::stoull(crypto::RandomHex(8), nullptr, 16) % kRange);
}

std::string NewUserCode() {
    const std::string hex = crypto::RandomHex(8);
    std::string code;
    for (std::size_t i = 0; i < 8; ++i) {
        // Each letter uses two hex digits, a value from 0 to 255. sizeof counts the closing zero
        // byte, hence the -1, which leaves 32 letters; 256 divides evenly by 32, so no letter is
        // favoured. For example "2a" is 42, 42 % 32 is 10, and letter 10 counted from 0 is L.
        const int value = std::stoi(hex.substr(i * 2, 2), nullptr, 16);
        code += kUserCodeLetters[value % (sizeof kUserCodeLetters - 1)];
    }
    return code;
}

}  // namespace

SocialCore::SocialCore(Database& database, int tokenSeconds, int devicePollSeconds, int deviceCodeSeconds)
    : database_(database),
      tokenSeconds_(tokenSeconds),
      devicePollSeconds_(devicePollSeconds),
      deviceCodeSeconds_(deviceCodeSeconds) {}

// The limit counts bytes, not characters, so a name in accented UTF-8 letters reaches it sooner.
void SocialCore::CheckName(const std::string& name) {
    if (name.empty() || name.size() > kMaxNameLength) {
        throw GraphError(400, "a name has 1 to " + std::to_string(kMaxNameLength) + " bytes", 100);
    }
}

// Looks the token up by its hash, the one form that is stored. Expiry is part of the query, so
// unknown and expired tokens both come back as nullopt.
std::optional<SocialCore::Account> SocialCore::AccountOfToken(const std::string& accessToken) {
    if (accessToken.empty()) return std::nullopt;
    const pqxx::result found = database_.ReadCommitted([&](pqxx::transaction_base& tx) {
        return tx.exec_params(
            "SELECT a.id, a.name FROM social_tokens t JOIN social_accounts a ON a.id = t.social_id"
            " WHERE t.token_hash = $1 AND t.expires_us > $2",
            crypto::Sha256Hex(accessToken), NowUs());
    });
    if (found.empty()) return std::nullopt;
    return Account{found[0][0].as<std::string>(), found[0][1].as<std::string>()};
}

std::optional<SocialCore::Account> SocialCore::Find(const std::string& id) {
    const pqxx::result found = database_.ReadCommitted([&](pqxx::transaction_base& tx) {
        return tx.exec_params("SELECT id, name FROM social_accounts WHERE id = $1", id);
    });
    if (found.empty()) return std::nullopt;
    return Account{found[0][0].as<std::string>(), found[0][1].as<std::string>()};
}

// Reading one direction is enough because MakeFriends stores both. An id without friends, or an
// unknown one, gives an empty list.
std::vector<std::string> SocialCore::FriendsOf(const std::string& id) {
    return database_.ReadCommitted([&](pqxx::transaction_base& tx) {
        std::vector<std::string> friends;
        for (const auto& row : tx.exec_params(
                 "SELECT friend_id FROM social_friends WHERE social_id = $1 ORDER BY friend_id", id)) {
            friends.push_back(row[0].as<std::string>());
        }
        return friends;
    });
}

// With a password: a new name is made with it, a known name must have it (an account made by an
// operator has none until its first approved sign-in sets one). Without: made or reused as it is.
SocialCore::Account SocialCore::AccountNamed(pqxx::transaction_base& tx, const std::string& name,
                                             const std::string* password) {
    CheckName(name);
    const pqxx::result found = tx.exec_params(
        "SELECT id, password_salt, password_digest FROM social_accounts WHERE name = $1", name);
    if (!found.empty()) {
        Account account{found[0][0].as<std::string>(), name};
        // Operator calls pass no password and get a known account without a check.
        if (!password) return account;
        // A null salt marks an account that has no password yet: the one given now becomes its
        // password.
        if (found[0][1].is_null()) {
            const std::string salt = crypto::RandomHex(16);
            tx.exec_params(
                "UPDATE social_accounts SET password_salt = $2, password_digest = $3 WHERE id = $1",
                account.id, salt, crypto::PasswordDigest(*password, salt));
            return account;
        }
        // Digests match only when made with the same salt, so the stored one is used again. The
        // comparison takes the same time wherever the first difference lies.
        const std::string digest = crypto::PasswordDigest(*password, found[0][1].as<std::string>());
        if (!crypto::ConstantTimeEqual(digest, found[0][2].as<std::string>())) {
            throw GraphError(401, "wrong password for " + name, 190);
        }
        return account;
    }
    Account account{NewSocialId(), name};
    if (password) {
        const std::string salt = crypto::RandomHex(16);
        tx.exec_params(
            "INSERT INTO social_accounts (id, name, password_salt, password_digest, created_us)"
            " VALUES ($1, $2, $3, $4, $5)",
            account.id, name, salt, crypto::PasswordDigest(*password, salt), NowUs());
    } else {
        tx.exec_params("INSERT INTO social_accounts (id, name, created_us) VALUES ($1, $2, $3)", account.id,
                       name, NowUs());
    }
    return account;
}

// Makes a token and stores its hash; the returned grant is the one place the token itself appears.
// The lifetime is widened to 64 bits before it is turned into microseconds: the default 5184000
// seconds become 5184000000000, far beyond a 32-bit int.
SocialCore::Grant SocialCore::Issue(pqxx::transaction_base& tx, const Account& account) {
    Grant grant{account, crypto::RandomToken(), NowUs() + std::int64_t{tokenSeconds_} * 1000000};
    // Clears the expired tokens of all accounts, so the table does not keep growing with old ones.
    tx.exec_params("DELETE FROM social_tokens WHERE expires_us < $1", NowUs());
    tx.exec_params("INSERT INTO social_tokens (token_hash, social_id, expires_us) VALUES ($1, $2, $3)",
                   crypto::Sha256Hex(grant.accessToken), account.id, grant.expiresUs);
    return grant;
}

SocialCore::Grant SocialCore::TokenFor(const std::string& name) {
    return database_.Serializable(
        [&](pqxx::transaction_base& tx) { return Issue(tx, AccountNamed(tx, name, nullptr)); });
}

void SocialCore::MakeFriends(const std::string& firstName, const std::string& secondName) {
    database_.Serializable([&](pqxx::transaction_base& tx) {
        const Account first = AccountNamed(tx, firstName, nullptr);
        const Account second = AccountNamed(tx, secondName, nullptr);
        // Compared by id after the lookup, so the same name given twice ends here.
        if (first.id == second.id) throw GraphError(400, "an account is not its own friend", 100);
        // Friendship is kept as two rows, one for each direction. ON CONFLICT lets the call be
        // repeated, and fills in a missing direction if just one row exists.
        for (const auto& [a, b] : {std::pair{first.id, second.id}, std::pair{second.id, first.id}}) {
            tx.exec_params(
                "INSERT INTO social_friends (social_id, friend_id) VALUES ($1, $2) ON CONFLICT DO NOTHING", a,
                b);
        }
    });
}

SocialCore::DeviceLogin SocialCore::StartDeviceLogin() {
    return database_.Serializable([&](pqxx::transaction_base& tx) {
        const std::int64_t now = NowUs();
        // Old logins are swept at each new start, so a poll with a swept code reports Unknown
        // rather than Expired.
        tx.exec_params("DELETE FROM social_device_logins WHERE expires_us < $1", now);
        // The long code stays with the device that polls; the short one is for a person to type.
        DeviceLogin login{crypto::RandomToken(), NewUserCode(), deviceCodeSeconds_, devicePollSeconds_};
        tx.exec_params(
            "INSERT INTO social_device_logins (code_hash, user_code, expires_us) VALUES ($1, $2, $3)",
            crypto::Sha256Hex(login.code), login.userCode, now + std::int64_t{deviceCodeSeconds_} * 1000000);
        return login;
    });
}

// Sets `why` just when it returns nullopt; after a grant it is left untouched. The LEFT JOIN keeps
// the row of a login nobody has approved, with null account columns, which is how Pending is told
// apart from Unknown.
std::optional<SocialCore::Grant> SocialCore::PollDeviceLogin(const std::string& code, Poll& why) {
    return database_.Serializable([&](pqxx::transaction_base& tx) -> std::optional<Grant> {
        const pqxx::result found = tx.exec_params(
            "SELECT l.expires_us, a.id, a.name FROM social_device_logins l"
            " LEFT JOIN social_accounts a ON a.id = l.social_id WHERE l.code_hash = $1",
            crypto::Sha256Hex(code));
        if (found.empty()) {
            why = Poll::Unknown;
            return std::nullopt;
        }
        // Tested before approval, so a login that was approved but collected too late gives no
        // token.
        if (found[0][0].as<std::int64_t>() < NowUs()) {
            why = Poll::Expired;
            return std::nullopt;
        }
        if (found[0][1].is_null()) {
            why = Poll::Pending;
            return std::nullopt;
        }
        // A code gives one token: the login is gone once it has been collected.
        tx.exec_params("DELETE FROM social_device_logins WHERE code_hash = $1", crypto::Sha256Hex(code));
        // Issued in the transaction that deletes the login, so using up the code and storing the
        // token go together.
        return Issue(tx, Account{found[0][1].as<std::string>(), found[0][2].as<std::string>()});
    });
}

void SocialCore::ApproveDeviceLogin(const std::string& userCode, const std::string& name,
                                    const std::string& password) {
    if (password.empty()) throw GraphError(400, "a password is required", 100);
    database_.Serializable([&](pqxx::transaction_base& tx) {
        // The social_id condition lets a code be approved once; a second try gets the same 404 as
        // an unknown or expired code.
        const pqxx::result found = tx.exec_params(
            "SELECT code_hash FROM social_device_logins WHERE user_code = $1 AND expires_us > $2"
            " AND social_id IS NULL",
            userCode, NowUs());
        if (found.empty()) throw GraphError(404, "no pending sign-in has this code", 100);
        // A wrong password throws here, before the update, so the login stays pending and can be
        // tried again.
        const Account account = AccountNamed(tx, name, &password);
        // From this write on, PollDeviceLogin finds an account in the row and can grant.
        tx.exec_params("UPDATE social_device_logins SET social_id = $2 WHERE code_hash = $1",
                       found[0][0].as<std::string>(), account.id);
    });
}

}  // namespace server
