/*
 * Reads, lists and writes documents of a remote database over REST, and runs read-then-write
 * transactions against it. Requests go through Exchange, which adds the ID token and repeats a
 * request once with a fresh token after a 401. Plain writes become a one-element array handed to
 * Commit. Transactions run one at a time from a queue: Transact enqueues, Attempt reads the
 * documents and opens the transaction, Decide plans and commits, and Finish reports the outcome
 * and starts the next one. A commit that lost to another writer goes back to Attempt after a
 * random delay. Transaction replies that arrive after the client is destroyed are dropped without
 * a callback.
 */
#include "platform/network/NetworkDocumentDatabase.h"

#include <algorithm>
#include <set>
#include <utility>

#include "engine/net/PercentEncoding.h"
#include "platform/network/DocumentWire.h"
#include "platform/network/UrlText.h"
#include "platform/network/WireJson.h"

namespace platform::docdb {

using network::Repeat;
using nlohmann::json;
namespace wire = network::documentwire;

namespace {

// A collection larger than this many pages is refused rather than read for ever.
constexpr int kMaxPages = 1000;
// A transaction that lost to another writer waits at most this long before it runs again.
constexpr std::chrono::milliseconds kLongestTransactionBackoff{1000};

// Looks only for emptiness, the collection first, so when both are empty the collection is the one
// reported. An empty result means the address may be used.
std::optional<ServiceError> CheckAddress(const std::string& collection, const std::string& id) {
    if (collection.empty()) return ServiceError::Make(ErrorCode::InvalidArgument, "collection name is empty");
    if (id.empty()) return ServiceError::Make(ErrorCode::InvalidArgument, "document id is empty");
    return std::nullopt;
}

// For data of the caller's that cannot be put on the wire, hence InvalidArgument. Malformed is its
// counterpart for replies that cannot be read, which count as Internal because the caller did
// nothing wrong.
ServiceError Refused(const std::string& what, const std::exception& error) {
    return ServiceError::Make(ErrorCode::InvalidArgument,
                              "document " + what + " cannot be stored: " + error.what());
}

ServiceError Malformed(const std::exception& error) {
    return ServiceError::Make(ErrorCode::Internal,
                              std::string("document database sent a malformed reply: ") + error.what());
}

}  // namespace

// One queued transaction, shared by the callbacks of its requests until Finish. The order of
// `reads` is the order of the snapshots `plan` receives, and `plan` runs again on each attempt
// that gets its documents, so it must not use itself up. `previousId` stays empty until a commit
// has been aborted.
struct NetworkDocumentDatabase::Transaction {
    std::vector<DocumentAddress> reads;
    Planner plan;
    SuccessCallback<DocumentSnapshot> onSuccess;
    FailureCallback onFailure;
    int attempts = 0;
    std::string previousId;
};

// `base_` ends in a slash, so the paths given to Url must not begin with one.
NetworkDocumentDatabase::NetworkDocumentDatabase(engine::MainThreadQueue& queue,
                                                 std::shared_ptr<engine::HttpClient> http, Options options)
    : queue_(queue),
      options_(std::move(options)),
      base_(network::TrimmedBase(options_.documentsUrl) + "/v1/"),
      jitter_(std::random_device{}()),
      delays_(queue),
      caller_(queue, std::move(http), options_.retry, "document database") {}

NetworkDocumentDatabase::~NetworkDocumentDatabase() = default;

std::string NetworkDocumentDatabase::Url(const std::string& path) const { return base_ + path; }

// Collection and id are encoded separately and joined with a literal slash, so encoding cannot
// touch the separator between them. Name gives the unencoded form that goes into JSON bodies.
std::string NetworkDocumentDatabase::DocumentUrl(const std::string& collection, const std::string& id) const {
    return Url(wire::DocumentsRoot(options_.projectId) + "/" +
               engine::PercentEncode(wire::WireId(collection)) + "/" +
               engine::PercentEncode(wire::WireId(id)));
}

// The full resource name used in write bodies and batchGet requests. Decide also compares it with
// the names in the reply, so both sides must be built the same way.
std::string NetworkDocumentDatabase::Name(const std::string& collection, const std::string& id) const {
    return wire::DocumentName(options_.projectId, collection, id);
}

// Posts the failure to the queue, so a caller never gets its failure callback while still inside
// the call that was refused. The task holds the callback and the error but not the client, so it
// doesn't depend on the client still existing.
void NetworkDocumentDatabase::FailLater(FailureCallback onFailure, ServiceError error) {
    queue_.Post([onFailure = std::move(onFailure), error = std::move(error)] {
        if (onFailure) onFailure(error);
    });
}

// Obtains a token, sends the request and hands the raw response to `onDone`. `refreshed` is false
// on the first pass and true on the one repeat after a 401; it is also what asks the token source
// for a forced refresh. If the client is destroyed before the token arrives, nothing is sent and
// `onDone` is not called.
void NetworkDocumentDatabase::Exchange(engine::HttpRequest request, Repeat repeat, RawOutcome onDone,
                                       bool refreshed) {
    const auto send = [this, alive = std::weak_ptr<bool>(alive_), repeat, refreshed, onDone](
                          engine::HttpRequest request, const std::string& token) {
        // The token source may answer long after it was asked, so the client must be known to
        // exist before `caller_` is touched.
        if (alive.expired()) return;
        // The header goes on a copy. The request kept for a repeat stays unsigned, otherwise the
        // second pass would carry two Authorization headers, the refused one first.
        engine::HttpRequest signedRequest = request;
        if (!token.empty()) signedRequest.headers.emplace_back("Authorization", "Bearer " + token);
        caller_.Send(std::move(signedRequest), repeat,
                     [this, alive, repeat, refreshed, hadToken = !token.empty(), request = std::move(request),
                      onDone](engine::HttpResponse response) mutable {
                         // A token refused as expired or unknown is fetched afresh once; the refused request
                         // did nothing, so even a commit may go again.
                         if (!alive.expired() && hadToken && !refreshed && response.Arrived() &&
                             response.status == 401) {
                             // Passing true for `refreshed` ends the cycle: a second 401 falls
                             // through to `onDone` as an ordinary response.
                             Exchange(std::move(request), repeat, std::move(onDone), true);
                             return;
                         }
                         onDone(std::move(response));
                     });
    };
    // Without a token source requests go out unsigned. `hadToken` is then false, so a 401 is
    // reported at once instead of being repeated.
    if (!options_.idToken) {
        send(std::move(request), {});
        return;
    }
    options_.idToken(
        refreshed, [send, request](const accounts::IdToken& token) { send(request, token.token); },
        [queue = &queue_, send, request, onDone](const ServiceError& error) {
            // Having no signed-in user is not an error here: the request goes out unsigned and the
            // server decides whether to allow it. Any other token failure means the request is not
            // sent at all.
            if (error.code == ErrorCode::NotAuthenticated) {
                send(request, {});
                return;
            }
            // The failure is dressed as a response carrying only an error text, so callers handle
            // it on the same path as a failed request. It is posted because the token source may
            // answer inside the call, and it uses the queue pointer rather than `this`, which may
            // be gone by then.
            engine::HttpResponse failed;
            failed.error = "no ID token: " + error.ErrorMessage;
            queue->Post([onDone, failed] { onDone(failed); });
        });
}

// For callers that need only the parsed body or an error. Get and the transaction commit call
// Exchange directly because they also inspect the HTTP status or the status name.
void NetworkDocumentDatabase::SendJson(engine::HttpRequest request, Repeat repeat, JsonOutcome onDone) {
    Exchange(std::move(request), repeat, [onDone = std::move(onDone)](const engine::HttpResponse& response) {
        onDone(wire::ReadReply(response));
    });
}

// A document that does not exist is a success with `exists` false, not a failure, so callers have
// to look at the snapshot before using its data.
void NetworkDocumentDatabase::Get(const std::string& collection, const std::string& id,
                                  SuccessCallback<DocumentSnapshot> onSuccess, FailureCallback onFailure) {
    if (auto invalid = CheckAddress(collection, id)) return FailLater(std::move(onFailure), *invalid);
    engine::HttpRequest request;
    request.url = DocumentUrl(collection, id);
    Exchange(std::move(request), Repeat::Safe,
             [id, onSuccess = std::move(onSuccess),
              onFailure = std::move(onFailure)](const engine::HttpResponse& response) {
                 // A 404 whose body names PERMISSION_DENIED says nothing about whether the
                 // document exists, so it goes on to ReadReply and is not reported as an absent
                 // document.
                 if (response.Arrived() && response.status == 404 &&
                     wire::StatusName(response) != "PERMISSION_DENIED") {
                     if (onSuccess) onSuccess(DocumentSnapshot{false, id, {}});
                     return;
                 }
                 auto outcome = wire::ReadReply(response);
                 if (!outcome.Ok()) {
                     if (onFailure) onFailure(outcome.Error());
                     return;
                 }
                 try {
                     const DocumentSnapshot snapshot = wire::DecodeDocument(outcome.Value(), id);
                     if (onSuccess) onSuccess(snapshot);
                 } catch (const network::WireFormatError& error) {
                     if (onFailure) onFailure(Malformed(error));
                 }
             });
}

// Sends an array of writes as one commit outside any transaction. Set, Update and Delete all come
// through here because a commit's writes can carry a mask and a precondition. The reply's body is
// not passed on; success yields an empty result.
void NetworkDocumentDatabase::Commit(json writes, SuccessCallback<EmptyResult> onSuccess,
                                     FailureCallback onFailure) {
    engine::HttpRequest request;
    request.method = "POST";
    request.url = Url(wire::DocumentsRoot(options_.projectId) + ":commit");
    request.headers = {{"Content-Type", "application/json"}};
    // Turning the body into text can fail even after the fields were encoded, so this step has its
    // own check and still reports InvalidArgument through the queue.
    try {
        request.body = network::WireText(json{{"writes", std::move(writes)}});
    } catch (const network::WireFormatError& error) {
        return FailLater(std::move(onFailure), Refused("write", error));
    }
    // A write without a transaction sets the same values however often it lands.
    SendJson(
        std::move(request), Repeat::Safe,
        [onSuccess = std::move(onSuccess), onFailure = std::move(onFailure)](const Outcome<json>& outcome) {
            if (!outcome.Ok()) {
                if (onFailure) onFailure(outcome.Error());
            } else if (onSuccess) {
                onSuccess(EmptyResult{});
            }
        });
}

void NetworkDocumentDatabase::Set(const std::string& collection, const std::string& id, DocMap data,
                                  SetOptions options, SuccessCallback<EmptyResult> onSuccess,
                                  FailureCallback onFailure) {
    if (auto invalid = CheckAddress(collection, id)) return FailLater(std::move(onFailure), *invalid);
    json write;
    try {
        write["update"] = {{"name", Name(collection, id)}, {"fields", wire::EncodeFields(data)}};
    } catch (const network::WireFormatError& error) {
        return FailLater(std::move(onFailure), Refused(collection + "/" + id, error));
    }
    // Without a mask the write replaces the whole document, and stored fields missing from `data`
    // are lost. With Merge the mask limits the write to the leaf paths of `data`, so siblings
    // inside a nested map survive too.
    if (options == SetOptions::Merge) write["updateMask"] = {{"fieldPaths", wire::LeafPaths(data)}};
    Commit(json::array({std::move(write)}), std::move(onSuccess), std::move(onFailure));
}

// Replaces whole top-level fields of an existing document. With {a: {x: 1, y: 2}, b: 3} stored,
// updating with {a: {x: 5}} sends the mask "a" and leaves {a: {x: 5}, b: 3}: `y` is gone and `b`
// is kept. Set with Merge would have kept `y`.
void NetworkDocumentDatabase::Update(const std::string& collection, const std::string& id, DocMap fields,
                                     SuccessCallback<EmptyResult> onSuccess, FailureCallback onFailure) {
    if (auto invalid = CheckAddress(collection, id)) return FailLater(std::move(onFailure), *invalid);
    json write;
    try {
        write["update"] = {{"name", Name(collection, id)}, {"fields", wire::EncodeFields(fields)}};
    } catch (const network::WireFormatError& error) {
        return FailLater(std::move(onFailure), Refused(collection + "/" + id, error));
    }
    json paths = json::array();
    for (const auto& [key, value] : fields) paths.push_back(wire::FieldPathSegment(key));
    write["updateMask"] = {{"fieldPaths", std::move(paths)}};
    // Makes the commit fail when the document is absent; without this precondition the write would
    // create it with just these fields.
    write["currentDocument"] = {{"exists", true}};
    Commit(json::array({std::move(write)}), std::move(onSuccess), std::move(onFailure));
}

// Carries no precondition, so deleting a document that is already absent succeeds as well.
void NetworkDocumentDatabase::Delete(const std::string& collection, const std::string& id,
                                     SuccessCallback<EmptyResult> onSuccess, FailureCallback onFailure) {
    if (auto invalid = CheckAddress(collection, id)) return FailLater(std::move(onFailure), *invalid);
    Commit(json::array({json{{"delete", Name(collection, id)}}}), std::move(onSuccess), std::move(onFailure));
}

void NetworkDocumentDatabase::List(const std::string& collection,
                                   SuccessCallback<std::vector<DocumentSnapshot>> onSuccess,
                                   FailureCallback onFailure) {
    // A list has no document id; the "*" merely satisfies the id half of the check, so only the
    // collection name is really tested.
    if (auto invalid = CheckAddress(collection, "*")) return FailLater(std::move(onFailure), *invalid);
    ListPage(collection, {}, 0, std::make_shared<std::vector<DocumentSnapshot>>(), std::move(onSuccess),
             std::move(onFailure));
}

// Fetches one page and, from its reply, asks for the next. `pages` counts the pages already
// finished, and `found` is the one vector they all append to. The caller hears once, with the
// complete list or the first failure; documents gathered before a failure are not delivered.
void NetworkDocumentDatabase::ListPage(std::string collection, std::string pageToken, int pages,
                                       std::shared_ptr<std::vector<DocumentSnapshot>> found,
                                       SuccessCallback<std::vector<DocumentSnapshot>> onSuccess,
                                       FailureCallback onFailure) {
    engine::HttpRequest request;
    request.url =
        Url(wire::DocumentsRoot(options_.projectId) + "/" + engine::PercentEncode(wire::WireId(collection)) +
            "?" + network::FormEncode({{"pageSize", std::to_string(options_.pageSize)}}));
    // The first page has no token. Later ones send back the `nextPageToken` of the page before.
    if (!pageToken.empty()) request.url += "&" + network::FormEncode({{"pageToken", pageToken}});
    SendJson(
        std::move(request), Repeat::Safe,
        [this, alive = std::weak_ptr<bool>(alive_), collection, pageToken, pages, found,
         onSuccess = std::move(onSuccess), onFailure = std::move(onFailure)](Outcome<json> outcome) mutable {
            if (!outcome.Ok()) {
                if (onFailure) onFailure(outcome.Error());
                return;
            }
            std::string next;
            try {
                const json& page = outcome.Value();
                if (const json* documents = network::ArrayAt(page, "documents")) {
                    for (const json& document : *documents) {
                        // A name without fields or times is an absent parent of a subcollection.
                        if (!document.is_object() || !document.contains("createTime")) {
                            // An entry is therefore skipped only if it is no object or has neither
                            // `createTime` nor `fields`; either one is enough to keep it.
                            if (!document.is_object() || !document.contains("fields")) continue;
                        }
                        const auto id = wire::IdInCollection(network::RequiredText(document, "name"),
                                                             options_.projectId, collection);
                        // A name outside the collection fails the whole list rather than being
                        // passed over, so a wrong reply cannot pass for a shorter list.
                        if (!id) throw network::WireFormatError("a listed document is not of the collection");
                        found->push_back(wire::DecodeDocument(document, *id));
                    }
                }
                next = network::TextOr(page, "nextPageToken");
            } catch (const network::WireFormatError& error) {
                if (onFailure) onFailure(Malformed(error));
                return;
            }
            if (next.empty()) {
                // Sorting after the last page gives an order that does not depend on how the pages
                // were cut. Ids compare as text, so "doc10" comes before "doc9".
                std::sort(found->begin(), found->end(),
                          [](const DocumentSnapshot& a, const DocumentSnapshot& b) { return a.id < b.id; });
                if (onSuccess) onSuccess(*found);
                return;
            }
            // The same token twice in a row would fetch the same page for ever. Longer cycles are
            // caught by the page limit: on the 1000th page `pages` is 999, and 999 + 1 reaches
            // kMaxPages, so a further token is refused, while a list that ends exactly there has
            // already succeeded above.
            if (next == pageToken || pages + 1 >= kMaxPages) {
                if (onFailure)
                    onFailure(ServiceError::Make(
                        ErrorCode::Internal, "document database: the list of " + collection +
                                                 " does not end (page " + std::to_string(pages + 1) + ")"));
                return;
            }
            if (alive.expired()) return;
            ListPage(std::move(collection), std::move(next), pages + 1, std::move(found),
                     std::move(onSuccess), std::move(onFailure));
        });
}

// The case without extra reads: the wrapper drops the second argument, which is always an empty
// vector here.
void NetworkDocumentDatabase::RunTransaction(const std::string& collection, const std::string& id,
                                             TransactionFunction decide,
                                             SuccessCallback<DocumentSnapshot> onSuccess,
                                             FailureCallback onFailure) {
    RunTransactionWithReads(
        collection, id, {},
        [decide = std::move(decide)](const DocumentSnapshot& snapshot, const std::vector<DocumentSnapshot>&) {
            return decide(snapshot);
        },
        std::move(onSuccess), std::move(onFailure));
}

void NetworkDocumentDatabase::RunTransactionWithReads(const std::string& collection, const std::string& id,
                                                      std::vector<DocumentAddress> reads,
                                                      ReadingTransactionFunction decide,
                                                      SuccessCallback<DocumentSnapshot> onSuccess,
                                                      FailureCallback onFailure) {
    // The target must come first: the planner takes `read.front()` as the document to write and
    // hands the rest to `decide` in the order the caller listed them.
    reads.insert(reads.begin(), DocumentAddress{collection, id});
    const std::string name = Name(collection, id);
    // Turns the caller's decision into writes plus the snapshot to report. It runs anew on each
    // attempt with freshly read documents, so `decide` may be called several times for one
    // transaction, and side effects inside it would be repeated. An encoding error thrown here is
    // caught in Decide.
    Planner plan = [name, decide = std::move(decide)](const std::vector<DocumentSnapshot>& read) {
        Plan plan;
        const DocumentSnapshot& target = read.front();
        const TransactionDecision decision =
            decide(target, std::vector<DocumentSnapshot>(read.begin() + 1, read.end()));
        // The result starts as the document just read, so Keep returns it unchanged, with `exists`
        // false if there was none. Keep adds no writes, which Decide treats as a success that
        // needs no commit.
        plan.result = target;
        json write;
        switch (decision.GetKind()) {
            case TransactionDecision::Kind::Abort:
                plan.failure =
                    ServiceError::Make(ErrorCode::Aborted, "transaction aborted: " + decision.Reason());
                return plan;
            case TransactionDecision::Kind::Keep:
                return plan;
            case TransactionDecision::Kind::Overwrite:
                write["update"] = {{"name", name}, {"fields", wire::EncodeFields(decision.Data())}};
                plan.result.data = decision.Data();
                break;
            case TransactionDecision::Kind::Merge:
                write["update"] = {{"name", name}, {"fields", wire::EncodeFields(decision.Data())}};
                write["updateMask"] = {{"fieldPaths", wire::LeafPaths(decision.Data(), &target.data)}};
                // The database does not send the new document back, so the change is repeated on
                // the local copy to give the caller the document as it stands after the commit.
                MergeInto(plan.result.data, decision.Data());
                break;
            case TransactionDecision::Kind::Update: {
                // The read has already shown that the document is absent, so the transaction ends
                // with NotFound and no commit is sent.
                if (!target.exists) {
                    plan.failure = ServiceError::Make(ErrorCode::NotFound, "no document to update: " + name);
                    return plan;
                }
                write["update"] = {{"name", name}, {"fields", wire::EncodeFields(decision.Data())}};
                json paths = json::array();
                for (const auto& [key, value] : decision.Data()) {
                    paths.push_back(wire::FieldPathSegment(key));
                    // Replaces the whole value under the key, matching the mask of top-level keys
                    // sent with the write. A deep merge here would report nested fields that the
                    // commit removes.
                    plan.result.data.insert_or_assign(key, value);
                }
                write["updateMask"] = {{"fieldPaths", std::move(paths)}};
                write["currentDocument"] = {{"exists", true}};
                break;
            }
            case TransactionDecision::Kind::Delete:
                write["delete"] = name;
                // Delete returns from inside the switch because the lines after it mark the result
                // as existing.
                plan.result = DocumentSnapshot{false, target.id, {}};
                plan.writes.push_back(std::move(write));
                return plan;
        }
        // Overwrite and Merge create a missing document, so the result exists even if the target
        // did not when it was read.
        plan.result.exists = true;
        plan.writes.push_back(std::move(write));
        return plan;
    };
    Transact(std::move(reads), std::move(plan), std::move(onSuccess), std::move(onFailure));
}

// Moves a document to another id in the same collection, replacing whatever is stored at `toId`. A
// missing source is not a failure: the result is then the document at `toId` as read, so repeating
// a move that already went through succeeds with the moved document. If neither exists, the
// snapshot has `exists` false.
void NetworkDocumentDatabase::Move(const std::string& collection, const std::string& fromId,
                                   const std::string& toId, SuccessCallback<DocumentSnapshot> onSuccess,
                                   FailureCallback onFailure) {
    if (auto invalid = CheckAddress(collection, toId)) return FailLater(std::move(onFailure), *invalid);
    const std::string fromName = Name(collection, fromId);
    const std::string toName = Name(collection, toId);
    // The copy and the delete go in one commit: the document is at one id or the other, never both or
    // neither.
    Planner plan = [fromName, toName, toId,
                    same = fromId == toId](const std::vector<DocumentSnapshot>& read) {
        Plan plan;
        const DocumentSnapshot& from = read[0];
        plan.result = read[1];
        // With equal ids the writes below would store the document and then delete it, so nothing
        // is written.
        if (!from.exists || same) return plan;
        plan.writes.push_back({{"update", {{"name", toName}, {"fields", wire::EncodeFields(from.data)}}}});
        plan.writes.push_back({{"delete", fromName}});
        plan.result = DocumentSnapshot{true, toId, from.data};
        return plan;
    };
    Transact({{collection, fromId}, {collection, toId}}, std::move(plan), std::move(onSuccess),
             std::move(onFailure));
}

// Checks the addresses before queueing, so a bad one fails alone and never takes a turn. If
// nothing is running the transaction starts inside this call; otherwise it waits behind the
// earlier ones. Running them singly keeps this client's transactions from conflicting with each
// other.
void NetworkDocumentDatabase::Transact(std::vector<DocumentAddress> reads, Planner plan,
                                       SuccessCallback<DocumentSnapshot> onSuccess,
                                       FailureCallback onFailure) {
    for (const DocumentAddress& read : reads)
        if (auto invalid = CheckAddress(read.collection, read.id))
            return FailLater(std::move(onFailure), *invalid);
    auto transaction = std::make_shared<Transaction>();
    transaction->reads = std::move(reads);
    transaction->plan = std::move(plan);
    transaction->onSuccess = std::move(onSuccess);
    transaction->onFailure = std::move(onFailure);
    transactions_.push_back(std::move(transaction));
    if (!transactionRunning_) StartNextTransaction();
}

// Called from Transact when idle and from Finish after each transaction. `transactionRunning_`
// stays true from one transaction to the next, backoff included, and becomes false only when the
// queue is empty. From here on the transaction is owned by the callbacks of its requests.
void NetworkDocumentDatabase::StartNextTransaction() {
    if (transactions_.empty()) {
        transactionRunning_ = false;
        return;
    }
    transactionRunning_ = true;
    auto next = std::move(transactions_.front());
    transactions_.pop_front();
    Attempt(std::move(next));
}

// Reads the documents and opens a transaction in a single batchGet. Each path from here must end
// in Finish or in another Attempt; otherwise the queue would stop, since only Finish moves it on.
void NetworkDocumentDatabase::Attempt(std::shared_ptr<Transaction> transaction) {
    ++transaction->attempts;
    json names = json::array();
    for (const DocumentAddress& read : transaction->reads) names.push_back(Name(read.collection, read.id));
    // Has to be an object even with nothing in it: the first attempt sends "readWrite": {}, while
    // an untouched json value would be sent as null.
    json readWrite = json::object();
    // Names the aborted attempt, so the service knows this transaction as its retry.
    if (!transaction->previousId.empty()) readWrite["retryTransaction"] = transaction->previousId;
    engine::HttpRequest request;
    request.method = "POST";
    request.url = Url(wire::DocumentsRoot(options_.projectId) + ":batchGet");
    request.headers = {{"Content-Type", "application/json"}};
    try {
        request.body =
            network::WireText(json{{"documents", names}, {"newTransaction", {{"readWrite", readWrite}}}});
    } catch (const network::WireFormatError& error) {
        return Finish(transaction, Refused("address", error));
    }
    // A read that opens a transaction may be sent again: an unused transaction simply lapses.
    SendJson(std::move(request), Repeat::Safe,
             [this, alive = std::weak_ptr<bool>(alive_), transaction](Outcome<json> outcome) mutable {
                 if (alive.expired()) return;
                 if (!outcome.Ok()) return Finish(transaction, outcome.Error());
                 Decide(std::move(transaction), outcome.Value());
             });
}

// Takes the batchGet reply, puts the snapshots in order, runs the planner, then commits or rolls
// back. Once the transaction id is known, the paths that send no commit roll the transaction back,
// so the service need not hold it open until it lapses.
void NetworkDocumentDatabase::Decide(std::shared_ptr<Transaction> transaction, const json& reply) {
    std::string transactionId;
    Plan plan;
    try {
        wire::BatchRead read = wire::DecodeBatchGet(reply);
        if (!read.transaction) throw network::WireFormatError("the batchGet opened no transaction");
        transactionId = *read.transaction;
        std::vector<DocumentSnapshot> snapshots;
        snapshots.reserve(transaction->reads.size());
        // A batchGet may return documents in any order, so they are matched by name and put back
        // in the order of `reads`, on which the planner depends. A document reported as missing
        // becomes a snapshot with `exists` false; a name absent from the reply altogether makes
        // the reply malformed.
        for (const DocumentAddress& address : transaction->reads) {
            const std::string name = Name(address.collection, address.id);
            const auto it = std::find_if(read.documents.begin(), read.documents.end(),
                                         [&name](const auto& document) { return document.first == name; });
            if (it == read.documents.end()) throw network::WireFormatError("the batchGet left out " + name);
            snapshots.push_back(it->second ? wire::DecodeDocument(*it->second, address.id)
                                           : DocumentSnapshot{false, address.id, {}});
        }
        // The inner try separates the two sources of the same exception: thrown by the planner it
        // means the caller's data cannot be stored, and without this catch the outer one would
        // blame the server's reply.
        try {
            plan = transaction->plan(snapshots);
        } catch (const network::WireFormatError& error) {
            plan.failure = Refused("write", error);
        }
    } catch (const network::WireFormatError& error) {
        // The id is still empty if decoding failed before a transaction was found; then there is
        // nothing to roll back.
        if (!transactionId.empty()) Rollback(transactionId);
        return Finish(transaction, Malformed(error));
    }
    if (plan.failure || plan.writes.empty()) {
        // The rollback goes first because Finish runs the caller's callback, which may destroy
        // this client.
        Rollback(transactionId);
        if (plan.failure) return Finish(transaction, *plan.failure);
        return Finish(transaction, plan.result);
    }
    engine::HttpRequest request;
    request.method = "POST";
    request.url = Url(wire::DocumentsRoot(options_.projectId) + ":commit");
    request.headers = {{"Content-Type", "application/json"}};
    try {
        request.body = network::WireText(json{{"writes", plan.writes}, {"transaction", transactionId}});
    } catch (const network::WireFormatError& error) {
        Rollback(transactionId);
        return Finish(transaction, Refused("write", error));
    }
    // A commit whose reply was lost may have landed: it is never sent twice.
    Exchange(std::move(request), Repeat::Never,
             [this, alive = std::weak_ptr<bool>(alive_), transaction, transactionId,
              result = std::move(plan.result)](const engine::HttpResponse& response) mutable {
                 if (alive.expired()) return;
                 auto outcome = wire::ReadReply(response);
                 if (outcome.Ok()) return Finish(transaction, result);
                 // Only a lost race is worth another attempt. A bare 409 counts as one, but a 409
                 // with another status name, such as ALREADY_EXISTS, would fail the same way again
                 // and is reported.
                 const bool aborted = wire::StatusName(response) == "ABORTED" ||
                                      (response.status == 409 && wire::StatusName(response).empty());
                 if (!aborted) {
                     // With no response the commit's fate is unknown. Planning again could apply
                     // the change twice, for example adding 1 to a counter a second time, so the
                     // doubt is passed on to the caller in the message.
                     ServiceError error = outcome.Error();
                     if (!response.Arrived())
                         error.ErrorMessage += " (the commit may or may not have been applied)";
                     return Finish(transaction, error);
                 }
                 // `attempts` already includes the one that just failed: a limit of 5 allows five
                 // commits, and a limit of 1 allows no retry.
                 if (transaction->attempts >= options_.maxTransactionAttempts) {
                     ServiceError gaveUp = ServiceError::Make(
                         ErrorCode::Aborted, "document database: transaction gave up after " +
                                                 std::to_string(transaction->attempts) +
                                                 " attempts, its documents kept changing");
                     return Finish(transaction, std::move(gaveUp));
                 }
                 transaction->previousId = transactionId;
                 // The delay doubles with each lost attempt up to the ceiling. With a
                 // `transactionBackoff` of 100 ms the full delay is 100 ms after the first
                 // attempt, 400 ms after the third, and after the fifth 1600 ms cut to 1000 ms.
                 // Limiting the doublings to 10 keeps the shift small however many attempts are
                 // allowed.
                 const int doublings = std::min(transaction->attempts - 1, 10);
                 const auto full = std::min<std::chrono::milliseconds>(
                     options_.transactionBackoff * (1 << doublings), kLongestTransactionBackoff);
                 // Draws between half the delay and all of it, so 200 to 400 ms for a full delay
                 // of 400 ms. Writers that collided would otherwise come back together and collide
                 // again.
                 std::uniform_int_distribution<long long> draw(full.count() / 2, full.count());
                 const auto wait = std::chrono::milliseconds(draw(jitter_));
                 // Transactions queued behind this one wait through the delay as well, because
                 // Finish has not been called yet.
                 delays_.Post(DelayLine::Clock::now() + wait, [this, alive, transaction]() mutable {
                     if (alive.expired()) return;
                     Attempt(std::move(transaction));
                 });
             });
}

// Ends a transaction by calling the matching callback, if there is one, and then starts the next.
// `transactionRunning_` is still true during the callback, so a transaction requested from inside
// it joins the queue instead of starting within this one.
void NetworkDocumentDatabase::Finish(const std::shared_ptr<Transaction>& transaction,
                                     Outcome<DocumentSnapshot> outcome) {
    // The caller's callback may close this client.
    const std::weak_ptr<bool> alive = alive_;
    if (outcome.Ok()) {
        if (transaction->onSuccess) transaction->onSuccess(outcome.Value());
    } else if (transaction->onFailure) {
        transaction->onFailure(outcome.Error());
    }
    // After the callback no member may be touched until the weak pointer, taken beforehand, shows
    // that the client still exists.
    if (!alive.expired()) StartNextTransaction();
}

// Releases a transaction that will not be committed. The reply is ignored, so a failed rollback
// never changes the outcome the caller receives.
void NetworkDocumentDatabase::Rollback(const std::string& transactionId) {
    engine::HttpRequest request;
    request.method = "POST";
    request.url = Url(wire::DocumentsRoot(options_.projectId) + ":rollback");
    request.headers = {{"Content-Type", "application/json"}};
    request.body = json{{"transaction", transactionId}}.dump();
    // Nobody waits for a rollback: the transaction lapses on its own if this one is lost.
    Exchange(std::move(request), Repeat::Safe, [](const engine::HttpResponse&) {});
}

}  // namespace platform::docdb
