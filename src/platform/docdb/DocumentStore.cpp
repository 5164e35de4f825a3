/*
 * Keeps JSON documents as rows keyed by collection and id in an SQLite file, and reports a failed
 * operation as an error value. Operations run as a lambda inside Guarded, which checks the address
 * and turns exceptions into ServiceErrors; the row helpers below it simply let exceptions pass.
 * Operations that read before they write open an ImmediateTransaction first and return without
 * Commit when they refuse. A second table remembers which documents were seeded, and deleting a
 * document leaves that record in place.
 */
#include "platform/docdb/DocumentStore.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "platform/common/SqliteStatement.h"

namespace platform::docdb {
namespace {

std::string Where(const std::string& collection, const std::string& id) { return collection + "/" + id; }

std::optional<ServiceError> CheckAddress(const std::string& collection, const std::string& id) {
    if (collection.empty()) return ServiceError::Make(ErrorCode::InvalidArgument, "collection name is empty");
    if (id.empty()) return ServiceError::Make(ErrorCode::InvalidArgument, "document id is empty");
    return std::nullopt;
}

// A double that JSON cannot hold would come back as null; refuse it before it is stored.
std::optional<std::string> FindUnstorable(const DocMap& map) {
    for (const auto& [key, value] : map) {
        if (auto number = value.AsDouble(); number && !std::isfinite(*number)) {
            return "field \"" + key + "\" is not a finite number";
        }
        if (const DocMap* nested = value.AsMap()) {
            // The path grows as the recursion returns: a NaN in field speed of map stats is
            // reported as: in "stats": field "speed" is not a finite number.
            if (auto problem = FindUnstorable(*nested)) return "in \"" + key + "\": " + *problem;
        }
        if (const DocArray* array = value.AsArray()) {
            for (const auto& item : *array) {
                if (auto number = item.AsDouble(); number && !std::isfinite(*number)) {
                    return "array \"" + key + "\" holds a number that is not finite";
                }
                // Maps inside an array are searched too; the message names the array's key but not
                // the element's position.
                if (const DocMap* nested = item.AsMap()) {
                    if (auto problem = FindUnstorable(*nested)) return "in \"" + key + "\": " + *problem;
                }
            }
        }
    }
    return std::nullopt;
}

}  // namespace

DocumentStore::DocumentStore(const std::filesystem::path& file, std::chrono::milliseconds busyTimeout,
                             Synchronous synchronous)
    : connection_(file, busyTimeout, synchronous) {
    // Both tables are created in one transaction, so no connection sees just one of them. IF NOT
    // EXISTS makes opening an existing file leave its rows alone.
    ImmediateTransaction schema(connection_);
    connection_.Execute(
        "CREATE TABLE IF NOT EXISTS documents ("
        " collection TEXT NOT NULL, id TEXT NOT NULL, data TEXT NOT NULL,"
        " PRIMARY KEY (collection, id)) WITHOUT ROWID");
    connection_.Execute(
        "CREATE TABLE IF NOT EXISTS seeded ("
        " collection TEXT NOT NULL, id TEXT NOT NULL, PRIMARY KEY (collection, id)) WITHOUT ROWID");
    schema.Commit();
}

// Runs body and turns its exceptions into errors that name the document. The helpers can therefore
// throw from any depth, and a throw inside a transaction skips its Commit. The body is not run at
// all when the address is invalid.
template <class T, class Body>
Outcome<T> DocumentStore::Guarded(const std::string& collection, const std::string& id, Body&& body) {
    if (auto invalid = CheckAddress(collection, id)) return *invalid;
    try {
        return body();
    } catch (const SqliteError& error) {
        // The code matters to RunTransaction, which tries again on Unavailable and on nothing
        // else.
        const ErrorCode code = error.Busy()      ? ErrorCode::Unavailable
                               : error.Damaged() ? ErrorCode::StoreUnusable
                                                 : ErrorCode::Internal;
        return ServiceError::Make(code, "document " + Where(collection, id) + ": " + error.what());
    } catch (const DocFormatError& error) {
        return ServiceError::Make(
            ErrorCode::Internal, "stored document " + Where(collection, id) + " is corrupt: " + error.what());
    } catch (const nlohmann::json::exception& error) {
        // Raised when writing a text that is not valid UTF-8, which the stored form cannot hold.
        return ServiceError::Make(ErrorCode::InvalidArgument,
                                  "document " + Where(collection, id) + " cannot be stored: " + error.what());
    }
}

// A missing row is not an error: the snapshot keeps the id, with exists false and no fields.
// Merging into such a snapshot is how a missing document gets created.
DocumentSnapshot DocumentStore::ReadDocument(const std::string& collection, const std::string& id) {
    SqliteStatement read(connection_, "SELECT data FROM documents WHERE collection = ?1 AND id = ?2");
    read.Bind(1, collection).Bind(2, id);
    DocumentSnapshot snapshot;
    snapshot.id = id;
    if (read.Step()) {
        snapshot.exists = true;
        snapshot.data = ParseDocMap(read.Text(0));
    }
    return snapshot;
}

// Replaces the whole stored text, so a caller that wants to keep old fields must read and combine
// them first, under the same transaction. The text is built before the statement runs, so a
// failing dump leaves the row as it was.
void DocumentStore::WriteDocument(const std::string& collection, const std::string& id, const DocMap& data) {
    SqliteStatement write(connection_,
                          "INSERT OR REPLACE INTO documents (collection, id, data) VALUES (?1, ?2, ?3)");
    write.Bind(1, collection).Bind(2, id).Bind(3, DocMapToJson(data).dump());
    write.Run();
}

// The number of removed rows is not looked at, so deleting a document that does not exist
// succeeds.
void DocumentStore::DeleteDocument(const std::string& collection, const std::string& id) {
    SqliteStatement erase(connection_, "DELETE FROM documents WHERE collection = ?1 AND id = ?2");
    erase.Bind(1, collection).Bind(2, id);
    erase.Run();
}

Outcome<DocumentSnapshot> DocumentStore::Get(const std::string& collection, const std::string& id) {
    return Guarded<DocumentSnapshot>(collection, id, [&] { return ReadDocument(collection, id); });
}

Outcome<EmptyResult> DocumentStore::Set(const std::string& collection, const std::string& id,
                                        const DocMap& data, SetOptions options) {
    // Checked before Guarded, so bad data is refused without waiting for the write lock.
    if (auto problem = FindUnstorable(data)) return ServiceError::Make(ErrorCode::InvalidArgument, *problem);
    return Guarded<EmptyResult>(collection, id, [&]() -> Outcome<EmptyResult> {
        ImmediateTransaction transaction(connection_);
        if (options == SetOptions::Merge) {
            // With {a: 1, b: {x: 1}} stored, merging {b: {y: 2}} gives {a: 1, b: {x: 1, y: 2}};
            // Overwrite would leave just {b: {y: 2}}. The read must stay inside the transaction,
            // or a write landing between it and WriteDocument would be lost.
            DocMap merged = ReadDocument(collection, id).data;
            MergeInto(merged, data);
            WriteDocument(collection, id, merged);
        } else {
            WriteDocument(collection, id, data);
        }
        transaction.Commit();
        return EmptyResult{};
    });
}

Outcome<EmptyResult> DocumentStore::Update(const std::string& collection, const std::string& id,
                                           const DocMap& fields) {
    if (auto problem = FindUnstorable(fields))
        return ServiceError::Make(ErrorCode::InvalidArgument, *problem);
    return Guarded<EmptyResult>(collection, id, [&]() -> Outcome<EmptyResult> {
        ImmediateTransaction transaction(connection_);
        DocumentSnapshot current = ReadDocument(collection, id);
        if (!current.exists) {
            return ServiceError::Make(ErrorCode::NotFound, "no document to update: " + Where(collection, id));
        }
        // Each named field is replaced whole, nested maps included: {b: {x: 1}} updated with {b:
        // {y: 2}} becomes {b: {y: 2}}. Fields that are not named stay.
        for (const auto& [key, value] : fields) current.data.insert_or_assign(key, value);
        WriteDocument(collection, id, current.data);
        transaction.Commit();
        return EmptyResult{};
    });
}

Outcome<EmptyResult> DocumentStore::Delete(const std::string& collection, const std::string& id) {
    // A single SQL statement is atomic by itself, so no explicit transaction is opened.
    return Guarded<EmptyResult>(collection, id, [&] {
        DeleteDocument(collection, id);
        return EmptyResult{};
    });
}

Outcome<DocumentSnapshot> DocumentStore::RunTransaction(const std::string& collection, const std::string& id,
                                                        const TransactionFunction& decide) {
    // Capturing decide by reference is enough because the other overload calls it before returning
    // and keeps no copy.
    return RunTransaction(collection, id, {},
                          [&decide](const DocumentSnapshot& snapshot, const std::vector<DocumentSnapshot>&) {
                              return decide(snapshot);
                          });
}

Outcome<DocumentSnapshot> DocumentStore::RunTransaction(const std::string& collection, const std::string& id,
                                                        const std::vector<DocumentAddress>& reads,
                                                        const ReadingTransactionFunction& decide) {
    // Guarded checks just the address being written, so the extra ones are checked here, once and
    // before the lock is taken.
    for (const DocumentAddress& read : reads)
        if (auto invalid = CheckAddress(read.collection, read.id)) return *invalid;
    // Seeded separately for each call, so that callers blocked by the same writer are unlikely to
    // wake in step and collide again.
    std::minstd_rand jitter(std::random_device{}());
    for (int attempt = 1; attempt <= kMaxTransactionAttempts; ++attempt) {
        std::optional<ServiceError> busy;
        // Each attempt starts over with a new transaction, fresh reads and a new call to decide,
        // so a decision is not carried over from data that may have changed since.
        auto outcome = Guarded<DocumentSnapshot>(collection, id, [&]() -> Outcome<DocumentSnapshot> {
            ImmediateTransaction transaction(connection_);
            DocumentSnapshot snapshot = ReadDocument(collection, id);
            std::vector<DocumentSnapshot> alsoRead;
            alsoRead.reserve(reads.size());
            for (const DocumentAddress& read : reads)
                alsoRead.push_back(ReadDocument(read.collection, read.id));
            const TransactionDecision decision = decide(snapshot, alsoRead);
            // Decision data gets the same check as Set. It can run only after decide, so a refusal
            // here leaves an open transaction uncommitted.
            if (auto problem = FindUnstorable(decision.Data())) {
                return ServiceError::Make(ErrorCode::InvalidArgument, *problem);
            }
            // Each case that writes also brings snapshot up to date, because the caller receives
            // the document as it stands after the commit. Keep writes nothing and returns what was
            // read. Abort, and Update on a missing document, return before Commit.
            switch (decision.GetKind()) {
                case TransactionDecision::Kind::Abort:
                    return ServiceError::Make(ErrorCode::Aborted,
                                              "transaction aborted: " + decision.Reason());
                case TransactionDecision::Kind::Keep:
                    break;
                case TransactionDecision::Kind::Overwrite:
                    snapshot.data = decision.Data();
                    snapshot.exists = true;
                    WriteDocument(collection, id, snapshot.data);
                    break;
                case TransactionDecision::Kind::Merge:
                    // For a missing document the snapshot's data is empty, so the merge creates it
                    // from the decision's fields alone.
                    MergeInto(snapshot.data, decision.Data());
                    snapshot.exists = true;
                    WriteDocument(collection, id, snapshot.data);
                    break;
                case TransactionDecision::Kind::Update:
                    if (!snapshot.exists) {
                        return ServiceError::Make(ErrorCode::NotFound,
                                                  "no document to update: " + Where(collection, id));
                    }
                    for (const auto& [key, value] : decision.Data())
                        snapshot.data.insert_or_assign(key, value);
                    WriteDocument(collection, id, snapshot.data);
                    break;
                case TransactionDecision::Kind::Delete:
                    DeleteDocument(collection, id);
                    snapshot = DocumentSnapshot{false, id, {}};
                    break;
            }
            transaction.Commit();
            return snapshot;
        });
        // Success, an abort, a missing document or invalid data ends the loop at once, since
        // repeating would not help. After attempt 1 the pause is 5 to 14 ms, after attempt 3 it is
        // 15 to 24 ms.
        if (outcome.Ok() || outcome.Error().code != ErrorCode::Unavailable) return outcome;
        // Another writer held the lock past the busy timeout: back off a little and try again.
        std::this_thread::sleep_for(std::chrono::milliseconds(5) * attempt +
                                    std::chrono::milliseconds(jitter() % 10));
    }
    // Reached when every attempt ended in Unavailable. The caller sees Aborted here, as for a
    // decision to abort, so the message tells the two apart.
    return ServiceError::Make(ErrorCode::Aborted, "transaction on " + Where(collection, id) +
                                                      " gave up after " +
                                                      std::to_string(kMaxTransactionAttempts) +
                                                      " attempts: the database stayed locked");
}

Outcome<DocumentSnapshot> DocumentStore::Move(const std::string& collection, const std::string& fromId,
                                              const std::string& toId) {
    // Copy and removal share one transaction, so other connections see the document under the old
    // id or the new one, not both and not neither. A document already at toId is replaced.
    return Guarded<DocumentSnapshot>(collection, fromId, [&]() -> Outcome<DocumentSnapshot> {
        ImmediateTransaction transaction(connection_);
        const DocumentSnapshot from = ReadDocument(collection, fromId);
        // With nothing to move, the answer is whatever is stored at toId, which may be a snapshot
        // with exists false. Equal ids must stop here: going on would write the document and then
        // delete that same row.
        if (!from.exists || fromId == toId) return ReadDocument(collection, toId);
        WriteDocument(collection, toId, from.data);
        DeleteDocument(collection, fromId);
        transaction.Commit();
        return DocumentSnapshot{true, toId, from.data};
    });
}

Outcome<std::vector<DocumentSnapshot>> DocumentStore::List(const std::string& collection) {
    return Guarded<std::vector<DocumentSnapshot>>(collection, "*", [&] {
        SqliteStatement read(connection_, "SELECT id, data FROM documents WHERE collection = ?1 ORDER BY id");
        read.Bind(1, collection);
        std::vector<DocumentSnapshot> documents;
        // An unknown collection gives an empty list. One row that fails to parse fails the whole
        // call, and the rows already read are dropped.
        while (read.Step())
            documents.push_back(DocumentSnapshot{true, read.Text(0), ParseDocMap(read.Text(1))});
        return documents;
    });
}

Outcome<bool> DocumentStore::Seed(const std::string& collection, const std::string& id, const DocMap& data) {
    if (auto problem = FindUnstorable(data)) return ServiceError::Make(ErrorCode::InvalidArgument, *problem);
    return Guarded<bool>(collection, id, [&] {
        // The mark and the document are committed together. A mark saved alone would block the
        // seed for good after a crash.
        ImmediateTransaction transaction(connection_);
        SqliteStatement mark(connection_, "INSERT OR IGNORE INTO seeded (collection, id) VALUES (?1, ?2)");
        mark.Bind(1, collection).Bind(2, id);
        mark.Run();
        // sqlite3_changes describes the latest finished write, so it has to be read before the
        // next statement runs. An ignored insert counts 0, meaning this address was marked
        // earlier.
        const bool firstTime = sqlite3_changes(connection_.Handle()) > 0;
        bool written = false;
        if (firstTime) {
            // If a document already exists, the insert is ignored and the result is false, yet the
            // mark stays. Deleting that document later will not bring the seed back.
            SqliteStatement insert(
                connection_, "INSERT OR IGNORE INTO documents (collection, id, data) VALUES (?1, ?2, ?3)");
            insert.Bind(1, collection).Bind(2, id).Bind(3, DocMapToJson(data).dump());
            insert.Run();
            written = sqlite3_changes(connection_.Handle()) > 0;
        }
        transaction.Commit();
        return written;
    });
}

}  // namespace platform::docdb
