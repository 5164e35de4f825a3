#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/common/Outcome.h"
#include "platform/common/SqliteConnection.h"
#include "platform/docdb/DocValue.h"
#include "platform/docdb/DocumentSnapshot.h"
#include "platform/docdb/TransactionDecision.h"

namespace platform::docdb {

// The documents kept in one SQLite file, with synchronous calls. Every write takes the file's write
// lock before it reads what it changes, so a merge, an update or a transaction never loses a write made
// at the same time by another connection, thread or process. One object belongs to one thread at a
// time; open a second object for a second thread.
class DocumentStore {
public:
    static constexpr int kMaxTransactionAttempts = 5;
    static constexpr std::chrono::milliseconds kBusyTimeout{5000};

    // Throws SqliteError when the file cannot be opened or set up.
    explicit DocumentStore(const std::filesystem::path& file,
                           std::chrono::milliseconds busyTimeout = kBusyTimeout,
                           Synchronous synchronous = Synchronous::Full);

    Outcome<DocumentSnapshot> Get(const std::string& collection, const std::string& id);
    Outcome<EmptyResult> Set(const std::string& collection, const std::string& id, const DocMap& data,
                             SetOptions options);
    Outcome<EmptyResult> Update(const std::string& collection, const std::string& id, const DocMap& fields);
    Outcome<EmptyResult> Delete(const std::string& collection, const std::string& id);
    Outcome<DocumentSnapshot> RunTransaction(const std::string& collection, const std::string& id,
                                             const TransactionFunction& decide);
    // The same, with `decide` also seeing the documents at `reads`, read under the same write lock.
    Outcome<DocumentSnapshot> RunTransaction(const std::string& collection, const std::string& id,
                                             const std::vector<DocumentAddress>& reads,
                                             const ReadingTransactionFunction& decide);
    Outcome<DocumentSnapshot> Move(const std::string& collection, const std::string& fromId,
                                   const std::string& toId);
    Outcome<std::vector<DocumentSnapshot>> List(const std::string& collection);

    // Writes a document that ships with the game, once per data folder: never over an existing
    // document, and not again after it was seeded once (an operator may have deleted it on purpose).
    // Returns whether it was written.
    Outcome<bool> Seed(const std::string& collection, const std::string& id, const DocMap& data);

private:
    DocumentSnapshot ReadDocument(const std::string& collection, const std::string& id);
    void WriteDocument(const std::string& collection, const std::string& id, const DocMap& data);
    void DeleteDocument(const std::string& collection, const std::string& id);
    template <class T, class Body>
    Outcome<T> Guarded(const std::string& collection, const std::string& id, Body&& body);

    SqliteConnection connection_;
};

}  // namespace platform::docdb
