#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <pqxx/pqxx>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace server {

// The database could not take the work this time: no connection came free in time, it is unreachable,
// or the transaction kept meeting concurrent ones. Nothing was committed; the caller may try again.
class DatabaseBusy : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The connection broke while the commit was on its way: the work may or may not have been committed.
// Never retried blindly (a coin change could land twice); reported as such.
class CommitUnknown : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The PostgreSQL connections of one server process, shared by its request threads, and the one way
// work reaches them: a function run inside a transaction. A transaction that meets a serialization
// failure or a deadlock (SQLSTATE class 40) is rolled back and the function run again, at most
// kMaxAttempts times in all, so the function must only touch the transaction it is given. Anything
// the function throws rolls back and goes on to the caller.
class Database {
public:
    static constexpr int kMaxAttempts = 5;
    static constexpr std::chrono::seconds kAcquireTimeout{10};

    Database(std::string connectionString, int poolSize);
    ~Database();

    template <class Body>
    auto Serializable(Body&& body) {
        return Run<pqxx::serializable>(std::forward<Body>(body));
    }
    template <class Body>
    auto ReadCommitted(Body&& body) {
        return Run<pqxx::read_committed>(std::forward<Body>(body));
    }

    const std::string& ConnectionString() const { return connectionString_; }

private:
    class Lease;

    template <pqxx::isolation_level Level, class Body>
    auto Run(Body&& body);

    pqxx::connection& Acquire(std::size_t& slot);
    void Release(std::size_t slot, bool broken);
    static bool Retryable(const pqxx::sql_error& error);
    static void BackOff(int attempt);

    std::string connectionString_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<std::unique_ptr<pqxx::connection>> connections_;
    std::vector<std::size_t> free_;
};

template <pqxx::isolation_level Level, class Body>
auto Database::Run(Body&& body) {
    using Result = std::invoke_result_t<Body&, pqxx::transaction_base&>;
    for (int attempt = 1;; ++attempt) {
        std::size_t slot = 0;
        pqxx::connection& connection = Acquire(slot);
        bool broken = false;
        try {
            pqxx::transaction<Level> transaction(connection);
            if constexpr (std::is_void_v<Result>) {
                body(static_cast<pqxx::transaction_base&>(transaction));
                transaction.commit();
                Release(slot, false);
                return;
            } else {
                Result result = body(static_cast<pqxx::transaction_base&>(transaction));
                transaction.commit();
                Release(slot, false);
                return result;
            }
        } catch (const pqxx::in_doubt_error& error) {
            Release(slot, true);
            throw CommitUnknown(std::string("the commit's outcome is unknown: ") + error.what());
        } catch (const pqxx::statement_completion_unknown& error) {
            Release(slot, true);
            throw CommitUnknown(std::string("the statement's outcome is unknown: ") + error.what());
        } catch (const pqxx::transaction_rollback& error) {
            // Serialization failures and deadlocks: nothing was committed, so the whole function runs again.
            Release(slot, false);
            if (attempt >= kMaxAttempts) {
                throw DatabaseBusy("the transaction met concurrent ones " + std::to_string(kMaxAttempts) +
                                   " times");
            }
        } catch (const pqxx::broken_connection& error) {
            Release(slot, true);
            if (attempt >= kMaxAttempts)
                throw DatabaseBusy(std::string("database unreachable: ") + error.what());
            broken = true;
        } catch (const pqxx::sql_error& error) {
            Release(slot, false);
            if (!Retryable(error)) throw;
            if (attempt >= kMaxAttempts) {
                throw DatabaseBusy("the transaction met concurrent ones " + std::to_string(kMaxAttempts) +
                                   " times");
            }
        } catch (...) {
            Release(slot, false);
            throw;
        }
        if (!broken) BackOff(attempt);
    }
}

}  // namespace server
