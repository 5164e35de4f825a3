/*
 * Finds numbered SQL files and brings a database up to date with them. InFolder checks the names
 * and sorts by number, and Apply runs the list in the order given, so its input should come from
 * InFolder. Each file commits on its own: when one fails, the exception ends the run, earlier
 * files stay applied, and the next run resumes at the failed one.
 */
#include "server/Migrations.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace server {
namespace {

// Any constant of our own; the other servers starting at once wait on the same one.
constexpr long long kMigrationLock = 7405931;

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read migration " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::vector<Migrations::File> Migrations::InFolder(const std::filesystem::path& folder) {
    std::vector<File> files;
    std::set<int> versions;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".sql") continue;
        const std::string name = entry.path().filename().string();
        std::size_t digits = 0;
        while (digits < name.size() && std::isdigit(static_cast<unsigned char>(name[digits]))) ++digits;
        // Six digits at most keep the number within int for stoi. "0001_backend.sql" gives version
        // 1.
        if (digits == 0 || digits > 6) {
            throw std::runtime_error("migration file name must start with its number: " + name);
        }
        const int version = std::stoi(name.substr(0, digits));
        // Numbers are compared, not text, so "1_a.sql" and "0001_b.sql" clash.
        if (!versions.insert(version).second) {
            throw std::runtime_error("two migration files have the number " + std::to_string(version));
        }
        files.push_back({version, name, entry.path()});
    }
    if (files.empty()) throw std::runtime_error("no migration files in " + folder.string());
    // directory_iterator promises no order, so the sort is what sets it.
    std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.version < b.version; });
    return files;
}

std::vector<std::string> Migrations::Apply(Database& database, const std::vector<File>& files) {
    database.ReadCommitted([](pqxx::transaction_base& tx) {
        // Two servers running CREATE TABLE IF NOT EXISTS at the same moment can still collide, so
        // the lock comes first. It is released when the transaction ends.
        tx.exec_params("SELECT pg_advisory_xact_lock($1)", kMigrationLock);
        tx.exec(
            "CREATE TABLE IF NOT EXISTS schema_migrations (version integer PRIMARY KEY, name text NOT NULL,"
            " applied_at timestamptz NOT NULL DEFAULT now())");
    });
    std::vector<std::string> applied;
    for (const File& file : files) {
        const std::string sql = ReadAll(file.path);
        const bool ran = database.ReadCommitted([&](pqxx::transaction_base& tx) {
            tx.exec_params("SELECT pg_advisory_xact_lock($1)", kMigrationLock);
            // Checked after taking the lock, so a file that another server has just committed is
            // seen. Only the number is compared; editing an applied file has no effect.
            if (!tx.exec_params("SELECT 1 FROM schema_migrations WHERE version = $1", file.version).empty()) {
                return false;
            }
            // The script and its record share one transaction, so neither remains without the
            // other. A script therefore cannot hold statements that refuse to run in a
            // transaction, such as CREATE INDEX CONCURRENTLY.
            tx.exec(sql);
            tx.exec_params("INSERT INTO schema_migrations (version, name) VALUES ($1, $2)", file.version,
                           file.name);
            return true;
        });
        if (ran) applied.push_back(file.name);
    }
    return applied;
}

}  // namespace server
