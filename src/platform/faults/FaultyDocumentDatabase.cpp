/*
 * Runs each document operation through one injector draw, so a whole transaction or move fails or
 * succeeds as a unit from the caller's view. An unreachable call leaves the wrapped database
 * untouched. A lost reply lets the operation run and then reports Unavailable; no undo is passed,
 * so a write that succeeded stays. Callers therefore cannot tell from an injected failure alone
 * whether their write took place.
 */
#include "platform/faults/FaultyDocumentDatabase.h"

namespace platform {

using docdb::DocMap;
using docdb::DocumentSnapshot;

// Both pointers must be set, as the operations use them unchecked.
FaultyDocumentDatabase::FaultyDocumentDatabase(std::unique_ptr<docdb::DocumentDatabase> inner,
                                               std::shared_ptr<FaultInjector> faults)
    : inner_(std::move(inner)), faults_(std::move(faults)) {}

void FaultyDocumentDatabase::Get(const std::string& collection, const std::string& id,
                                 SuccessCallback<DocumentSnapshot> onSuccess, FailureCallback onFailure) {
    faults_->Call<DocumentSnapshot>(
        [&](auto success, auto failure) {
            inner_->Get(collection, id, std::move(success), std::move(failure));
        },
        std::move(onSuccess), std::move(onFailure));
}

// After a lost reply the data may already be stored, so a retry writes over the caller's own
// earlier write.
void FaultyDocumentDatabase::Set(const std::string& collection, const std::string& id, DocMap data,
                                 docdb::SetOptions options, SuccessCallback<EmptyResult> onSuccess,
                                 FailureCallback onFailure) {
    faults_->Call<EmptyResult>(
        [&](auto success, auto failure) {
            // Moving out of the captured data is possible because Call runs this lambda at most
            // once; for an unreachable call it does not run and the data is simply discarded.
            inner_->Set(collection, id, std::move(data), options, std::move(success), std::move(failure));
        },
        std::move(onSuccess), std::move(onFailure));
}

void FaultyDocumentDatabase::Update(const std::string& collection, const std::string& id, DocMap fields,
                                    SuccessCallback<EmptyResult> onSuccess, FailureCallback onFailure) {
    faults_->Call<EmptyResult>(
        [&](auto success, auto failure) {
            inner_->Update(collection, id, std::move(fields), std::move(success), std::move(failure));
        },
        std::move(onSuccess), std::move(onFailure));
}

// A caller that retries after a lost reply may be deleting a document that is already gone.
void FaultyDocumentDatabase::Delete(const std::string& collection, const std::string& id,
                                    SuccessCallback<EmptyResult> onSuccess, FailureCallback onFailure) {
    faults_->Call<EmptyResult>(
        [&](auto success, auto failure) {
            inner_->Delete(collection, id, std::move(success), std::move(failure));
        },
        std::move(onSuccess), std::move(onFailure));
}

// The draw is made once for the transaction, however often the wrapped database runs `decide`. For
// an unreachable call `decide` does not run at all; for a lost reply its outcome may already be
// committed, so a retry can apply the same decision twice.
void FaultyDocumentDatabase::RunTransaction(const std::string& collection, const std::string& id,
                                            docdb::TransactionFunction decide,
                                            SuccessCallback<DocumentSnapshot> onSuccess,
                                            FailureCallback onFailure) {
    faults_->Call<DocumentSnapshot>(
        [&](auto success, auto failure) {
            inner_->RunTransaction(collection, id, std::move(decide), std::move(success), std::move(failure));
        },
        std::move(onSuccess), std::move(onFailure));
}

// The additional reads belong to the same single draw, so no fault is injected between them and
// the write.
void FaultyDocumentDatabase::RunTransactionWithReads(const std::string& collection, const std::string& id,
                                                     std::vector<docdb::DocumentAddress> reads,
                                                     docdb::ReadingTransactionFunction decide,
                                                     SuccessCallback<DocumentSnapshot> onSuccess,
                                                     FailureCallback onFailure) {
    faults_->Call<DocumentSnapshot>(
        [&](auto success, auto failure) {
            inner_->RunTransactionWithReads(collection, id, std::move(reads), std::move(decide),
                                            std::move(success), std::move(failure));
        },
        std::move(onSuccess), std::move(onFailure));
}

// An injected fault never leaves a half-done move. After a lost reply the document may already be
// under `toId`, and a retry may no longer find `fromId`.
void FaultyDocumentDatabase::Move(const std::string& collection, const std::string& fromId,
                                  const std::string& toId, SuccessCallback<DocumentSnapshot> onSuccess,
                                  FailureCallback onFailure) {
    faults_->Call<DocumentSnapshot>(
        [&](auto success, auto failure) {
            inner_->Move(collection, fromId, toId, std::move(success), std::move(failure));
        },
        std::move(onSuccess), std::move(onFailure));
}

// An injected fault arrives through `onFailure`, never as an empty list. With latency set, Call
// copies the whole vector into the delayed task, because the reference it receives may not last
// until the due time.
void FaultyDocumentDatabase::List(const std::string& collection,
                                  SuccessCallback<std::vector<DocumentSnapshot>> onSuccess,
                                  FailureCallback onFailure) {
    faults_->Call<std::vector<DocumentSnapshot>>(
        [&](auto success, auto failure) { inner_->List(collection, std::move(success), std::move(failure)); },
        std::move(onSuccess), std::move(onFailure));
}

}  // namespace platform
