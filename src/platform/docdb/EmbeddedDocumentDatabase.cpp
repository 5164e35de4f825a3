/*
 * Puts the blocking DocumentStore behind an asynchronous interface. The constructor opens and
 * seeds the store on the calling thread; after that, each operation packs its arguments into a
 * lambda that Call submits to the worker, with the two callbacks beside it. If opening failed,
 * store_ stays null and openError_ holds the reason that later calls report. Both are set before
 * the constructor returns and are not reassigned afterwards, so the jobs can read them without a
 * lock.
 */
#include "platform/docdb/EmbeddedDocumentDatabase.h"

#include "engine/core/Log.h"
#include "platform/common/OpenOrSetAside.h"
#include "platform/docdb/DocumentSeeder.h"

namespace platform::docdb {

EmbeddedDocumentDatabase::EmbeddedDocumentDatabase(engine::MainThreadQueue& queue, const Options& options)
    : worker_(queue) {
    const auto file = options.dataDir / kFileName;
    try {
        // The folder has to exist first, since SQLite can create a missing file but not the
        // directories above it.
        std::filesystem::create_directories(options.dataDir);
        // The lambda can build a store more than once from the same path, which lets the helper
        // try again after moving a damaged file away. Capturing by reference is fine as it is used
        // during this call.
        store_ = OpenOrSetAside(file, "document database", [&file, &options] {
            return std::make_unique<DocumentStore>(file, DocumentStore::kBusyTimeout, options.synchronous);
        });
    } catch (const std::exception& error) {
        // The exception stops here, so the object is still built and can answer calls with an
        // error. The return skips seeding, which needs an open store.
        openError_ = std::string("document database unavailable: ") + error.what();
        engine::LogError(openError_);
        return;
    }
    // An empty list that was set explicitly means no seeding; just an unset option selects the
    // defaults. The argument of value_or is evaluated in both cases.
    const auto seedFiles = options.seedFiles.value_or(DocumentSeeder::DefaultSeedFiles(options.assetsDir));
    // Runs before any call can be submitted, so the first job already finds the seeded documents
    // and the store is not used by two threads at once.
    DocumentSeeder(options.assetsDir).SeedFiles(*store_, seedFiles);
}

EmbeddedDocumentDatabase::~EmbeddedDocumentDatabase() = default;

// T is named by the caller and must match what body returns; Body is deduced. The job's lambda is
// not mutable, so body has to be callable as const. The store is tested inside the job, so a
// failed open is reported the same way as any other error and not from within the call itself.
template <class T, class Body>
void EmbeddedDocumentDatabase::Call(Body body, SuccessCallback<T> onSuccess, FailureCallback onFailure) {
    worker_.Submit<T>(
        [this, body = std::move(body)]() -> Outcome<T> {
            if (!store_) return ServiceError::Make(ErrorCode::StoreUnusable, openError_);
            return body(*store_);
        },
        std::move(onSuccess), std::move(onFailure));
}

void EmbeddedDocumentDatabase::Get(const std::string& collection, const std::string& id,
                                   SuccessCallback<DocumentSnapshot> onSuccess, FailureCallback onFailure) {
    // Collection and id are captured by value because the job may run after the caller's strings
    // are gone. The other operations do the same.
    Call<DocumentSnapshot>([collection, id](DocumentStore& store) { return store.Get(collection, id); },
                           std::move(onSuccess), std::move(onFailure));
}

void EmbeddedDocumentDatabase::Set(const std::string& collection, const std::string& id, DocMap data,
                                   SetOptions options, SuccessCallback<EmptyResult> onSuccess,
                                   FailureCallback onFailure) {
    // The map is moved into the job, which avoids a second copy of a large document.
    Call<EmptyResult>([collection, id, data = std::move(data),
                       options](DocumentStore& store) { return store.Set(collection, id, data, options); },
                      std::move(onSuccess), std::move(onFailure));
}

void EmbeddedDocumentDatabase::Update(const std::string& collection, const std::string& id, DocMap fields,
                                      SuccessCallback<EmptyResult> onSuccess, FailureCallback onFailure) {
    Call<EmptyResult>([collection, id, fields = std::move(fields)](
                          DocumentStore& store) { return store.Update(collection, id, fields); },
                      std::move(onSuccess), std::move(onFailure));
}

void EmbeddedDocumentDatabase::Delete(const std::string& collection, const std::string& id,
                                      SuccessCallback<EmptyResult> onSuccess, FailureCallback onFailure) {
    Call<EmptyResult>([collection, id](DocumentStore& store) { return store.Delete(collection, id); },
                      std::move(onSuccess), std::move(onFailure));
}

void EmbeddedDocumentDatabase::RunTransaction(const std::string& collection, const std::string& id,
                                              TransactionFunction decide,
                                              SuccessCallback<DocumentSnapshot> onSuccess,
                                              FailureCallback onFailure) {
    // The decision function runs on the worker, up to DocumentStore::kMaxTransactionAttempts
    // times, so whatever it captures must stay valid until one of the callbacks has been called.
    Call<DocumentSnapshot>([collection, id, decide = std::move(decide)](
                               DocumentStore& store) { return store.RunTransaction(collection, id, decide); },
                           std::move(onSuccess), std::move(onFailure));
}

void EmbeddedDocumentDatabase::RunTransactionWithReads(const std::string& collection, const std::string& id,
                                                       std::vector<DocumentAddress> reads,
                                                       ReadingTransactionFunction decide,
                                                       SuccessCallback<DocumentSnapshot> onSuccess,
                                                       FailureCallback onFailure) {
    // The order of reads is kept down to the store, so decide can match each extra snapshot to its
    // address by index.
    Call<DocumentSnapshot>(
        [collection, id, reads = std::move(reads), decide = std::move(decide)](DocumentStore& store) {
            return store.RunTransaction(collection, id, reads, decide);
        },
        std::move(onSuccess), std::move(onFailure));
}

void EmbeddedDocumentDatabase::Move(const std::string& collection, const std::string& fromId,
                                    const std::string& toId, SuccessCallback<DocumentSnapshot> onSuccess,
                                    FailureCallback onFailure) {
    Call<DocumentSnapshot>(
        [collection, fromId, toId](DocumentStore& store) { return store.Move(collection, fromId, toId); },
        std::move(onSuccess), std::move(onFailure));
}

void EmbeddedDocumentDatabase::List(const std::string& collection,
                                    SuccessCallback<std::vector<DocumentSnapshot>> onSuccess,
                                    FailureCallback onFailure) {
    Call<std::vector<DocumentSnapshot>>([collection](DocumentStore& store) { return store.List(collection); },
                                        std::move(onSuccess), std::move(onFailure));
}

}  // namespace platform::docdb
