#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "engine/core/MainThreadQueue.h"
#include "engine/net/HttpClient.h"
#include "platform/accounts/AccountTypes.h"
#include "platform/docdb/DocumentDatabase.h"
#include "platform/faults/DelayLine.h"
#include "platform/network/HttpCaller.h"

namespace platform::docdb {

// The document database over its REST interface (`{documentsUrl}/v1/projects/{P}/databases/(default)/
// documents`). Reads are GETs; writes are commits of one write (a set without a mask, a merge with the
// mask of its leaf paths, an update of its top-level fields on an existing document, a delete), all of
// them safe to send twice and tried again after a transient failure. A transaction reads its documents
// with a batchGet that opens it, lets the game decide, and commits the decision with the transaction;
// when the service aborts it (its reads changed) it is rolled back and run again a bounded number of
// times. This client's transactions run one after another, in the order they were asked for, as the
// game's wallet code expects. Every request carries the account service's ID token, fresh, as a bearer
// token; without a signed-in user requests go out without one and the service's rules decide.
class NetworkDocumentDatabase : public DocumentDatabase {
public:
    // Hands over the current user's ID token (a fresh one when `forceRefresh` asks), or fails.
    using IdTokenSource =
        std::function<void(bool forceRefresh, SuccessCallback<accounts::IdToken>, FailureCallback)>;

    struct Options {
        std::string documentsUrl;
        std::string projectId;
        IdTokenSource idToken;
        network::RetryPolicy retry;
        // Two devices of one player spending at once lose to each other now and then; each loss is read
        // and decided again, after a jittered back-off, so a busy wallet still gets every change in.
        int maxTransactionAttempts = 10;
        // The first wait before a transaction runs again; doubled each time, with jitter.
        std::chrono::milliseconds transactionBackoff{20};
        int pageSize = 300;
    };

    NetworkDocumentDatabase(engine::MainThreadQueue& queue, std::shared_ptr<engine::HttpClient> http,
                            Options options);
    ~NetworkDocumentDatabase() override;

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
    using JsonOutcome = std::function<void(Outcome<nlohmann::json>)>;
    using RawOutcome = std::function<void(engine::HttpResponse)>;

    // What one attempt of a transaction decided from what it read: a failure to end with, the writes
    // to commit (none: nothing to commit) and the document the caller gets once they are committed.
    struct Plan {
        std::optional<ServiceError> failure;
        nlohmann::json writes = nlohmann::json::array();
        DocumentSnapshot result;
    };
    using Planner = std::function<Plan(const std::vector<DocumentSnapshot>& read)>;
    struct Transaction;

    std::string Url(const std::string& path) const;
    std::string DocumentUrl(const std::string& collection, const std::string& id) const;
    std::string Name(const std::string& collection, const std::string& id) const;

    // Sends with the current ID token; a reply refusing the token is sent once more with a fresh one.
    void Exchange(engine::HttpRequest request, network::Repeat repeat, RawOutcome onDone,
                  bool refreshed = false);
    void SendJson(engine::HttpRequest request, network::Repeat repeat, JsonOutcome onDone);
    void Commit(nlohmann::json writes, SuccessCallback<EmptyResult> onSuccess, FailureCallback onFailure);
    void FailLater(FailureCallback onFailure, ServiceError error);

    void Transact(std::vector<DocumentAddress> reads, Planner plan,
                  SuccessCallback<DocumentSnapshot> onSuccess, FailureCallback onFailure);
    void StartNextTransaction();
    void Attempt(std::shared_ptr<Transaction> transaction);
    void Decide(std::shared_ptr<Transaction> transaction, const nlohmann::json& reply);
    void Finish(const std::shared_ptr<Transaction>& transaction, Outcome<DocumentSnapshot> outcome);
    void Rollback(const std::string& transactionId);
    void ListPage(std::string collection, std::string pageToken, int pages,
                  std::shared_ptr<std::vector<DocumentSnapshot>> found,
                  SuccessCallback<std::vector<DocumentSnapshot>> onSuccess, FailureCallback onFailure);

    engine::MainThreadQueue& queue_;
    const Options options_;
    const std::string base_;
    std::deque<std::shared_ptr<Transaction>> transactions_;
    bool transactionRunning_ = false;
    std::minstd_rand jitter_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    DelayLine delays_;
    network::HttpCaller caller_;
};

}  // namespace platform::docdb
