#pragma once

#include <string>
#include <vector>

#include "platform/common/Outcome.h"
#include "platform/docdb/DocValue.h"
#include "platform/docdb/DocumentSnapshot.h"
#include "platform/docdb/TransactionDecision.h"

namespace platform::docdb {

// The cloud document database as the game uses it: documents of typed fields addressed by a collection
// and an opaque document id (never split into a path). Every operation answers asynchronously: exactly
// one of its callbacks runs, on the main thread, once the engine drains its queue; absent callbacks
// are skipped.
class DocumentDatabase {
public:
    virtual ~DocumentDatabase() = default;

    // A missing document is a success with `exists` false.
    virtual void Get(const std::string& collection, const std::string& id,
                     SuccessCallback<DocumentSnapshot> onSuccess, FailureCallback onFailure) = 0;

    virtual void Set(const std::string& collection, const std::string& id, DocMap data, SetOptions options,
                     SuccessCallback<EmptyResult> onSuccess, FailureCallback onFailure) = 0;

    // Replaces the named top-level fields and keeps the others; fails NotFound when the document is
    // missing.
    virtual void Update(const std::string& collection, const std::string& id, DocMap fields,
                        SuccessCallback<EmptyResult> onSuccess, FailureCallback onFailure) = 0;

    // Deleting a missing document succeeds.
    virtual void Delete(const std::string& collection, const std::string& id,
                        SuccessCallback<EmptyResult> onSuccess, FailureCallback onFailure) = 0;

    // Reads the document, lets `decide` look at it and commits its decision with no other write in
    // between, retrying when the document could not be locked. Success hands over the document as it
    // is after the commit.
    virtual void RunTransaction(const std::string& collection, const std::string& id,
                                TransactionFunction decide, SuccessCallback<DocumentSnapshot> onSuccess,
                                FailureCallback onFailure) = 0;
    // The same, with `decide` also seeing the documents at `reads`, read inside the transaction: no write
    // to any of them lands between what `decide` saw and the commit. Only the document at `id` is written.
    virtual void RunTransactionWithReads(const std::string& collection, const std::string& id,
                                         std::vector<DocumentAddress> reads,
                                         ReadingTransactionFunction decide,
                                         SuccessCallback<DocumentSnapshot> onSuccess,
                                         FailureCallback onFailure) = 0;

    // Moves a document to another id in one transaction: every field of `fromId` becomes the document
    // `toId` (replacing what was there) and `fromId` is gone, or nothing changes. Success hands over the
    // document at `toId`; when `fromId` does not exist nothing is moved and the snapshot says whether
    // `toId` exists (a move retried after its reply was lost finds it done).
    virtual void Move(const std::string& collection, const std::string& fromId, const std::string& toId,
                      SuccessCallback<DocumentSnapshot> onSuccess, FailureCallback onFailure) = 0;

    // Every document of a collection, in id order.
    virtual void List(const std::string& collection, SuccessCallback<std::vector<DocumentSnapshot>> onSuccess,
                      FailureCallback onFailure) = 0;
};

}  // namespace platform::docdb
