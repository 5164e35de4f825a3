#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "server/Database.h"
#include "server/DocumentName.h"
#include "server/DocumentQuery.h"
#include "server/DocumentRules.h"

namespace server {

// The documents' rules and SQL: reads, lists, queries, transactions and commits, every caller checked
// against DocumentRules. A transaction is optimistic and kept in the database, so any server may
// serve any of its calls: its reads record the version of each document they saw; its commit first
// claims it (a transaction commits once), then, in one SERIALIZABLE transaction, fails ABORTED when any
// of those documents changed since, or applies its writes. Commits run again on serialization failures
// (see Database); a commit meeting a concurrent one therefore either lands whole after it or finds its
// reads stale.
class DocumentsCore {
public:
    static constexpr std::size_t kMaxWrites = 500;
    static constexpr std::int64_t kTransactionSeconds = 270;
    static constexpr int kDefaultPageSize = 300;
    static constexpr int kMaxPageSize = 1000;
    static constexpr std::size_t kMaxQueriedDocuments = 20000;

    // How a read takes part in a transaction: none, an open one, or one it opens.
    struct TransactionUse {
        std::optional<std::string> transaction;
        bool open = false;
        bool readOnly = false;
    };
    struct Read {
        DocumentName name;
        std::optional<StoredDocument> document;
    };
    struct ReadResult {
        std::vector<Read> reads;
        std::optional<std::string> transaction;
        std::int64_t readUs = 0;
    };
    struct Listed {
        DocumentName name;
        // Nothing for an absent parent listed because documents lie below it.
        std::optional<StoredDocument> document;
    };
    struct ListResult {
        std::vector<Listed> documents;
        std::string nextPageToken;
    };
    struct CommitResult {
        std::int64_t commitUs = 0;
        // One per write: whether it wrote a document (deletes do not), and its transforms' results.
        std::vector<std::pair<bool, nlohmann::json>> writeResults;
    };

    explicit DocumentsCore(Database& database) : database_(database) {}

    ReadResult BatchGet(const DocumentCaller& caller, const std::string& project,
                        const std::vector<DocumentName>& names, const TransactionUse& use);
    ReadResult RunQuery(const DocumentCaller& caller, const std::string& project,
                        const std::string& parentPath, const DocumentQuery& query, const TransactionUse& use);
    ListResult List(const DocumentCaller& caller, const DocumentName& collection, int pageSize,
                    const std::string& pageToken, bool showMissing);
    // Writes as the wire sends them ({update, updateMask?, updateTransforms?, currentDocument?} or
    // {delete, currentDocument?}), applied in order, all or none.
    CommitResult Commit(const DocumentCaller& caller, const std::string& project,
                        const nlohmann::json& writes, const std::optional<std::string>& transaction);
    void Rollback(const DocumentCaller& caller, const std::string& project, const std::string& transaction);

private:
    // The transaction a read takes part in, opened or checked as `use` asks (an opened one is also handed
    // back in `result`); empty when the read stands alone.
    std::string TransactionOfReads(pqxx::transaction_base& tx, const DocumentCaller& caller,
                                   const std::string& project, const TransactionUse& use, ReadResult& result);
    std::string OpenTransaction(pqxx::transaction_base& tx, const DocumentCaller& caller,
                                const std::string& project, bool readOnly);
    void CheckTransaction(pqxx::transaction_base& tx, const DocumentCaller& caller,
                          const std::string& project, const std::string& transaction, bool forWrites);
    static std::optional<StoredDocument> Load(pqxx::transaction_base& tx, const DocumentName& name);
    static void Record(pqxx::transaction_base& tx, const std::string& transaction, const std::string& path,
                       std::int64_t version);

    Database& database_;
};

}  // namespace server
