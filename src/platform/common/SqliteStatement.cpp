/*
 * Wraps one prepared statement and reports failed prepares, binds and steps as SqliteError through
 * the connection's Check. A caller binds values, steps, reads columns while Step returns true, and
 * calls Reset before binding again. The connection is held by reference and must outlive these
 * calls.
 */
#include "platform/common/SqliteStatement.h"

namespace platform {

SqliteStatement::SqliteStatement(SqliteConnection& connection, std::string_view sql)
    : connection_(connection) {
    // The length is passed because a string_view need not end in a zero byte.
    connection_.Check(sqlite3_prepare_v3(connection_.Handle(), sql.data(), static_cast<int>(sql.size()),
                                         SQLITE_PREPARE_PERSISTENT, &statement_, nullptr),
                      "prepare statement");
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(statement_); }

SqliteStatement& SqliteStatement::Bind(int index, std::int64_t value) {
    connection_.Check(sqlite3_bind_int64(statement_, index, value), "bind integer");
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, std::string_view value) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's text need only live for this
    // call.
    connection_.Check(
        sqlite3_bind_text(statement_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT),
        "bind text");
    return *this;
}

SqliteStatement& SqliteStatement::BindNull(int index) {
    connection_.Check(sqlite3_bind_null(statement_, index), "bind null");
    return *this;
}

bool SqliteStatement::Step() {
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW) return true;
    if (result == SQLITE_DONE) return false;
    connection_.Check(result, "step");
    return false;
}

void SqliteStatement::Run() {
    while (Step()) {
    }
}

void SqliteStatement::Reset() {
    // A reset alone keeps the old binds; clearing them makes a parameter left unbound next time
    // NULL instead of its earlier value.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

std::int64_t SqliteStatement::Integer(int column) const { return sqlite3_column_int64(statement_, column); }

std::string SqliteStatement::Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    // Asked after the text, since fetching the text may convert the value and change its size.
    // Using the size keeps zero bytes inside a text.
    const int size = sqlite3_column_bytes(statement_, column);
    return text ? std::string(text, static_cast<std::size_t>(size)) : std::string();
}

bool SqliteStatement::IsNull(int column) const {
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

}  // namespace platform
