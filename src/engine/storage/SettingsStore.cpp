/*
 * Opens a SQLite file, checks it, and serves reads and writes through five statements prepared
 * once per connection. The constructor tries the file, retries after moving an unusable one away,
 * and ends with a memory database. Reads go through Lookup and writes through Run; both leave
 * their statement reset for the next call. A null `statements_` marks a store that is closed or
 * never opened: reads then answer defaults and writes do nothing. An empty `file_` stands for
 * memory.
 */
#include "engine/storage/SettingsStore.h"

#include <sqlite3.h>

#include <climits>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>

#include "engine/core/Log.h"
#include "engine/storage/OwnerOnly.h"
#include "engine/storage/SetAside.h"
#include "engine/storage/SqliteMemory.h"

namespace engine {

namespace {

// How long a statement waits for another connection's lock before SQLite reports it busy; OpenFile
// turns that into Opening::Busy.
constexpr int kBusyTimeoutMs = 2000;
// Both kind names are also spelled out in the SQL of Prepare. Change them together, or stored rows
// read back as the wrong kind and answer defaults.
constexpr const char* kKindInt = "int";
constexpr const char* kKindText = "text";

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
// GCC 12 at -O3 reports an overlapping memcpy inside libstdc++'s _M_replace for a one-character string
// literal; source and destination are different buffers, clang and GCC at -O2 see none.
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
std::string Quote(const std::filesystem::path& file) { return "'" + file.string() + "'"; }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// Runs a statement with no result rows; answers the error text, or empty on success.
std::string Exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return {};
    // SQLite may leave the message null, for example when memory runs out, so the connection's own
    // text stands in. The copy is made before the buffer is freed.
    std::string text = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    return text;
}

// What is wrong with an opened file, or empty when it is a settings store (or an empty database that
// can become one). Reading the first page here is what tells a database from any other file.
std::string Problem(sqlite3* db) {
    // The checks only read, so a file that belongs to something else is judged before OpenFile
    // changes anything in it.
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) != SQLITE_OK)
        return sqlite3_errmsg(db);
    std::string verdict;
    // One step is enough: a sound database answers the single row "ok", and otherwise the first
    // row already describes a problem. A step that gives no row, as with a locked file, reports
    // the connection's error instead.
    const int step = sqlite3_step(statement);
    if (step == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        verdict = text ? text : "";
    } else {
        verdict = sqlite3_errmsg(db);
    }
    sqlite3_finalize(statement);
    if (verdict != "ok") return "integrity check: " + verdict;

    std::set<std::string> columns;
    if (sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info('settings')", -1, &statement, nullptr) !=
        SQLITE_OK)
        return sqlite3_errmsg(db);
    while (sqlite3_step(statement) == SQLITE_ROW)
        columns.insert(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    if (columns.empty()) {
        // No settings table: only an otherwise empty database may be taken over.
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &statement, nullptr) !=
            SQLITE_OK)
            return sqlite3_errmsg(db);
        // A file just created by the open call lands here with a count of 0 and passes; OpenFile
        // then creates its table.
        const bool empty = sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_int(statement, 0) == 0;
        sqlite3_finalize(statement);
        return empty ? std::string() : "a database without a settings table";
    }
    // Only the names are compared, as sets: another column order passes, while a missing or an
    // extra column does not.
    const std::set<std::string> expected{"key", "kind", "int_value", "text_value"};
    return columns == expected ? std::string() : "a settings table of another shape";
}

}  // namespace

// Owns the prepared statements of one connection. Slots start null and finalizing null does
// nothing, so a set that was only partly prepared can be destroyed too.
struct SettingsStore::Statements {
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* setInt = nullptr;
    sqlite3_stmt* setText = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* removeAll = nullptr;

    ~Statements() {
        for (sqlite3_stmt* s : {get, setInt, setText, remove, removeAll}) sqlite3_finalize(s);
    }
};

// Whichever path is taken, the constructor returns normally after a storage failure; InMemory()
// tells callers which kind of store they got.
SettingsStore::SettingsStore(const std::filesystem::path& dataDir) {
    if (dataDir.empty()) {
        OpenMemory();
        return;
    }
    std::error_code error;
    // A folder that already exists is not an error here.
    std::filesystem::create_directories(dataDir, error);
    if (error) {
        LogError("Settings: cannot create the data folder " + Quote(dataDir) + " (" + error.message() +
                 "); settings are kept in memory for this run");
        OpenMemory();
        return;
    }
    const std::filesystem::path file = dataDir / kFileName;
    Opening opening = OpenFile(file);
    // Without a file there is nothing to rename and a second try would fail alike, for example
    // when the folder cannot be written to.
    if (opening == Opening::Unusable && std::filesystem::exists(file, error)) {
        SetAside(file);
        // If the rename failed, this meets the same file again, fails again and leads to the
        // memory store.
        opening = OpenFile(file);
    }
    if (opening == Opening::Opened) return;
    // A file locked by someone else is left alone: it is busy, not broken.
    LogError("Settings: cannot use " + Quote(file) +
             (opening == Opening::Busy ? " (locked by another program)" : "") +
             "; settings are kept in memory for this run");
    OpenMemory();
}

SettingsStore::~SettingsStore() { Close(); }

SettingsStore::Opening SettingsStore::OpenFile(const std::filesystem::path& file) {
    Close();
    // The settings keep a copy of the device id, the player's one credential.
    MakeOwnerOnly(file);
    PrepareSqliteMemory();
    // SQLite usually hands back a connection even when opening fails. It carries the error text
    // and still has to be closed, which Close() does below.
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        LogError("Settings: cannot open " + Quote(file) + ": " +
                 (db_ ? sqlite3_errmsg(db_) : "out of memory"));
        Close();
        return Opening::Unusable;
    }
    // Set before the first query, so the checks in Problem already wait for a lock instead of
    // failing at once.
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    std::string problem = Problem(db_);
    // Each step runs only while `problem` is empty, so the first failure is the one logged.
    // Switching to WAL writes to the file, hence it comes after the checks.
    if (problem.empty()) problem = Exec(db_, "PRAGMA journal_mode=WAL");
    // This setting belongs to the connection, not the file, so it is needed at every open.
    if (problem.empty()) problem = Exec(db_, "PRAGMA synchronous=FULL");
    if (problem.empty())
        problem = Exec(db_,
                       "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, kind TEXT NOT NULL, "
                       "int_value INTEGER, text_value TEXT)");
    // Preparing comes last because the statements name the settings table, which must exist by
    // then.
    if (problem.empty() && !Prepare()) problem = sqlite3_errmsg(db_);
    if (!problem.empty()) {
        // Read before Close() drops the connection. The low byte is the primary result code: an
        // extended busy code such as 517 (5 + 2 * 256) becomes 5, SQLITE_BUSY. A file rejected for
        // its shape carries neither lock code and counts as unusable.
        const int code = sqlite3_errcode(db_) & 0xff;
        LogError("Settings: " + Quote(file) + " is not a usable settings store (" + problem + ")");
        Close();
        return code == SQLITE_BUSY || code == SQLITE_LOCKED ? Opening::Busy : Opening::Unusable;
    }
    // Set only once everything worked, so File() never names a file that was refused.
    file_ = file;
    return Opening::Opened;
}

bool SettingsStore::OpenMemory() {
    Close();
    // A memory database starts empty, so the table is created without IF NOT EXISTS. The order
    // matters here as well: open, create, then prepare.
    if (sqlite3_open(":memory:", &db_) == SQLITE_OK &&
        Exec(db_,
             "CREATE TABLE settings (key TEXT PRIMARY KEY, kind TEXT NOT NULL, int_value INTEGER, "
             "text_value TEXT)")
            .empty() &&
        Prepare())
        return true;
    LogError("Settings: no in-memory store either; every read answers its default");
    Close();
    return false;
}

// Keeps the unusable file (and its journal) under a new name, so whatever it held can still be looked
// at, and frees the name for a fresh store.
void SettingsStore::SetAside(const std::filesystem::path& file) const {
    std::error_code error;
    // The qualifier is needed: inside the class the plain name finds this member, which hides the
    // free function.
    const auto aside = engine::SetAside(file, error);
    if (!aside) {
        LogError("Settings: cannot set " + Quote(file) + " aside (" + error.message() + ")");
        return;
    }
    LogError("Settings: " + Quote(file) + " set aside as " + Quote(*aside) +
             "; starting with empty settings");
}

void SettingsStore::Close() {
    // Statements go before their connection; sqlite3_close_v2 would otherwise keep the connection
    // alive until the last one is finalized. Calling Close() twice does no harm, as the members
    // are left null and empty.
    statements_.reset();
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    file_.clear();
}

bool SettingsStore::Prepare() {
    // Filled locally and handed over only when complete. On an early return the local object
    // finalizes what was prepared so far and `statements_` stays null.
    auto statements = std::make_unique<Statements>();
    const std::pair<sqlite3_stmt**, const char*> sources[] = {
        {&statements->get, "SELECT kind, int_value, text_value FROM settings WHERE key = ?1"},
        {&statements->setInt,
         "INSERT INTO settings (key, kind, int_value, text_value) VALUES (?1, 'int', ?2, NULL) "
         "ON CONFLICT(key) DO UPDATE SET kind = 'int', int_value = excluded.int_value, text_value = NULL"},
        {&statements->setText,
         "INSERT INTO settings (key, kind, int_value, text_value) VALUES (?1, 'text', NULL, ?2) "
         "ON CONFLICT(key) DO UPDATE SET kind = 'text', int_value = NULL, text_value = excluded.text_value"},
        {&statements->remove, "DELETE FROM settings WHERE key = ?1"},
        {&statements->removeAll, "DELETE FROM settings"},
    };
    // The persistent flag tells SQLite that these statements are kept and reused for a long time.
    for (const auto& [slot, sql] : sources)
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, slot, nullptr) != SQLITE_OK)
            return false;
    statements_ = std::move(statements);
    return true;
}

// Steps a bound statement to its end and resets it; logs a failure naming the key.
bool SettingsStore::Run(sqlite3_stmt* statement, const std::string& key, const char* what) const {
    // Resetting at once, even after a failure, ends the statement's hold on the database and
    // readies it for new bindings. The result is kept first because it decides the answer.
    const int result = sqlite3_step(statement);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (result == SQLITE_DONE) return true;
    LogError(std::string("Settings: cannot ") + what + " '" + key + "' in " +
             (file_.empty() ? std::string("memory") : Quote(file_)) + ": " + sqlite3_errmsg(db_));
    return false;
}

// Finds `key` and hands its row to `read`; a failing lookup is logged and reads as absent.
template <class Read>
void SettingsStore::Lookup(const std::string& key, Read&& read) const {
    if (!statements_) return;
    sqlite3_stmt* s = statements_->get;
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    // `key` is the primary key, so there is at most one row and one step finds it.
    const int result = sqlite3_step(s);
    if (result == SQLITE_ROW) {
        const auto* kind = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        // `read` must run before the reset below, which invalidates the column pointers, and must
        // not keep them.
        read(std::string_view(kind ? kind : ""), s);
    } else if (result != SQLITE_DONE) {
        LogError("Settings: cannot read '" + key + "': " + sqlite3_errmsg(db_));
    }
    // Without the reset the statement would keep its read transaction open, and other connections'
    // log checkpoints could not complete past it.
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
}

int SettingsStore::GetInt(const std::string& key, int defaultValue) const {
    int value = defaultValue;
    Lookup(key, [&value](std::string_view kind, sqlite3_stmt* row) {
        // A text row has NULL in this column, which reads as 0, so the kind must be checked too. A
        // number beyond int, such as 3000000000, answers the default instead of a truncated value.
        const sqlite3_int64 stored = sqlite3_column_int64(row, 1);
        if (kind == kKindInt && stored >= INT_MIN && stored <= INT_MAX) value = static_cast<int>(stored);
    });
    return value;
}

std::string SettingsStore::GetString(const std::string& key, const std::string& defaultValue) const {
    std::string value = defaultValue;
    Lookup(key, [&value](std::string_view kind, sqlite3_stmt* row) {
        if (kind != kKindText) return;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 2));
        // The length comes from SQLite, not from a terminator, so a text with a zero byte inside
        // comes back whole. It is asked for after the text, since fetching the text may convert
        // the value.
        value.assign(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(row, 2)));
    });
    return value;
}

bool SettingsStore::HasKey(const std::string& key) const {
    bool found = false;
    // A row of either kind counts, so a key may be present while GetInt or GetString still answers
    // its default.
    Lookup(key, [&found](std::string_view, sqlite3_stmt*) { found = true; });
    return found;
}

void SettingsStore::SetInt(const std::string& key, int value) {
    if (!statements_) return;
    // SQLITE_TRANSIENT makes SQLite take its own copy, so the binding does not depend on the
    // caller's string.
    sqlite3_bind_text(statements_->setInt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(statements_->setInt, 2, value);
    Run(statements_->setInt, key, "store");
}

void SettingsStore::SetString(const std::string& key, const std::string& value) {
    if (!statements_) return;
    sqlite3_bind_text(statements_->setText, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(statements_->setText, 2, value.data(), static_cast<int>(value.size()),
                      SQLITE_TRANSIENT);
    Run(statements_->setText, key, "store");
}

void SettingsStore::DeleteKey(const std::string& key) {
    if (!statements_) return;
    sqlite3_bind_text(statements_->remove, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    Run(statements_->remove, key, "delete");
}

void SettingsStore::DeleteAll() {
    // The "*" only fills the key's place in the log message; the statement has no parameters.
    if (statements_) Run(statements_->removeAll, "*", "delete");
}

// Each write above is committed with a full sync before it returns, so there is nothing to flush.
void SettingsStore::Save() {}

}  // namespace engine
