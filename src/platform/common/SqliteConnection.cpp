#include "platform/common/SqliteConnection.h"

#include <thread>

#include "engine/storage/OwnerOnly.h"
#include "engine/storage/SqliteMemory.h"

namespace platform {

SqliteConnection::SqliteConnection(const std::filesystem::path& file, std::chrono::milliseconds busyTimeout,
                                   Synchronous synchronous)
    : file_(file) {
    // Must come before the open: the -wal and -shm files made later take the rights the database
    // file has by then.
    engine::MakeOwnerOnly(file);
    engine::PrepareSqliteMemory();
    const int opened = sqlite3_open_v2(
        file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (opened != SQLITE_OK) {
        // SQLite usually hands back a handle even when the open fails, and that handle holds the
        // detailed message, so it is copied before the close frees it. Without a handle only the
        // result code can be described.
        const std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(opened);
        sqlite3_close(db_);
        db_ = nullptr;
        throw SqliteError(opened, "cannot open " + file.string() + ": " + message);
    }
    try {
        SetUp(busyTimeout, synchronous);
    } catch (...) {
        // The destructor does not run for a constructor that throws.
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
}

void SqliteConnection::SetUp(std::chrono::milliseconds busyTimeout, Synchronous synchronous) {
    // Results now arrive with their detail in the higher bits, which is why SqliteError masks
    // them: SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff is 5, SQLITE_BUSY.
    sqlite3_extended_result_codes(db_, 1);
    Check(sqlite3_busy_timeout(db_, static_cast<int>(busyTimeout.count())), "set busy timeout");
    SwitchToWal(busyTimeout);
    Execute(synchronous == Synchronous::Full ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
    Execute("PRAGMA foreign_keys=ON");
    QuickCheck();
}

// Two processes making a fresh file at once: SQLite answers the switch to WAL with "locked" at once,
// without waiting in its busy handler, so the wait is ours, bounded by the same timeout.
void SqliteConnection::SwitchToWal(std::chrono::milliseconds busyTimeout) {
    constexpr auto kPause = std::chrono::milliseconds(10);
    const auto deadline = std::chrono::steady_clock::now() + busyTimeout;
    while (true) {
        try {
            Execute("PRAGMA journal_mode=WAL");
            return;
        } catch (const SqliteError& error) {
            // Only a lock is worth another try. The deadline is tested after the attempt, so even
            // a zero timeout tries once.
            if (!error.Busy() || std::chrono::steady_clock::now() >= deadline) throw;
        }
        std::this_thread::sleep_for(kPause);
    }
}

// Reads every page once; for the few pages a player's files hold that costs well under a millisecond.
void SqliteConnection::QuickCheck() {
    sqlite3_stmt* statement = nullptr;
    Check(sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &statement, nullptr), "prepare the quick check");
    const int step = sqlite3_step(statement);
    std::string verdict;
    if (step == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        verdict = text ? text : "";
    }
    // The column text dies with the statement, hence the copy above. Finalizing before the checks
    // below keeps a throw from leaking the statement.
    sqlite3_finalize(statement);
    if (step != SQLITE_ROW) Check(step, "quick check");
    if (verdict != "ok")
        throw SqliteError(SQLITE_CORRUPT,
                          file_.filename().string() + ": damaged (quick check: " + verdict + ")");
}

// Unlike sqlite3_close, this accepts statements that are still open and frees the connection once
// the last of them is finalized.
SqliteConnection::~SqliteConnection() { sqlite3_close_v2(db_); }

void SqliteConnection::Execute(const std::string& sql) {
    char* message = nullptr;
    const int result = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
    if (result != SQLITE_OK) {
        std::string text = message ? message : sqlite3_errstr(result);
        sqlite3_free(message);
        throw SqliteError(result, file_.filename().string() + ": " + text + " (in: " + sql + ")");
    }
}

void SqliteConnection::Check(int result, const char* what) const {
    if (result == SQLITE_OK || result == SQLITE_ROW || result == SQLITE_DONE) return;
    throw SqliteError(result, file_.filename().string() + ": " + what + ": " + sqlite3_errmsg(db_));
}

ImmediateTransaction::ImmediateTransaction(SqliteConnection& connection) : connection_(connection) {
    connection_.Execute("BEGIN IMMEDIATE");
}

ImmediateTransaction::~ImmediateTransaction() {
    // Calls SQLite directly because Execute throws, which a destructor must not do.
    if (open_) sqlite3_exec(connection_.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void ImmediateTransaction::Commit() {
    connection_.Execute("COMMIT");
    // Reached only when COMMIT succeeded; if it threw, open_ stays true and the destructor rolls
    // back.
    open_ = false;
}

}  // namespace platform
