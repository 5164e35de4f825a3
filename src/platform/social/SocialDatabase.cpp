/*
 * Stores accounts, friendships, token digests and posts through prepared statements on one
 * connection. The constructor makes the tables, so the other methods can count on them. Methods
 * that read before they write, or write more than one row, do so inside an ImmediateTransaction
 * and need to reach Commit; single statements go without one. Times are milliseconds handed in by
 * the caller; no clock is read here.
 */
#include "platform/social/SocialDatabase.h"

#include <random>
#include <sstream>

#include "platform/accounts/RandomHex.h"
#include "platform/common/SqliteStatement.h"

namespace platform::social {
namespace {

// The network's user ids are long decimal numbers; random ones tell nothing about how many users there
// are or in which order they came.
std::string RandomUserId() {
    std::random_device source;
    // The first digit is 1 to 9, so the id never starts with a zero; being all digits, it also
    // passes as a node in GraphRequest::Parse.
    std::string id(1, static_cast<char>('1' + source() % 9));
    while (id.size() < 16) id += static_cast<char>('0' + source() % 10);
    return id;
}

// The tokens table holds the list as one text, so a permission must not itself contain a comma:
// SplitPermissions would return it as two.
std::string JoinPermissions(const std::vector<std::string>& permissions) {
    std::string joined;
    for (const auto& permission : permissions) {
        if (!joined.empty()) joined += ',';
        joined += permission;
    }
    return joined;
}

std::vector<std::string> SplitPermissions(const std::string& joined) {
    std::vector<std::string> permissions;
    std::stringstream stream(joined);
    for (std::string permission; std::getline(stream, permission, ',');) {
        if (!permission.empty()) permissions.push_back(permission);
    }
    return permissions;
}

}  // namespace

SocialDatabase::SocialDatabase(const std::filesystem::path& file, std::chrono::milliseconds busyTimeout)
    : connection_(file, busyTimeout) {
    // The four tables appear together or not at all. On a file that has them each statement does
    // nothing, so a column changed here does not reach existing files.
    ImmediateTransaction schema(connection_);
    connection_.Execute(
        "CREATE TABLE IF NOT EXISTS accounts ("
        " id TEXT PRIMARY KEY, name TEXT NOT NULL UNIQUE, created_ms INTEGER NOT NULL) WITHOUT ROWID");
    // Each friendship is kept both ways, so a friend list is one indexed read.
    connection_.Execute(
        "CREATE TABLE IF NOT EXISTS friends ("
        " account TEXT NOT NULL REFERENCES accounts(id), friend TEXT NOT NULL REFERENCES accounts(id),"
        " PRIMARY KEY (account, friend)) WITHOUT ROWID");
    connection_.Execute(
        "CREATE TABLE IF NOT EXISTS tokens ("
        " digest TEXT PRIMARY KEY, account TEXT NOT NULL REFERENCES accounts(id),"
        " expires_ms INTEGER NOT NULL, permissions TEXT NOT NULL) WITHOUT ROWID");
    connection_.Execute(
        "CREATE TABLE IF NOT EXISTS posts ("
        " id TEXT PRIMARY KEY, account TEXT NOT NULL REFERENCES accounts(id), content_url TEXT NOT NULL,"
        " title TEXT NOT NULL, description TEXT NOT NULL, photo_url TEXT NOT NULL,"
        " created_ms INTEGER NOT NULL) WITHOUT ROWID");
    schema.Commit();
}

SocialDatabase::Account SocialDatabase::AccountNamed(const std::string& name, std::int64_t nowMs) {
    // The look-up has to share the transaction with the insert. INSERT OR IGNORE also skips a name
    // already taken, so if another connection added it in between, each retry would be ignored and
    // the loop would never end.
    ImmediateTransaction transaction(connection_);
    if (auto existing = ByName(name)) return *existing;
    SqliteStatement insert(connection_,
                           "INSERT OR IGNORE INTO accounts (id, name, created_ms) VALUES (?1, ?2, ?3)");
    // A repeated id is as good as impossible with 16 random digits; if it happens, draw again.
    for (;;) {
        const std::string id = RandomUserId();
        // SQLite takes no new bindings on a statement that has run until it is reset, which
        // matters from the second draw on.
        insert.Reset();
        insert.Bind(1, id).Bind(2, name).Bind(3, nowMs).Run();
        // Counts the rows of the latest insert: 0 means it was ignored, and with the name known to
        // be free that points to a repeated id.
        if (sqlite3_changes(connection_.Handle()) == 0) continue;
        transaction.Commit();
        return Account{id, name, nowMs, {}};
    }
}

std::optional<SocialDatabase::Account> SocialDatabase::ById(const std::string& id) {
    SqliteStatement select(connection_, "SELECT id, name, created_ms FROM accounts WHERE id = ?1");
    select.Bind(1, id);
    if (!select.Step()) return std::nullopt;
    return Account{select.Text(0), select.Text(1), select.Integer(2), FriendsOf(id)};
}

std::optional<SocialDatabase::Account> SocialDatabase::ByName(const std::string& name) {
    SqliteStatement select(connection_, "SELECT id, name, created_ms FROM accounts WHERE name = ?1");
    select.Bind(1, name);
    if (!select.Step()) return std::nullopt;
    const std::string id = select.Text(0);
    return Account{id, select.Text(1), select.Integer(2), FriendsOf(id)};
}

std::vector<SocialDatabase::Account> SocialDatabase::All() {
    // Accounts made in the same millisecond are ordered by id, so the order does not vary between
    // calls.
    SqliteStatement select(connection_, "SELECT id, name, created_ms FROM accounts ORDER BY created_ms, id");
    std::vector<Account> accounts;
    while (select.Step()) accounts.push_back(Account{select.Text(0), select.Text(1), select.Integer(2), {}});
    for (auto& account : accounts) account.friends = FriendsOf(account.id);
    return accounts;
}

bool SocialDatabase::Befriend(const std::string& a, const std::string& b) {
    if (a == b) return false;
    // Both accounts are checked and both rows written in one transaction, so no reader finds a
    // friendship that goes one way only.
    ImmediateTransaction transaction(connection_);
    if (!ById(a) || !ById(b)) return false;
    // OR IGNORE lets a pair that are already friends pass: nothing is added and the answer is
    // still true.
    SqliteStatement insert(connection_, "INSERT OR IGNORE INTO friends (account, friend) VALUES (?1, ?2)");
    insert.Bind(1, a).Bind(2, b).Run();
    insert.Reset();
    insert.Bind(1, b).Bind(2, a).Run();
    transaction.Commit();
    return true;
}

std::vector<std::string> SocialDatabase::FriendsOf(const std::string& id) {
    SqliteStatement select(connection_, "SELECT friend FROM friends WHERE account = ?1 ORDER BY friend");
    select.Bind(1, id);
    std::vector<std::string> friends;
    while (select.Step()) friends.push_back(select.Text(0));
    return friends;
}

void SocialDatabase::AddToken(const std::string& digest, const Token& token, std::int64_t nowMs) {
    ImmediateTransaction transaction(connection_);
    // A token ends at expires_ms itself: at 1000 a row with 1000 goes and one with 1001 stays.
    SqliteStatement expired(connection_, "DELETE FROM tokens WHERE expires_ms <= ?1");
    expired.Bind(1, nowMs).Run();
    SqliteStatement insert(
        connection_, "INSERT INTO tokens (digest, account, expires_ms, permissions) VALUES (?1, ?2, ?3, ?4)");
    insert.Bind(1, digest).Bind(2, token.accountId).Bind(3, token.expiresMs);
    insert.Bind(4, JoinPermissions(token.permissions)).Run();
    transaction.Commit();
}

// Does not look at the expiry, so a token past it is still returned until an AddToken clears it;
// comparing expiresMs with the time is left to the caller.
std::optional<SocialDatabase::Token> SocialDatabase::TokenOf(const std::string& digest) {
    SqliteStatement select(connection_,
                           "SELECT account, expires_ms, permissions FROM tokens WHERE digest = ?1");
    select.Bind(1, digest);
    if (!select.Step()) return std::nullopt;
    return Token{select.Text(0), select.Integer(1), SplitPermissions(select.Text(2))};
}

void SocialDatabase::RemoveToken(const std::string& digest) {
    SqliteStatement remove(connection_, "DELETE FROM tokens WHERE digest = ?1");
    remove.Bind(1, digest).Run();
}

std::string SocialDatabase::AddPost(const std::string& accountId, const ShareLinkContent& content,
                                    std::int64_t nowMs) {
    // Post ids name their author first, as the network's do.
    std::string id = accountId + "_" + accounts::RandomHex(64);
    SqliteStatement insert(connection_,
                           "INSERT INTO posts (id, account, content_url, title, description, photo_url,"
                           " created_ms) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    insert.Bind(1, id).Bind(2, accountId).Bind(3, content.contentUrl).Bind(4, content.contentTitle);
    insert.Bind(5, content.contentDescription).Bind(6, content.photoUrl).Bind(7, nowMs).Run();
    return id;
}

std::int64_t SocialDatabase::PostCount(const std::string& accountId) {
    SqliteStatement count(connection_, "SELECT COUNT(*) FROM posts WHERE account = ?1");
    count.Bind(1, accountId);
    // COUNT(*) gives one row even for an unknown account, with 0 in it, so the outcome of Step is
    // not needed.
    count.Step();
    return count.Integer(0);
}

}  // namespace platform::social
