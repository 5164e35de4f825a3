/*
 * Drives NetworkDocumentDatabase over HTTP against a ScriptedServer and checks both ends: the
 * requests that reach the server and the answers that reach the callbacks. A test installs a
 * handler that scripts the replies, makes its call through Await with the queue the callbacks
 * arrive on, then reads back the recorded requests. The fixture owns the queue, server, HTTP
 * client and database, and hands out numbered id tokens so that a first token can be told from a
 * refreshed one. The parameterised tests at the end feed broken replies to a plain read and to a
 * transaction.
 */
#include "platform/network/NetworkDocumentDatabase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/net/CurlHttpClient.h"
#include "platform/ServiceAwait.h"
#include "platform/network/ScriptedServer.h"

namespace platform::docdb {
namespace {

using nlohmann::json;
using platform::testing::Answer;
using platform::testing::Await;
using platform::testing::ScriptedServer;

// Request paths carry the "/v1/" prefix, while document names inside JSON bodies start at
// "projects", so the two constants are not interchangeable.
constexpr const char* kRoot = "/v1/projects/pillar/databases/(default)/documents";
constexpr const char* kName = "projects/pillar/databases/(default)/documents/PlayerId/p";

ScriptedServer::Reply Reply(int status, const json& body) {
    ScriptedServer::Reply reply;
    reply.status = status;
    reply.body = body.dump();
    return reply;
}

// The number goes out twice, as the HTTP status and as "code" in the body, next to the status
// name: Error(409, "ABORTED") sends both 409 and "ABORTED".
ScriptedServer::Reply Error(int status, const char* name) {
    return Reply(status, {{"error", {{"code", status}, {"message", "scripted"}, {"status", name}}}});
}

// Builds one element of a batchGet reply, which is an array. The transaction id is not part of it,
// so a handler adds that in an element of its own.
json Found(const std::string& name, const json& fields) {
    return {{"found",
             {{"name", name},
              {"fields", fields},
              {"createTime", "2026-01-01T00:00:00Z"},
              {"updateTime", "2026-01-01T00:00:00Z"}}},
            {"readTime", "2026-01-01T00:00:01Z"}};
}

// Integers travel as decimal text, so Trophies reads back as DocValue(2), while TotalCoin is a
// real string and reads back as DocValue("100").
const json kCoins = {{"TotalCoin", {{"stringValue", "100"}}}, {"Trophies", {{"integerValue", "2"}}}};

class NetworkDocumentDatabaseTest : public ::testing::Test {
protected:
    // Open() runs in the constructor body, when all members exist, because it needs the server's
    // address and the HTTP client.
    NetworkDocumentDatabaseTest() { Open(); }

    // The backoffs are a few milliseconds so that tests which retry stay quick, and a page size of
    // 2 makes a short list span pages.
    void Open() {
        NetworkDocumentDatabase::Options options;
        options.documentsUrl = server.Url();
        options.projectId = "pillar";
        options.retry.firstBackoff = std::chrono::milliseconds(10);
        options.transactionBackoff = std::chrono::milliseconds(1);
        options.pageSize = 2;
        // Records whether each ask demanded a fresh token. The answer is posted to the queue
        // rather than given inside the call, so the database has to cope with a token that arrives
        // later.
        options.idToken = [this](bool forceRefresh, const SuccessCallback<accounts::IdToken>& onSuccess,
                                 const FailureCallback&) {
            tokenAsks.push_back(forceRefresh);
            // The ask is recorded first, so the count is already right: the first ask gets
            // "id-token-1", the second "id-token-2".
            const std::string token = "id-token-" + std::to_string(tokenAsks.size());
            queue.Post([onSuccess, token] { onSuccess({token, std::chrono::system_clock::now()}); });
        };
        database = std::make_unique<NetworkDocumentDatabase>(queue, http, options);
    }

    Answer<EmptyResult> Set(const DocMap& data, SetOptions options) {
        return Await<EmptyResult>(queue, [&](auto onSuccess, auto onFailure) {
            database->Set("PlayerId", "p", data, options, onSuccess, onFailure);
        });
    }
    // The decide function may run more than once per call, since an aborted commit starts the
    // transaction again.
    Answer<DocumentSnapshot> Transaction(TransactionFunction decide) {
        return Await<DocumentSnapshot>(queue, [&](auto onSuccess, auto onFailure) {
            database->RunTransaction("PlayerId", "p", decide, onSuccess, onFailure);
        });
    }
    // The bodies the server received at `path`, parsed.
    std::vector<json> Bodies(const std::string& path) const {
        std::vector<json> bodies;
        // Keeps the order of arrival, so index 0 is the earliest request at that path. The body
        // must be JSON, as json::parse throws on anything else.
        for (const auto& request : server.Requests())
            if (request.path == path) bodies.push_back(json::parse(request.body));
        return bodies;
    }

    // The queue is declared first because the HTTP client and the database are built on it.
    // Members are destroyed in reverse order, so the database goes first and the queue last.
    engine::MainThreadQueue queue;
    ScriptedServer server;
    // The first option works out to 65536, which is less than the 100000 letters in the Huge reply
    // below. Raising it past that would turn the case into a good document.
    std::shared_ptr<engine::CurlHttpClient> http =
        std::make_shared<engine::CurlHttpClient>(queue, engine::CurlHttpClient::Options{64u << 10, {}});
    std::vector<bool> tokenAsks;
    std::unique_ptr<NetworkDocumentDatabase> database;
};

// Sends the four kinds of write in turn and compares how each is expressed as a commit. They share
// one handler, so only the request bodies tell them apart.
TEST_F(NetworkDocumentDatabaseTest, WritesAreCommitsOfOneWriteWithTheBearerToken) {
    server.Handle([](const ScriptedServer::Request&) {
        return Reply(200, {{"writeResults", {{{"updateTime", "t"}}}}, {"commitTime", "t"}});
    });
    // One deeply nested field and one flat one, so that a mask of leaf paths looks different from
    // a mask of top-level names.
    const DocMap data = ParseDocMap(R"({"Purchase":{"Cube":{"Cube03":{"currency":"CS"}}},"Trophies":12})");
    ASSERT_TRUE(Set(data, SetOptions::Overwrite).value);
    ASSERT_TRUE(Set(data, SetOptions::Merge).value);
    ASSERT_TRUE(Await<EmptyResult>(queue, [&](auto onSuccess, auto onFailure) {
                    database->Update("PlayerId", "p", data, onSuccess, onFailure);
                }).value);
    ASSERT_TRUE(Await<EmptyResult>(queue, [&](auto onSuccess, auto onFailure) {
                    database->Delete("PlayerId", "p", onSuccess, onFailure);
                }).value);

    // The commits stand in call order: 0 is the overwrite, 1 the merge, 2 the update and 3 the
    // delete.
    const auto commits = Bodies(std::string(kRoot) + ":commit");
    ASSERT_EQ(commits.size(), 4u);
    for (const json& commit : commits) {
        ASSERT_EQ(commit["writes"].size(), 1u);
        // A plain write belongs to no transaction, so it must not name one.
        EXPECT_FALSE(commit.contains("transaction"));
    }
    const json set = commits[0]["writes"][0];
    EXPECT_EQ(set["update"]["name"], kName);
    EXPECT_EQ(set["update"]["fields"]["Trophies"], json({{"integerValue", "12"}}));
    EXPECT_FALSE(set.contains("updateMask")) << "a set replaces the whole document";
    // A merge lists the path of each leaf, here Purchase, Cube, Cube03 and currency joined by
    // dots. Other entries under Purchase that the data does not mention are therefore left alone.
    EXPECT_EQ(commits[1]["writes"][0]["updateMask"]["fieldPaths"],
              json({"Purchase.Cube.Cube03.currency", "Trophies"}));
    // An update lists top-level names instead, so the whole of Purchase is replaced by the new
    // value.
    EXPECT_EQ(commits[2]["writes"][0]["updateMask"]["fieldPaths"], json({"Purchase", "Trophies"}));
    // The precondition makes the server refuse an update of a document that does not exist,
    // instead of creating it.
    EXPECT_EQ(commits[2]["writes"][0]["currentDocument"], json({{"exists", true}}));
    EXPECT_EQ(commits[3]["writes"][0], json({{"delete", kName}}));
    // rfind with position 0 can match at the start alone, which makes this a test for the prefix.
    // The token's number is left open.
    for (const auto& request : server.Requests())
        EXPECT_EQ(request.Header("Authorization").rfind("Bearer id-token-", 0), 0u) << request.path;
}

TEST_F(NetworkDocumentDatabaseTest, ReadsFindMissingDocumentsAndKeepIdsOneSegment) {
    // Any id but "ghost" gets a document whose name is just "x", so an id in the answer cannot
    // have come from the reply.
    server.Handle([](const ScriptedServer::Request& request) {
        if (request.path.ends_with("/ghost")) return Error(404, "NOT_FOUND");
        return Reply(200, {{"name", "x"}, {"fields", kCoins}});
    });
    auto ghost = Await<DocumentSnapshot>(queue, [&](auto onSuccess, auto onFailure) {
        database->Get("PlayerId", "ghost", onSuccess, onFailure);
    });
    // A 404 counts as a successful read of a document that is not there: a value with exists
    // false, not an error.
    ASSERT_TRUE(ghost.value);
    EXPECT_FALSE(ghost.value->exists);

    // This id holds dots, slashes and a space, each of which could change the path if it were sent
    // as it is.
    auto odd = Await<DocumentSnapshot>(queue, [&](auto onSuccess, auto onFailure) {
        database->Get("PlayerId", "../a/b c", onSuccess, onFailure);
    });
    ASSERT_TRUE(odd.value) << odd.error->ErrorMessage;
    EXPECT_TRUE(odd.value->exists);
    // The snapshot keeps the id the caller asked for, although the reply named the document "x".
    EXPECT_EQ(odd.value->id, "../a/b c");
    EXPECT_EQ(odd.value->data.at("TotalCoin"), DocValue("100"));
    // The expected path fits two steps. First "/" becomes "%2F" within the id, then the segment is
    // percent-encoded, which turns that into "%252F", each dot into "%2E" and the space into
    // "%20".
    const auto requests = server.Requests();
    EXPECT_EQ(requests.back().target, std::string(kRoot) + "/PlayerId/%2E%2E%252Fa%252Fb%20c")
        << "the id's '/' never reaches the path as a separator";
}

// The first commit is refused with ABORTED, so the database must read again, decide again and
// commit under a new transaction id.
TEST_F(NetworkDocumentDatabaseTest, AnAbortedTransactionIsRunAgainInItsRetryTransaction) {
    std::atomic<int> commits = 0;
    server.Handle([&commits](const ScriptedServer::Request& request) {
        if (request.path.ends_with(":batchGet")) {
            // The id shows which attempt a request belongs to: a first read gets "dHgx", and a
            // read that names an earlier transaction gets "dHgy".
            const std::string id =
                json::parse(request.body)["newTransaction"]["readWrite"].contains("retryTransaction")
                    ? "dHgy"
                    : "dHgx";
            // The transaction id arrives in an element of its own after the document, while the
            // next test puts it in the same element as the missing document. The database has to
            // accept both.
            return Reply(200, json::array({Found(kName, kCoins), {{"transaction", id}}}));
        }
        if (request.path.ends_with(":commit"))
            return ++commits == 1 ? Error(409, "ABORTED") : Reply(200, {{"writeResults", json::array()}});
        return Reply(200, json::object());
    });
    int decisions = 0;
    auto spent = Transaction([&decisions](const DocumentSnapshot& snapshot) {
        ++decisions;
        // Both attempts read 100, so the result is 100 - 40 = 60. Carrying the first attempt's
        // result into the second would give 20.
        const int coins = std::stoi(*snapshot.Field("TotalCoin")->AsText());
        return TransactionDecision::Update(DocMap{{"TotalCoin", DocValue(std::to_string(coins - 40))}});
    });
    ASSERT_TRUE(spent.value) << spent.error->ErrorMessage;
    EXPECT_EQ(decisions, 2);
    // The answer combines the decision with the document that was read: TotalCoin comes from the
    // update, Trophies from kCoins.
    EXPECT_EQ(spent.value->data.at("TotalCoin"), DocValue("60"));
    EXPECT_EQ(spent.value->data.at("Trophies"), DocValue(2)) << "an update keeps the other fields";

    const auto reads = Bodies(std::string(kRoot) + ":batchGet");
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(reads[0]["documents"], json({kName}));
    // The first read opens a read-write transaction with no conditions. The second names the
    // aborted one, "dHgx", as the transaction it retries.
    EXPECT_EQ(reads[0]["newTransaction"], json({{"readWrite", json::object()}}));
    EXPECT_EQ(reads[1]["newTransaction"]["readWrite"]["retryTransaction"], "dHgx");
    const auto written = Bodies(std::string(kRoot) + ":commit");
    ASSERT_EQ(written.size(), 2u);
    // The second commit must use the id from the second read, because the first transaction has
    // already been aborted.
    EXPECT_EQ(written[1]["transaction"], "dHgy");
    EXPECT_EQ(written[1]["writes"][0]["currentDocument"], json({{"exists", true}}));
    EXPECT_EQ(written[1]["writes"][0]["updateMask"]["fieldPaths"], json({"TotalCoin"}));
}

// Two ways to end in Aborted: the server refuses each commit until the attempts run out, or the
// decide function itself calls it off.
TEST_F(NetworkDocumentDatabaseTest, ATransactionGivesUpAfterItsAttemptsAndAbortsRollBack) {
    server.Handle([](const ScriptedServer::Request& request) {
        if (request.path.ends_with(":batchGet"))
            return Reply(200,
                         json::array({{{"missing", kName}, {"readTime", "t"}, {"transaction", "dHgx"}}}));
        if (request.path.ends_with(":commit")) return Error(409, "ABORTED");
        return Reply(200, json::object());
    });
    auto contended = Transaction([](const DocumentSnapshot&) {
        return TransactionDecision::Merge(DocMap{{"TotalCoin", DocValue("1")}});
    });
    ASSERT_TRUE(contended.error);
    EXPECT_EQ(contended.error->code, ErrorCode::Aborted);
    // Open() sets no number of attempts, so ten is the database's own limit. The count includes
    // the first try.
    EXPECT_EQ(server.Count(std::string(kRoot) + ":commit"), 10);

    // The scripted document is missing, so this takes the Abort branch, and its reason must show
    // up in the error message.
    auto refused = Transaction([](const DocumentSnapshot& snapshot) {
        return snapshot.exists ? TransactionDecision::Keep() : TransactionDecision::Abort("no wallet");
    });
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->code, ErrorCode::Aborted);
    EXPECT_NE(refused.error->ErrorMessage.find("no wallet"), std::string::npos);
    // The server counts from the start of the test, so a total still at 10 means the second
    // transaction added no commit.
    EXPECT_EQ(server.Count(std::string(kRoot) + ":commit"), 10) << "an aborted decision commits nothing";
    // The rollback may reach the server after the caller has its answer, so the queue is pumped
    // until it is seen.
    platform::testing::PumpUntil(queue, [&] { return server.Count(std::string(kRoot) + ":rollback") > 0; });
    EXPECT_EQ(Bodies(std::string(kRoot) + ":rollback").back(), json({{"transaction", "dHgx"}}));
}

TEST_F(NetworkDocumentDatabaseTest, AMoveCopiesAndDeletesInOneCommit) {
    const std::string from = "projects/pillar/databases/(default)/documents/PlayerId/Guest_A1";
    const std::string to = "projects/pillar/databases/(default)/documents/PlayerId/Robin_A1";
    // The target is listed before the source, the reverse of the order in the call, so the results
    // have to be matched by name and not by position.
    server.Handle([&](const ScriptedServer::Request& request) {
        if (request.path.ends_with(":batchGet"))
            return Reply(200, json::array({{{"missing", to}, {"readTime", "t"}, {"transaction", "dHgx"}},
                                           Found(from, kCoins)}));
        return Reply(200, {{"writeResults", json::array()}});
    });
    auto moved = Await<DocumentSnapshot>(queue, [&](auto onSuccess, auto onFailure) {
        database->Move("PlayerId", "Guest_A1", "Robin_A1", onSuccess, onFailure);
    });
    ASSERT_TRUE(moved.value) << moved.error->ErrorMessage;
    EXPECT_EQ(moved.value->id, "Robin_A1");
    EXPECT_EQ(moved.value->data.at("TotalCoin"), DocValue("100"));
    const auto commits = Bodies(std::string(kRoot) + ":commit");
    // Copy and delete travel in one commit, so they succeed or fail together and the document
    // cannot end up under both ids or under neither.
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(commits[0]["transaction"], "dHgx");
    ASSERT_EQ(commits[0]["writes"].size(), 2u);
    EXPECT_EQ(commits[0]["writes"][0]["update"]["name"], to);
    EXPECT_FALSE(commits[0]["writes"][0].contains("updateMask")) << "the new id is replaced, not merged";
    EXPECT_EQ(commits[0]["writes"][1], json({{"delete", from}}));
}

TEST_F(NetworkDocumentDatabaseTest, AListReadsEveryPageInIdOrder) {
    const std::string prefix = "projects/pillar/databases/(default)/documents/PlayerId/";
    server.Handle([&](const ScriptedServer::Request& request) {
        // A request without a page token gets the first page, and any token gets the last. The ids
        // are out of order both within a page and across the two.
        const auto token = request.params.find("pageToken");
        if (token == request.params.end())
            return Reply(200,
                         {{"documents",
                           {{{"name", prefix + "b"}, {"fields", kCoins}, {"createTime", "t"}},
                            {{"name", prefix + "a%2Fz"}, {"fields", json::object()}, {"createTime", "t"}}}},
                          {"nextPageToken", "page-2"}});
        // An absent parent of a subcollection: a name without fields or times.
        return Reply(200, {{"documents",
                            {{{"name", prefix + "a"}, {"fields", kCoins}, {"createTime", "t"}},
                             {{"name", prefix + "parent"}}}}});
    });
    auto listed = Await<std::vector<DocumentSnapshot>>(
        queue, [&](auto onSuccess, auto onFailure) { database->List("PlayerId", onSuccess, onFailure); });
    ASSERT_TRUE(listed.value) << listed.error->ErrorMessage;
    // The four entries give three ids: "parent" has no fields or times and is left out, "a%2Fz" is
    // decoded to "a/z", and "a" from the second page sorts to the front.
    std::vector<std::string> ids;
    for (const auto& document : *listed.value) ids.push_back(document.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"a", "a/z", "b"}));
    // The follow-up request repeats the page size along with the token from the first reply.
    EXPECT_EQ(server.Requests().back().params.find("pageToken")->second, "page-2");
    EXPECT_EQ(server.Requests().back().params.find("pageSize")->second, "2");
}

TEST_F(NetworkDocumentDatabaseTest, ARefusedTokenIsRefreshedOnce) {
    server.Handle([](const ScriptedServer::Request& request) {
        if (request.Header("Authorization") == "Bearer id-token-1") return Error(401, "UNAUTHENTICATED");
        return Reply(200, {{"name", kName}, {"fields", kCoins}});
    });
    auto read = Await<DocumentSnapshot>(
        queue, [&](auto onSuccess, auto onFailure) { database->Get("PlayerId", "p", onSuccess, onFailure); });
    ASSERT_TRUE(read.value) << read.error->ErrorMessage;
    // The first ask did not force a refresh and got the refused "id-token-1". The second did, and
    // "id-token-2" was accepted.
    EXPECT_EQ(tokenAsks, (std::vector<bool>{false, true}));

    server.Handle([](const ScriptedServer::Request&) { return Error(401, "UNAUTHENTICATED"); });
    auto refused = Await<DocumentSnapshot>(
        queue, [&](auto onSuccess, auto onFailure) { database->Get("PlayerId", "p", onSuccess, onFailure); });
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->code, ErrorCode::NotAuthenticated);
    // The second read adds two asks to the two above. A further retry would make the total larger
    // than 4.
    EXPECT_EQ(tokenAsks.size(), 4u) << "one fresh token, then the refusal stands";
}

struct BadReply {
    std::string name;
    ScriptedServer::Reply reply;
};
// GoogleTest finds this by the type's namespace and prints the case name, instead of dumping the
// bytes of a parameter that may hold a very long body.
void PrintTo(const BadReply& c, std::ostream* out) { *out << c.name; }

class DocumentBadReplies : public NetworkDocumentDatabaseTest,
                           public ::testing::WithParamInterface<BadReply> {};

// Gives the same bad reply to a read and to the batchGet of a transaction. Each must end in an
// error.
TEST_P(DocumentBadReplies, FailTheCallWithoutACrash) {
    server.Handle([](const ScriptedServer::Request&) { return GetParam().reply; });
    auto read = Await<DocumentSnapshot>(
        queue, [&](auto onSuccess, auto onFailure) { database->Get("PlayerId", "p", onSuccess, onFailure); });
    ASSERT_TRUE(read.error) << "a bad document was taken";
    EXPECT_NE(read.error->ErrorMessage.find("document database"), std::string::npos)
        << read.error->ErrorMessage;
    int decisions = 0;
    auto transaction = Transaction([&decisions](const DocumentSnapshot&) {
        ++decisions;
        return TransactionDecision::Keep();
    });
    ASSERT_TRUE(transaction.error) << "a bad batchGet was taken";
    // The decide function must not run on a document that could not be read, or it would decide on
    // made-up data.
    EXPECT_EQ(decisions, 0);
}

// Takes the body as text, so it can hold what json::dump could not produce, and leaves the status
// at its default.
ScriptedServer::Reply Raw(const std::string& body) {
    ScriptedServer::Reply reply;
    reply.body = body;
    return reply;
}

// Huge is a well-formed document that fails by its size alone. DeeplyNested is balanced, and its
// 10000 characters stay under the size option, so it tests depth. The name function must give
// unique names of letters, digits or underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(
    Cases, DocumentBadReplies,
    ::testing::Values(BadReply{"Truncated", Raw(R"({"name":"x","fields":{"a":{"integerValue":"1"})")},
                      BadReply{"WrongValueType", Raw(R"({"name":"x","fields":{"a":{"integerValue":[1]}}})")},
                      BadReply{"FieldsNotAnObject", Raw(R"({"name":"x","fields":[]})")},
                      BadReply{"NotJson", Raw("<html></html>")},
                      BadReply{"Huge", Raw(R"({"name":"x","fields":{"a":{"stringValue":")" +
                                           std::string(100000, 'a') + R"("}}})")},
                      BadReply{"DeeplyNested", Raw(std::string(5000, '[') + std::string(5000, ']'))}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace platform::docdb
