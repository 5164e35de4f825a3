#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/MainThreadQueue.h"
#include "platform/common/ServiceWorker.h"
#include "platform/docdb/DocumentDatabase.h"
#include "platform/docdb/DocumentStore.h"

namespace platform::docdb {

// The document database kept on this machine, in `<data>/documents.sqlite`. Calls run on this object's
// worker thread and answer through the main-thread queue. Several objects, threads or game processes
// may use one data folder at once. A damaged file is set aside and a fresh one made (and seeded); when
// none can be opened at all the reason is logged and every call fails as StoreUnusable.
class EmbeddedDocumentDatabase : public DocumentDatabase {
public:
    static constexpr const char* kFileName = "documents.sqlite";

    struct Options {
        std::filesystem::path dataDir;
        std::filesystem::path assetsDir = PILLARHOP_ASSETS_DIR;
        // Seeded on open into a folder that never had them; unset: DocumentSeeder::DefaultSeedFiles.
        std::optional<std::vector<std::filesystem::path>> seedFiles;
        // Full for the player's data; Normal only to measure what that costs.
        Synchronous synchronous = Synchronous::Full;
    };

    EmbeddedDocumentDatabase(engine::MainThreadQueue& queue, const Options& options);
    ~EmbeddedDocumentDatabase() override;

    void Get(const std::string& collection, const std::string& id,
             SuccessCallback<DocumentSnapshot> onSuccess, FailureCallback onFailure) override;
    void Set(const std::string& collection, const std::string& id, DocMap data, SetOptions options,
             SuccessCallback<EmptyResult> onSuccess, FailureCallback onFailure) override;
    void Update(const std::string& collection, const std::string& id, DocMap fields,
                SuccessCallback<EmptyResult> onSuccess, FailureCallback onFailure) override;
    void Delete(const std::string& collection, const std::string& id, SuccessCallback<EmptyResult> onSuccess,
                FailureCallback onFailure) override;
    void RunTransaction(const std::string& collection, const std::string& id, TransactionFunction decide,
                        SuccessCallback<DocumentSnapshot> onSuccess, FailureCallback onFailure) override;
    void RunTransactionWithReads(const std::string& collection, const std::string& id,
                                 std::vector<DocumentAddress> reads, ReadingTransactionFunction decide,
                                 SuccessCallback<DocumentSnapshot> onSuccess,
                                 FailureCallback onFailure) override;
    void Move(const std::string& collection, const std::string& fromId, const std::string& toId,
              SuccessCallback<DocumentSnapshot> onSuccess, FailureCallback onFailure) override;
    void List(const std::string& collection, SuccessCallback<std::vector<DocumentSnapshot>> onSuccess,
              FailureCallback onFailure) override;

private:
    // Runs `body` against the store on the worker, or fails it when the store never opened.
    template <class T, class Body>
    void Call(Body body, SuccessCallback<T> onSuccess, FailureCallback onFailure);

    std::unique_ptr<DocumentStore> store_;
    std::string openError_;
    // Declared last: destroyed first, so queued jobs finish while the store still exists.
    ServiceWorker worker_;
};

}  // namespace platform::docdb
