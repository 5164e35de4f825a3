/*
 * Keeps documents in a PostgreSQL table and provides batch reads, queries, lists and commits over
 * it. A client's transaction is optimistic and is held as rows, not as an open database
 * transaction: opening it stores an id with owner and expiry, and reads under it record the
 * version they saw. Commit parses the writes, claims the transaction by deleting its row, then
 * compares the recorded versions and applies the writes in one serializable step. A changed
 * version aborts the commit, and the client has to run its transaction again. Reads and commits
 * check DocumentRules before they touch the database.
 */
#include "server/DocumentsCore.h"

#include <algorithm>
#include <map>

#include "server/Clock.h"
#include "server/Crypto.h"
#include "server/DocumentErrors.h"
#include "server/DocumentValues.h"
#include "server/FieldTransforms.h"

namespace server {
namespace errors = document_errors;
namespace values = document_values;
namespace {

using Json = nlohmann::json;

// Bounds the cleanup that each opening does, so no single call pays for a large backlog of expired
// rows.
constexpr int kExpiredTransactionsPerOpen = 20;

// One write of a commit, taken apart and checked before the database is touched.
struct Write {
    DocumentName name;
    bool isDelete = false;
    Json fields;
    // Absent means the fields replace the document's as a whole. Present but empty means no field
    // is set or removed, which is why this is an optional and not just a vector.
    std::optional<std::vector<std::vector<std::string>>> mask;
    Json transforms = Json::array();
    // Three states: unset asks for nothing, true needs the document to be there, false needs it to
    // be absent.
    std::optional<bool> exists;
    std::optional<std::int64_t> updateUs;
};

// Makes a text match itself inside a LIKE pattern, where backslash is PostgreSQL's default escape.
// For example, a_b becomes a\_b; unescaped, the underscore would also match axb.
std::string EscapeLike(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        if (c == '\\' || c == '%' || c == '_') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// Checks what can be checked without the database and throws InvalidArgument for a wrong shape.
// Preconditions are just read here; Commit compares them with the document.
Write ParseWrite(const Json& wire, const std::string& project) {
    if (!wire.is_object()) throw errors::InvalidArgument("a write must be an object");
    Write write;
    // Delete is looked at first, so a write that holds both keys is taken as a delete.
    if (wire.contains("delete")) {
        if (!wire["delete"].is_string()) throw errors::InvalidArgument("delete must name a document");
        write.name = DocumentName::ParseDocument(wire["delete"].get<std::string>(), project);
        write.isDelete = true;
    } else if (wire.contains("update")) {
        const Json& update = wire["update"];
        if (!update.is_object() || !update.contains("name") || !update["name"].is_string()) {
            throw errors::InvalidArgument("update must hold a document with a name");
        }
        write.name = DocumentName::ParseDocument(update["name"].get<std::string>(), project);
        write.fields = values::NormalizeFields(update.value("fields", Json::object()));
        if (wire.contains("updateMask")) {
            const Json& mask = wire["updateMask"];
            // A mask that is not an object becomes null here and so fails the array test below,
            // which lets one error cover both shapes. An object without fieldPaths counts as an
            // empty list.
            const Json paths = mask.is_object() ? mask.value("fieldPaths", Json::array()) : Json();
            if (!paths.is_array()) throw errors::InvalidArgument("updateMask.fieldPaths must be an array");
            // Created before the loop so that an empty list still counts as a mask.
            write.mask.emplace();
            for (const Json& path : paths) {
                if (!path.is_string()) throw errors::InvalidArgument("a field path must be a string");
                write.mask->push_back(values::ParseFieldPath(path.get<std::string>()));
            }
        }
        if (wire.contains("updateTransforms")) {
            if (!wire["updateTransforms"].is_array())
                throw errors::InvalidArgument("updateTransforms must be an array");
            // Kept as sent; the single transforms are interpreted by field_transforms::Apply
            // during the commit.
            write.transforms = wire["updateTransforms"];
        }
    } else {
        throw errors::InvalidArgument("a write is an update or a delete");
    }
    // Applies to updates and deletes alike.
    if (wire.contains("currentDocument")) {
        const Json& precondition = wire["currentDocument"];
        if (!precondition.is_object()) throw errors::InvalidArgument("currentDocument must be an object");
        if (precondition.contains("exists")) {
            if (!precondition["exists"].is_boolean())
                throw errors::InvalidArgument("currentDocument.exists must be true or false");
            write.exists = precondition["exists"].get<bool>();
        }
        if (precondition.contains("updateTime")) {
            // Parsed to microseconds because the commit compares it as a number with the stored
            // update time, which has to match exactly.
            std::int64_t us = 0;
            if (!precondition["updateTime"].is_string() ||
                !ParseRfc3339(precondition["updateTime"].get<std::string>(), us)) {
                throw errors::InvalidArgument("currentDocument.updateTime must be an RFC 3339 time");
            }
            write.updateUs = us;
        }
    }
    return write;
}

// Reads the columns by position, so it works for queries that select kColumns in that order. A
// change to one needs the same change in the other.
StoredDocument ReadRow(const pqxx::row& row) {
    StoredDocument document;
    document.path = row[0].as<std::string>();
    document.id = row[1].as<std::string>();
    document.fields = Json::parse(row[2].as<std::string>());
    document.createUs = row[3].as<std::int64_t>();
    document.updateUs = row[4].as<std::int64_t>();
    document.version = row[5].as<std::int64_t>();
    return document;
}

// The fields are cast to text because ReadRow parses them as JSON itself.
constexpr const char* kColumns = "path, id, fields::text, create_us, update_us, version";

}  // namespace

// Runs inside the caller's database transaction, so within Commit the row it reads is covered by
// the serializable check.
std::optional<StoredDocument> DocumentsCore::Load(pqxx::transaction_base& tx, const DocumentName& name) {
    const pqxx::result found =
        tx.exec_params(std::string("SELECT ") + kColumns + " FROM documents WHERE project = $1 AND path = $2",
                       name.project, name.Path());
    if (found.empty()) return std::nullopt;
    return ReadRow(found[0]);
}

// The first version seen is the one that stays. If a document is read at version 7 and again at
// version 9, the row keeps 7, the commit finds 9, and the transaction aborts because its two reads
// disagree.
void DocumentsCore::Record(pqxx::transaction_base& tx, const std::string& transaction,
                           const std::string& path, std::int64_t version) {
    tx.exec_params(
        "INSERT INTO transaction_reads (transaction_id, path, version) VALUES ($1, $2, $3)"
        " ON CONFLICT (transaction_id, path) DO NOTHING",
        transaction, path, version);
}

// Returns the id under which reads are to be recorded, or an empty text for a plain read. The
// result gets a transaction id just when one is opened here, so a read that uses an existing one
// does not send it back.
std::string DocumentsCore::TransactionOfReads(pqxx::transaction_base& tx, const DocumentCaller& caller,
                                              const std::string& project, const TransactionUse& use,
                                              ReadResult& result) {
    if (use.open) {
        result.transaction = OpenTransaction(tx, caller, project, use.readOnly);
        return *result.transaction;
    }
    if (!use.transaction) return {};
    CheckTransaction(tx, caller, project, *use.transaction, false);
    return *use.transaction;
}

// Stores a new transaction bound to the project and the caller, and uses the occasion to remove
// some expired ones.
std::string DocumentsCore::OpenTransaction(pqxx::transaction_base& tx, const DocumentCaller& caller,
                                           const std::string& project, bool readOnly) {
    const std::int64_t now = NowUs();
    tx.exec_params(
        "DELETE FROM document_transactions WHERE id IN"
        " (SELECT id FROM document_transactions WHERE expires_us < $1 LIMIT $2)",
        now, kExpiredTransactionsPerOpen);
    // The id is the Base64 text of 32 random bytes.
    std::string id = crypto::Base64(crypto::RandomBytes(32));
    // The lifetime is given in seconds and the clock counts microseconds, hence the factor of a
    // million.
    tx.exec_params(
        "INSERT INTO document_transactions (id, project, owner, read_only, expires_us) VALUES ($1, $2, $3, "
        "$4, $5)",
        id, project, caller.Owner(), readOnly, now + kTransactionSeconds * 1000000);
    return id;
}

// An id that is unknown, belongs to another project or has expired gives the same Aborted error,
// which tells the client to start over. The owner is compared after that, and the read-only flag
// matters just when there are writes.
void DocumentsCore::CheckTransaction(pqxx::transaction_base& tx, const DocumentCaller& caller,
                                     const std::string& project, const std::string& transaction,
                                     bool forWrites) {
    const pqxx::result found = tx.exec_params(
        "SELECT owner, read_only, expires_us FROM document_transactions WHERE id = $1 AND project = $2",
        transaction, project);
    // Expiry is tested here as well as in the cleanup, because the cleanup is limited and may
    // leave expired rows in the table.
    if (found.empty() || found[0][2].as<std::int64_t>() < NowUs()) {
        throw errors::Aborted("the transaction has expired or is unknown; run it again");
    }
    if (found[0][0].as<std::string>() != caller.Owner()) {
        throw errors::PermissionDenied("the transaction belongs to another caller");
    }
    if (forWrites && found[0][1].as<bool>())
        throw errors::InvalidArgument("a read-only transaction cannot write");
}

DocumentsCore::ReadResult DocumentsCore::BatchGet(const DocumentCaller& caller, const std::string& project,
                                                  const std::vector<DocumentName>& names,
                                                  const TransactionUse& use) {
    // The names are checked before the database is opened, so one refused name fails the whole
    // batch.
    for (const DocumentName& name : names) DocumentRules::CheckRead(caller, name);
    return database_.ReadCommitted([&](pqxx::transaction_base& tx) {
        ReadResult result;
        // Taken once, so the whole batch reports a single read time.
        result.readUs = NowUs();
        const std::string transaction = TransactionOfReads(tx, caller, project, use, result);
        for (const DocumentName& name : names) {
            Read read{name, Load(tx, name)};
            // A missing document is recorded as version 0, which Commit also uses for a row it
            // does not find. A document created in between therefore shows as a change, provided
            // the version sequence does not hand out 0.
            if (!transaction.empty())
                Record(tx, transaction, name.Path(), read.document ? read.document->version : 0);
            result.reads.push_back(std::move(read));
        }
        return result;
    });
}

DocumentsCore::ReadResult DocumentsCore::RunQuery(const DocumentCaller& caller, const std::string& project,
                                                  const std::string& parentPath, const DocumentQuery& query,
                                                  const TransactionUse& use) {
    // Joins the parent and the query's collection: an empty parent with "posts" gives "posts", and
    // "users/u1" with "posts" gives "users/u1/posts".
    const DocumentName collection = DocumentName::ParseRelative(
        project, parentPath.empty() ? query.CollectionId() : parentPath + "/" + query.CollectionId());
    if (collection.segments.empty() || collection.IsDocument()) {
        throw errors::InvalidArgument("a query's parent must be the root or a document");
    }
    DocumentRules::CheckRead(caller, collection);
    return database_.ReadCommitted([&](pqxx::transaction_base& tx) {
        ReadResult result;
        result.readUs = NowUs();
        const std::string transaction = TransactionOfReads(tx, caller, project, use, result);
        std::vector<StoredDocument> documents;
        // Loads the collection's documents into memory, where the query then filters them. One row
        // above the limit is requested so that a collection that is too large is detected without
        // a separate count.
        for (const auto& row :
             tx.exec_params(std::string("SELECT ") + kColumns +
                                " FROM documents WHERE project = $1 AND parent = $2 ORDER BY id"
                                " LIMIT $3",
                            project, collection.Path(), kMaxQueriedDocuments + 1)) {
            documents.push_back(ReadRow(row));
        }
        if (documents.size() > kMaxQueriedDocuments) {
            throw errors::ResourceExhausted("the collection is too large to query on this server");
        }
        // Records the documents the query returned, not the others it looked at, so the commit
        // compares just those. The path and version are used before the document is moved into the
        // result.
        for (StoredDocument& document : query.Run(std::move(documents))) {
            if (!transaction.empty()) Record(tx, transaction, document.path, document.version);
            DocumentName name = DocumentName::ParseRelative(project, document.path);
            result.reads.push_back({std::move(name), std::move(document)});
        }
        return result;
    });
}

DocumentsCore::ListResult DocumentsCore::List(const DocumentCaller& caller, const DocumentName& collection,
                                              int pageSize, const std::string& pageToken, bool showMissing) {
    if (collection.segments.empty() || collection.IsDocument()) {
        throw errors::InvalidArgument("\"" + collection.Path() + "\" is not a collection");
    }
    DocumentRules::CheckRead(caller, collection);
    if (pageSize < 0) throw errors::InvalidArgument("pageSize must not be negative");
    // Zero takes the default, and anything above the maximum is lowered to it rather than refused.
    const int size = pageSize == 0 ? kDefaultPageSize : std::min(pageSize, kMaxPageSize);
    // The token is the encoded last id of the previous page. Left empty, it starts the list at the
    // beginning, since every non-empty id sorts after an empty text.
    std::string after;
    if (!pageToken.empty() && !crypto::DecodeBase64(pageToken, after)) {
        throw errors::InvalidArgument("pageToken is not one this server gave");
    }
    return database_.ReadCommitted([&](pqxx::transaction_base& tx) {
        // Merges stored and missing documents by id. The map's byte order becomes the order of the
        // page.
        std::map<std::string, std::optional<StoredDocument>> page;
        for (const auto& row :
             tx.exec_params(std::string("SELECT ") + kColumns +
                                " FROM documents WHERE project = $1 AND parent = $2 AND id > $3"
                                " ORDER BY id LIMIT $4",
                            collection.project, collection.Path(), after, size + 1)) {
            StoredDocument document = ReadRow(row);
            page.emplace(document.id, std::move(document));
        }
        // Finds ids that exist just as part of deeper paths. For collection "users" and path
        // "users/u1/posts/p1", the text from position 5 + 2 = 7 is "u1/posts/p1", and its first
        // part is "u1". The "C" collation compares bytes, as the map does.
        if (showMissing) {
            for (const auto& row : tx.exec_params("SELECT child FROM (SELECT DISTINCT "
                                                  "split_part(substr(path, char_length($3) + 2), '/', 1)"
                                                  " COLLATE \"C\" AS child FROM documents WHERE project = $1 "
                                                  "AND path LIKE $2 AND parent <> $3) s"
                                                  " WHERE child > $4 ORDER BY child LIMIT $5",
                                                  collection.project, EscapeLike(collection.Path()) + "/%/%",
                                                  collection.Path(), after, size + 1)) {
                // try_emplace leaves an existing entry alone, so a document loaded above is not
                // replaced by an empty one.
                page.try_emplace(row[0].as<std::string>(), std::nullopt);
            }
        }
        ListResult result;
        for (auto& [id, document] : page) {
            // Both queries fetch up to size + 1 rows, so reaching this with a full page proves
            // that more follows. With size 2 and ids a, b, c, the page holds a and b, and the
            // token encodes b, after which the next page starts.
            if (static_cast<int>(result.documents.size()) == size) {
                result.nextPageToken = crypto::Base64Url(result.documents.back().name.Id());
                break;
            }
            DocumentName name = collection;
            name.segments.push_back(id);
            result.documents.push_back({std::move(name), std::move(document)});
        }
        return result;
    });
}

// Works in three stages: parse and check the writes, claim the transaction if there is one, then
// verify its reads and apply the writes. An error in the last stage leaves the documents
// unchanged, but the claimed transaction stays used up.
DocumentsCore::CommitResult DocumentsCore::Commit(const DocumentCaller& caller, const std::string& project,
                                                  const Json& wireWrites,
                                                  const std::optional<std::string>& transaction) {
    if (!wireWrites.is_array()) throw errors::InvalidArgument("writes must be an array");
    if (wireWrites.size() > kMaxWrites) {
        throw errors::InvalidArgument("a commit holds at most " + std::to_string(kMaxWrites) + " writes");
    }
    // The writes are parsed and checked against the rules before the transaction is claimed, so a
    // malformed or refused write leaves the transaction usable.
    std::vector<Write> writes;
    for (const Json& wire : wireWrites) {
        writes.push_back(ParseWrite(wire, project));
        DocumentRules::CheckWrite(caller, writes.back().name);
    }
    // The transaction is claimed before the commit proper, in a transaction of its own: a second commit
    // of it finds it gone, and the commit's SERIALIZABLE part touches only the documents, so concurrent
    // commits collide only where their documents do.
    std::vector<std::pair<std::string, std::int64_t>> reads;
    if (transaction) {
        reads = database_.ReadCommitted([&](pqxx::transaction_base& tx) {
            // A read-only transaction passes when the commit carries no writes; committing it then
            // just verifies its reads.
            CheckTransaction(tx, caller, project, *transaction, !writes.empty());
            std::vector<std::pair<std::string, std::int64_t>> recorded;
            // Copied out before the transaction's row is deleted, because the later stage needs
            // them after the claim.
            for (const auto& row : tx.exec_params(
                     "SELECT path, version FROM transaction_reads WHERE transaction_id = $1", *transaction)) {
                recorded.emplace_back(row[0].as<std::string>(), row[1].as<std::int64_t>());
            }
            tx.exec_params("DELETE FROM document_transactions WHERE id = $1", *transaction);
            return recorded;
        });
    }
    // The result and the states are built inside the lambda, so running it again would start from
    // nothing.
    return database_.Serializable([&](pqxx::transaction_base& tx) {
        CommitResult result;
        // One time for the whole commit: it stamps the documents, feeds the transforms and is the
        // commit time in the reply.
        result.commitUs = NowUs();
        for (const auto& [path, version] : reads) {
            const pqxx::result current = tx.exec_params(
                "SELECT version FROM documents WHERE project = $1 AND path = $2", project, path);
            // A missing row counts as version 0. A document read at version 7 and since deleted
            // compares 0 with 7 and aborts; one read as missing and still missing compares 0 with
            // 0 and passes.
            if ((current.empty() ? 0 : current[0][0].as<std::int64_t>()) != version) {
                throw errors::Aborted("the transaction's read of " + path +
                                      " changed before it committed; run it again");
            }
        }
        // A document as the writes so far leave it. The stored flag remembers whether a row
        // existed at the start, which the document alone no longer tells after a delete or a
        // create.
        struct State {
            DocumentName name;
            std::optional<StoredDocument> document;
            bool stored = false;
            bool dirty = false;
        };
        // Keyed by path, so several writes to one document share a state: it is loaded once and
        // each later write builds on the earlier ones.
        std::map<std::string, State> states;
        for (const Write& write : writes) {
            const std::string path = write.name.Path();
            auto it = states.find(path);
            if (it == states.end()) {
                State loaded{write.name, Load(tx, write.name), false, false};
                loaded.stored = loaded.document.has_value();
                it = states.emplace(path, std::move(loaded)).first;
            }
            State& state = it->second;
            // Preconditions are judged against the state after the earlier writes of this commit.
            // A delete followed by a write with exists=false on the same document therefore
            // passes.
            if (write.exists && *write.exists && !state.document) {
                throw errors::NotFound("No document to update: " + write.name.Full());
            }
            if (write.exists && !*write.exists && state.document) {
                throw errors::AlreadyExists("Document already exists: " + write.name.Full());
            }
            // A missing document fails this too. Once an earlier write of this commit has updated
            // the document, its update time is already the commit time.
            if (write.updateUs && (!state.document || state.document->updateUs != *write.updateUs)) {
                throw errors::FailedPrecondition("the document's update time is not the one given: " +
                                                 write.name.Full());
            }
            state.dirty = true;
            if (write.isDelete) {
                state.document.reset();
                // An entry is added for deletes as well, because clients match the results to
                // their writes by position.
                result.writeResults.emplace_back(false, Json::array());
                continue;
            }
            // Works on a copy of the current fields, or an empty map for a new document.
            Json fields = state.document ? state.document->fields : Json::object();
            // A path in the mask with a value in the write is set, and one without a value is
            // removed. With fields a, b and c stored, mask a and b, and just a sent, a gets its
            // new value, b goes and c stays. Fields sent but not masked are ignored.
            if (write.mask) {
                for (const auto& maskPath : *write.mask) {
                    if (const Json* value = values::Find(write.fields, maskPath)) {
                        values::Put(fields, maskPath, *value);
                    } else {
                        values::Remove(fields, maskPath);
                    }
                }
            } else {
                fields = write.fields;
            }
            Json transformResults = Json::array();
            // Transforms run after the mask or replacement and one after another on the same
            // fields, so they see the new values.
            for (const Json& transform : write.transforms) {
                transformResults.push_back(field_transforms::Apply(fields, transform, result.commitUs));
            }
            if (!state.document) {
                // The version 0 is not written to the table, as the upsert below draws the real
                // one. A document deleted earlier in this commit also comes through here and so
                // gets a new creation time.
                state.document = StoredDocument{path, write.name.Id(), Json::object(), result.commitUs, 0, 0};
            }
            state.document->fields = std::move(fields);
            state.document->updateUs = result.commitUs;
            result.writeResults.emplace_back(true, std::move(transformResults));
        }
        // Each document is written once in its final state, however many writes touched it.
        for (const auto& [path, state] : states) {
            if (!state.dirty) continue;
            if (!state.document) {
                // A document created and deleted within this commit, or deleted without having
                // existed, has no row to remove.
                if (state.stored) {
                    tx.exec_params("DELETE FROM documents WHERE project = $1 AND path = $2", project, path);
                }
                continue;
            }
            // Each stored change draws a fresh version from a shared sequence, even if the fields
            // came out equal. A document that is deleted and made again thus does not start over
            // with a version some transaction may have recorded. The creation time is updated on
            // conflict too, for a document deleted and recreated within one commit.
            tx.exec_params(
                "INSERT INTO documents (project, path, parent, id, fields, create_us, update_us, version)"
                " VALUES ($1, $2, $3, $4, $5::jsonb, $6, $7, nextval('document_versions'))"
                " ON CONFLICT (project, path) DO UPDATE SET fields = excluded.fields,"
                " create_us = excluded.create_us, update_us = excluded.update_us, version = excluded.version",
                project, path, state.name.Parent(), state.name.Id(), state.document->fields.dump(),
                state.document->createUs, state.document->updateUs);
        }
        return result;
    });
}

// The owner is part of the condition, so a caller can remove just its own transactions. An id that
// matches nothing is no error, which makes a repeated rollback harmless.
void DocumentsCore::Rollback(const DocumentCaller& caller, const std::string& project,
                             const std::string& transaction) {
    database_.ReadCommitted([&](pqxx::transaction_base& tx) {
        tx.exec_params("DELETE FROM document_transactions WHERE id = $1 AND project = $2 AND owner = $3",
                       transaction, project, caller.Owner());
    });
}

}  // namespace server
