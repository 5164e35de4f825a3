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

private:
    int code_;
};

// One connection to an SQLite file, set up for several processes sharing it: write-ahead log (readers
// never block the writer), a busy timeout (a second writer waits instead of failing at once) and
// synchronous=NORMAL, which in WAL mode keeps the file consistent after a crash.
class SqliteConnection {
public:
    SqliteConnection(const std::filesystem::path& file, std::chrono::milliseconds busyTimeout);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    void Execute(const std::string& sql);
    sqlite3* Handle() const { return db_; }
    const std::filesystem::path& File() const { return file_; }

    // Throws SqliteError for a result other than the expected ones, naming `what` and this file.
    void Check(int result, const char* what) const;

private:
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
