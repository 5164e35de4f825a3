/*
 * Keeps accounts, their social identities, their refresh tokens and this device's session in four
 * SQLite tables. Rows refer to an account by its integer key, while its uid is the id given to the
 * outside. A refresh token leads to a key and ByKey turns the key into a full account, so each
 * lookup describes an account in the same way. Changes that touch several rows or first look at
 * one run in a transaction, and leaving such a method before Commit keeps nothing.
 */
#include "platform/accounts/AccountDatabase.h"

#include "platform/accounts/RandomHex.h"
#include "platform/common/SqliteStatement.h"

namespace platform::accounts {

// Runs at each opening: the IF NOT EXISTS clauses leave existing tables and their rows alone. One
// transaction covers the four tables, so a failure part way does not leave a new file with only
// some of them.
AccountDatabase::AccountDatabase(const std::filesystem::path& file, std::chrono::milliseconds busyTimeout)
    : connection_(file, busyTimeout) {
    ImmediateTransaction schema(connection_);
    // SQLite chooses `key` itself when an insert leaves it out, which is why CreateAnonymous reads
    // it back.
    connection_.Execute(
        "CREATE TABLE IF NOT EXISTS accounts ("
        " key INTEGER PRIMARY KEY, uid TEXT NOT NULL UNIQUE,"
        " display_name TEXT NOT NULL DEFAULT '', photo_url TEXT NOT NULL DEFAULT '',"
        " created_ms INTEGER NOT NULL)");
    // Two rules live in this table: the primary key gives an identity to one account at most, and
    // the UNIQUE pair gives an account one identity per provider at most. LinkIdentity relies on
    // both.
    connection_.Execute(
        "CREATE TABLE IF NOT EXISTS identities ("
        " provider_id TEXT NOT NULL, raw_id TEXT NOT NULL, account INTEGER NOT NULL REFERENCES accounts(key),"
        " PRIMARY KEY (provider_id, raw_id), UNIQUE (account, provider_id)) WITHOUT ROWID");
    // The account column is not unique, so several refresh tokens may sign in to one account.
    connection_.Execute(
        "CREATE TABLE IF NOT EXISTS refresh_tokens ("
        " token TEXT PRIMARY KEY, account INTEGER NOT NULL REFERENCES accounts(key)) WITHOUT ROWID");
    // The CHECK together with the primary key allows a single row, so the device has one session
    // or none.
    connection_.Execute(
        "CREATE TABLE IF NOT EXISTS device_session ("
        " slot INTEGER PRIMARY KEY CHECK (slot = 0), refresh_token TEXT NOT NULL)");
    schema.Commit();
}

// The account and its refresh token are stored together or not at all; an account without a token
// could not be signed in to.
AccountDatabase::Account AccountDatabase::CreateAnonymous(const std::string& refreshToken,
                                                          std::int64_t nowMs) {
    ImmediateTransaction transaction(connection_);
    SqliteStatement insert(connection_,
                           "INSERT OR IGNORE INTO accounts (uid, created_ms) VALUES (?1, ?2) RETURNING key");
    // A repeated id is as good as impossible with 128 random bits; if it happens, draw again.
    for (;;) {
        const std::string uid = RandomHex(128);
        // On a second round the statement has already been stepped, and SQLite refuses new
        // bindings until it is reset.
        insert.Reset();
        insert.Bind(1, uid).Bind(2, nowMs);
        // A uid clash makes OR IGNORE skip the insert, so RETURNING gives no row and Step answers
        // false.
        if (!insert.Step()) continue;
        Account account{insert.Integer(0), AccountUser{uid, "", "", {}, true}};
        // Takes the insert past its RETURNING row to its end, so that it is no longer in progress
        // at the commit. The key was read before this, while the row was still current.
        insert.Run();
        SqliteStatement token(connection_, "INSERT INTO refresh_tokens (token, account) VALUES (?1, ?2)");
        token.Bind(1, refreshToken).Bind(2, account.key).Run();
        transaction.Commit();
        return account;
    }
}

// Nothing is returned for an unknown key. The identities come sorted by provider, so the list has
// a stable order.
std::optional<AccountDatabase::Account> AccountDatabase::ByKey(std::int64_t key) {
    SqliteStatement select(connection_, "SELECT uid, display_name, photo_url FROM accounts WHERE key = ?1");
    select.Bind(1, key);
    if (!select.Step()) return std::nullopt;
    Account account{key, AccountUser{select.Text(0), select.Text(1), select.Text(2), {}, true}};
    SqliteStatement identities(
        connection_, "SELECT provider_id, raw_id FROM identities WHERE account = ?1 ORDER BY provider_id");
    identities.Bind(1, key);
    while (identities.Step()) {
        account.user.providers.push_back(ProviderUserInfo{identities.Text(0), identities.Text(1)});
    }
    // Being anonymous is not stored but worked out at each read: no identities gives true, and one
    // linked identity gives false from the next ByKey on.
    account.user.isAnonymous = account.user.providers.empty();
    return account;
}

std::optional<AccountDatabase::Account> AccountDatabase::ByRefreshToken(const std::string& refreshToken) {
    SqliteStatement select(connection_, "SELECT account FROM refresh_tokens WHERE token = ?1");
    select.Bind(1, refreshToken);
    if (!select.Step()) return std::nullopt;
    return ByKey(select.Integer(0));
}

// An absent field is bound as NULL, and COALESCE then keeps the stored value. An empty string is
// not NULL and so clears it: displayName "" with no photoUrl empties the name and keeps the photo.
// An unknown key changes no row and raises no error.
void AccountDatabase::UpdateProfile(std::int64_t key, const UserProfile& profile) {
    SqliteStatement update(connection_,
                           "UPDATE accounts SET display_name = COALESCE(?2, display_name),"
                           " photo_url = COALESCE(?3, photo_url) WHERE key = ?1");
    update.Bind(1, key);
    if (profile.displayName) {
        update.Bind(2, *profile.displayName);
    } else {
        update.BindNull(2);
    }
    if (profile.photoUrl) {
        update.Bind(3, *profile.photoUrl);
    } else {
        update.BindNull(3);
    }
    update.Run();
}

// Say account 7 has identity "a" of a provider. Linking "a" to 7 again gives Linked, linking "a"
// to 9 gives ClaimedByOther, and linking "b" of that provider to 7 gives ProviderTaken.
AccountDatabase::Link AccountDatabase::LinkIdentity(std::int64_t key, const ProviderUserInfo& identity) {
    ImmediateTransaction transaction(connection_);
    SqliteStatement owner(connection_,
                          "SELECT account FROM identities WHERE provider_id = ?1 AND raw_id = ?2");
    owner.Bind(1, identity.providerId).Bind(2, identity.rawId);
    // The owner is looked up first because an ignored insert could not tell which of the two rules
    // stopped it. Nothing has been written yet, so leaving without Commit loses nothing.
    if (owner.Step()) return owner.Integer(0) == key ? Link::Linked : Link::ClaimedByOther;
    SqliteStatement insert(
        connection_, "INSERT OR IGNORE INTO identities (provider_id, raw_id, account) VALUES (?1, ?2, ?3)");
    // The change count read next belongs to the latest finished insert, update or delete on the
    // connection, so no other write may come between.
    insert.Bind(1, identity.providerId).Bind(2, identity.rawId).Bind(3, key).Run();
    // Ignored only when the account already has an identity of this provider.
    if (sqlite3_changes(connection_.Handle()) == 0) return Link::ProviderTaken;
    transaction.Commit();
    return Link::Linked;
}

// Answers what the device has stored without checking that refresh_tokens still holds it;
// ByRefreshToken tells that.
std::optional<std::string> AccountDatabase::DeviceRefreshToken() {
    SqliteStatement select(connection_, "SELECT refresh_token FROM device_session WHERE slot = 0");
    if (!select.Step()) return std::nullopt;
    return select.Text(0);
}

// Replaces the row in slot 0. The token it held before stays in refresh_tokens and still signs in;
// EndDeviceSession is what removes a token.
void AccountDatabase::SetDeviceRefreshToken(const std::string& refreshToken) {
    SqliteStatement upsert(connection_,
                           "INSERT OR REPLACE INTO device_session (slot, refresh_token) VALUES (0, ?1)");
    upsert.Bind(1, refreshToken).Run();
}

void AccountDatabase::EndDeviceSession() {
    ImmediateTransaction transaction(connection_);
    // This delete has to come first, since it finds the token through device_session. The other
    // way round it would match nothing, and the token would go on working. With no session, both
    // deletes do nothing.
    connection_.Execute(
        "DELETE FROM refresh_tokens WHERE token IN (SELECT refresh_token FROM device_session)");
    connection_.Execute("DELETE FROM device_session");
    transaction.Commit();
}

}  // namespace platform::accounts
