/*
 * Lends pooled PostgreSQL connections to the transaction runner and supplies its retry test and
 * pause. A slot index is either in free_ or held by one caller, who must hand it back through
 * Release. Connections are opened on first use and again after being dropped as broken.
 */
#include "server/Database.h"

#include <algorithm>
#include <random>
#include <thread>

namespace server {

Database::Database(std::string connectionString, int poolSize)
    : connectionString_(std::move(connectionString)) {
    connections_.resize(static_cast<std::size_t>(std::max(1, poolSize)));
    for (std::size_t i = 0; i < connections_.size(); ++i) free_.push_back(i);
    // Fails here, at start, when the database cannot be reached at all.
    std::size_t slot = 0;
    Acquire(slot);
    Release(slot, false);
}

Database::~Database() = default;

pqxx::connection& Database::Acquire(std::size_t& slot) {
    std::unique_lock lock(mutex_);
    if (!freed_.wait_for(lock, kAcquireTimeout, [this] { return !free_.empty(); })) {
        throw DatabaseBusy("no database connection came free in time");
    }
    slot = free_.back();
    free_.pop_back();
    auto& connection = connections_[slot];
    if (!connection || !connection->is_open()) {
        // Connecting can be slow, so other threads may use the pool meanwhile; this slot is
        // already out of free_. Release also takes the mutex, so holding it here would deadlock on
        // failure.
        lock.unlock();
        try {
            connection = std::make_unique<pqxx::connection>(connectionString_);
        } catch (const std::exception& error) {
            Release(slot, true);
            throw DatabaseBusy(std::string("cannot connect to the database: ") + error.what());
        }
    }
    return *connection;
}

void Database::Release(std::size_t slot, bool broken) {
    std::lock_guard lock(mutex_);
    if (broken) connections_[slot].reset();
    free_.push_back(slot);
    freed_.notify_one();
}

// Matches the class prefix, so both 40001 and 40P01 count.
bool Database::Retryable(const pqxx::sql_error& error) { return error.sqlstate().rfind("40", 0) == 0; }

void Database::BackOff(int attempt) {
    thread_local std::minstd_rand random(std::random_device{}());
    // The random pause keeps colliding transactions from meeting again in step; its upper bound
    // grows, from 5 ms after the first attempt to 15 ms after the third.
    std::uniform_int_distribution<int> jitter(1, 5 * attempt);
    std::this_thread::sleep_for(std::chrono::milliseconds(jitter(random)));
}

}  // namespace server
