/*
 * Declares a document database that wraps another one and offers the same interface, so code
 * written against DocumentDatabase can meet injected faults without being changed. The wrapper
 * owns the database it wraps but only shares the injector, which lets one injector serve several
 * wrappers. Each operation reports through onSuccess or onFailure instead of returning a value,
 * and those callbacks are where a fault can reach the caller.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/docdb/DocumentDatabase.h"
#include "platform/faults/FaultInjector.h"

namespace platform {

// Any document database with the faults of an injector around every call.
class FaultyDocumentDatabase : public docdb::DocumentDatabase {
public:
    // Takes sole ownership of inner, while the injector stays shared with whoever else holds it.
    FaultyDocumentDatabase(std::unique_ptr<docdb::DocumentDatabase> inner,
                           std::shared_ptr<FaultInjector> faults);

    void Get(const std::string& collection, const std::string& id,
             SuccessCallback<docdb::DocumentSnapshot> onSuccess, FailureCallback onFailure) override;
    void Set(const std::string& collection, const std::string& id, docdb::DocMap data,
             docdb::SetOptions options, SuccessCallback<EmptyResult> onSuccess,
             FailureCallback onFailure) override;
    void Update(const std::string& collection, const std::string& id, docdb::DocMap fields,
                SuccessCallback<EmptyResult> onSuccess, FailureCallback onFailure) override;
    void Delete(const std::string& collection, const std::string& id, SuccessCallback<EmptyResult> onSuccess,
                FailureCallback onFailure) override;
    void RunTransaction(const std::string& collection, const std::string& id,
                        docdb::TransactionFunction decide, SuccessCallback<docdb::DocumentSnapshot> onSuccess,
                        FailureCallback onFailure) override;
    void RunTransactionWithReads(const std::string& collection, const std::string& id,
                                 std::vector<docdb::DocumentAddress> reads,
                                 docdb::ReadingTransactionFunction decide,
                                 SuccessCallback<docdb::DocumentSnapshot> onSuccess,
                                 FailureCallback onFailure) override;
    void Move(const std::string& collection, const std::string& fromId, const std::string& toId,
              SuccessCallback<docdb::DocumentSnapshot> onSuccess, FailureCallback onFailure) override;
    void List(const std::string& collection, SuccessCallback<std::vector<docdb::DocumentSnapshot>> onSuccess,
              FailureCallback onFailure) override;

private:
    // Members are destroyed in reverse order of declaration, so the wrapped database outlives this
    // object's hold on the injector. Moving it below faults_ would turn that order round.
    std::unique_ptr<docdb::DocumentDatabase> inner_;
    // Declared last: gone first, so answers still on their way pass straight through.
    std::shared_ptr<FaultInjector> faults_;
};

}  // namespace platform
