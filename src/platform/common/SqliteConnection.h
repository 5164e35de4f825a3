#pragma once

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace platform {

// A failed SQLite call, with the database's own message and the step that failed.
class SqliteError : public std::runtime_error {
public:
    SqliteError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
    int Code() const { return code_; }
    // The database was locked by another connection for longer than the busy timeout.
    bool Busy() const { return (code_ & 0xff) == SQLITE_BUSY || (code_ & 0xff) == SQLITE_LOCKED; }
    // The file is not a database or its pages do not hold together: no retry will make it open.
    bool Damaged() const { return (code_ & 0xff) == SQLITE_CORRUPT || (code_ & 0xff) == SQLITE_NOTADB; }

private:
    int code_;
};

// How long a commit waits for the disk.
enum class Synchronous {
    // In WAL mode the file stays consistent after a crash of the program, but a power cut may take back
    // the last commits.
    Normal,
    // A commit is on the disk when it returns: what the player's data uses, so no coin change is undone.
    Full,
};

// One connection to an SQLite file, set up for several processes sharing it: write-ahead log (readers
// never block the writer) and a busy timeout (a second writer waits instead of failing at once).
//
// The files may hold credentials, so a new database is created readable by its owner only (SQLite gives
// its -wal and -shm files the rights of the database) and an existing one is narrowed to that. Opening
// runs SQLite's quick check, so a damaged file fails here, as a SqliteError whose Damaged() holds, rather
// than in the middle of a later call.
class SqliteConnection {
public:
    SqliteConnection(const std::filesystem::path& file, std::chrono::milliseconds busyTimeout,
                     Synchronous synchronous = Synchronous::Full);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    void Execute(const std::string& sql);
    sqlite3* Handle() const { return db_; }
    const std::filesystem::path& File() const { return file_; }

    // Throws SqliteError for a result other than the expected ones, naming `what` and this file.
    void Check(int result, const char* what) const;

private:
    void SwitchToWal(std::chrono::milliseconds busyTimeout);
    void SetUp(std::chrono::milliseconds busyTimeout, Synchronous synchronous);
    void QuickCheck();

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
};

// A write transaction that takes the write lock at once (BEGIN IMMEDIATE), so a read made inside it can
// be followed by a write without another connection slipping in between. Rolled back unless committed.
class ImmediateTransaction {
public:
    explicit ImmediateTransaction(SqliteConnection& connection);
    ~ImmediateTransaction();
    ImmediateTransaction(const ImmediateTransaction&) = delete;
    ImmediateTransaction& operator=(const ImmediateTransaction&) = delete;
    void Commit();

private:
    SqliteConnection& connection_;
    bool open_ = true;
};

}  // namespace platform
