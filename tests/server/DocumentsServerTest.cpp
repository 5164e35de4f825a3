/*
 * Tests the document API over HTTP: access rules, bearer tokens, commits with preconditions and
 * transforms, transactions, paged lists and queries. The fixture builds paths and names and wraps
 * the read, commit and retry cycle that the coin tests are made of. Steps of one test are spread
 * over two servers sharing a database, so documents and transactions must be visible to both. Some
 * tests move to a project of their own, which keeps their documents apart.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <pqxx/pqxx>
#include <thread>
#include <vector>

#include "server/Jwt.h"
#include "server/TestServer.h"

namespace server::testing {
namespace {

using Json = nlohmann::json;

class DocumentsServer : public ServerTest {
protected:
    // Root and Name read this at each call, so a test that wants its own project must assign it
    // before it builds a name. The tests that do so call as the operator; those with player tokens
    // stay on the default.
    std::string project = kProject;

    std::string Root() const { return "/v1/projects/" + project + "/databases/(default)/documents"; }
    // The resource name used inside request bodies. It is Root without the leading `/v1/`, plus
    // the document's path; mixing up the two gives a name that does not parse.
    std::string Name(const std::string& path) const {
        return "projects/" + project + "/databases/(default)/documents/" + path;
    }
    // Here the operator's key goes in as a bearer token, in the same header as a player's ID
    // token, and not as `X-SecretKey`.
    httplib::Headers Operator() const { return Bearer(servers.secretKey); }

    // Sends the writes as one commit, which is applied as a whole or not at all. Without a
    // transaction the field is left out and the commit depends on no earlier read.
    Reply Commit(const std::string& base, const httplib::Headers& auth, const std::vector<Json>& writes,
                 const std::string& transaction = {}) {
        Json body = {{"writes", Json(writes)}};
        if (!transaction.empty()) body["transaction"] = transaction;
        return Post(base, Root() + ":commit", body, auth);
    }
    // Has neither a mask nor a precondition, so it goes through whether or not the document exists
    // already.
    static Json Set(const std::string& name, const Json& fields) {
        return {{"update", {{"name", name}, {"fields", fields}}}};
    }
    static Json Int(long long value) { return {{"integerValue", std::to_string(value)}}; }
    // `at` throws when the field is missing or holds another type, so a wrong document fails the
    // test instead of counting as 0.
    static long long IntOf(const Json& fields, const char* field) {
        return std::stoll(fields.at(field).at("integerValue").get<std::string>());
    }

    // batchGet opening a read-write transaction: the transaction and the document's fields (null when
    // missing).
    std::pair<std::string, Json> ReadInTransaction(const std::string& base, const httplib::Headers& auth,
                                                   const std::string& name) {
        const Reply read =
            Post(base, Root() + ":batchGet",
                 {{"documents", {name}}, {"newTransaction", {{"readWrite", Json::object()}}}}, auth);
        EXPECT_EQ(read.status, 200) << read.raw;
        // An error comes back as an object, not an array. The caller then gets an empty
        // transaction and null fields, with the failure already recorded by the check above.
        if (!read.body.is_array() || read.body.empty()) return {};
        // One document was asked for, so the first element carries both the new transaction and
        // the result; it has `found` only if the document exists.
        const Json& first = read.body[0];
        return {first.value("transaction", ""), first.contains("found") ? first["found"]["fields"] : Json()};
    }

    // Adds `amount` coins (a purchase when negative, refused below zero) as the wallet does: read in a
    // transaction, commit the new balance, run again on ABORTED. Returns whether it committed.
    bool ChangeCoins(const std::string& base, const httplib::Headers& auth, const std::string& name,
                     int amount) {
        for (int attempt = 0; attempt < 50; ++attempt) {
            // The balance is read again in each attempt. Retrying with the old one would write
            // over the change that caused the abort.
            const auto [transaction, fields] = ReadInTransaction(base, auth, name);
            // A wallet that does not exist yet counts as empty.
            const long long balance = fields.is_object() ? IntOf(fields, "TotalCoin") : 0;
            if (balance + amount < 0) {
                // Nothing will be committed, so the transaction opened by the read is ended here
                // rather than left open.
                Post(base, Root() + ":rollback", {{"transaction", transaction}}, auth);
                return false;
            }
            // Writes the new total, not a difference. That is correct only because the commit
            // fails if the document has changed since the read: two clients both reading 10 could
            // otherwise both write 12.
            const Reply committed =
                Commit(base, auth, {Set(name, {{"TotalCoin", Int(balance + amount)}})}, transaction);
            if (committed.status == 200) return true;
            // A conflict is the only acceptable reason for a failed commit. Another status is
            // recorded as a failure, and the loop still goes on to its next attempt.
            EXPECT_EQ(committed.status, 409) << committed.raw;
            EXPECT_EQ(committed.body["error"].value("status", ""), "ABORTED") << committed.raw;
        }
        // Fifty conflicts in a row end the loop, so a server that aborts each commit makes the
        // test fail instead of hang.
        ADD_FAILURE() << "a coin change never committed";
        return false;
    }
};

TEST_F(DocumentsServer, PlayersWriteOnlyTheirOwnDocumentsAndReadWhatTheGameReads) {
    const Player me = NewPlayerWithAccount(servers.url);
    const Player other = NewPlayerWithAccount(servers.url);
    struct PathCase {
        std::string path;
        bool read;
        bool write;
    };
    // A document in `PlayerId` belongs to the player whose id follows the underscore, together
    // with what lies below it. The id alone, without a name and underscore, is not enough, and
    // neither is the id with an extra "x". In `PlayerNames` the id is the whole name.
    const PathCase cases[] = {
        {"PlayerId/Ann_" + me.playFabId, true, true},
        {"PlayerId/Ann_" + me.playFabId + "/Bottles/b1", true, true},
        {"PlayerNames/" + me.playFabId, true, true},
        {"PlayerId/Ann_" + other.playFabId, true, false},
        {"PlayerId/" + me.playFabId, true, false},
        {"PlayerId/Ann_" + me.playFabId + "x", true, false},
        {"PlayerNames/" + other.playFabId, true, false},
        {"Catalog/Items", true, false},
        {"OurGame/Games", true, false},
        {"Secrets/" + me.playFabId, false, false},
    };
    for (const PathCase& c : cases) {
        const Reply written = Commit(servers.url, Bearer(me.idToken), {Set(Name(c.path), {{"a", Int(1)}})});
        EXPECT_EQ(written.status, c.write ? 200 : 403) << c.path << ": " << written.raw;
        if (!c.write) {
            EXPECT_EQ(written.body["error"].value("status", ""), "PERMISSION_DENIED") << c.path;
        }
        // The operator writes 2 in each case, whether or not the player's write was accepted. The
        // document therefore exists for the read below, so a 403 there is about permission, and
        // the value read cannot be the player's own 1.
        ASSERT_EQ(Commit(servers.url2, Operator(), {Set(Name(c.path), {{"a", Int(2)}})}).status, 200)
            << c.path;
        const Reply read = Send(servers.url2, "GET", Root() + "/" + c.path, "", "", Bearer(me.idToken));
        EXPECT_EQ(read.status, c.read ? 200 : 403) << c.path << ": " << read.raw;
        if (c.read) {
            EXPECT_EQ(IntOf(read.body["fields"], "a"), 2) << c.path;
        }
    }
    // An account tied to no player has no documents of its own.
    const Reply loose = Post(servers.url, "/v1/accounts:signUp?key=test", {{"returnSecureToken", true}});
    // The token is valid, so the answer is 403 and not 401: the account is known but has no player
    // behind it.
    EXPECT_EQ(Commit(servers.url, Bearer(loose.body.value("idToken", "")),
                     {Set(Name("PlayerId/Ann_" + me.playFabId), {{"a", Int(3)}})})
                  .status,
              403);
    // A refused write inside a commit takes the whole commit with it.
    const Reply mixed = Commit(servers.url, Bearer(me.idToken),
                               {Set(Name("PlayerId/Ann_" + me.playFabId), {{"a", Int(9)}}),
                                Set(Name("PlayerId/Ann_" + other.playFabId), {{"a", Int(9)}})});
    EXPECT_EQ(mixed.status, 403);
    // 2 is what the operator left in the loop above. A 9 would mean that the permitted first write
    // was kept although the second was refused.
    EXPECT_EQ(IntOf(Send(servers.url, "GET", Root() + "/PlayerId/Ann_" + me.playFabId, "", "", Operator())
                        .body["fields"],
                    "a"),
              2);
}

TEST_F(DocumentsServer, TheBearerTokenIsCheckedOnEveryCall) {
    const Player me = NewPlayerWithAccount(servers.url);
    const std::string path = "PlayerId/Ann_" + me.playFabId;
    // A correctly signed token that has expired: signed with the database's own key.
    pqxx::connection connection(servers.database);
    pqxx::work tx(connection);
    // Takes the newest signing key, with `kid` deciding between keys of the same age.
    const pqxx::row key =
        tx.exec1("SELECT kid, private_pem FROM signing_keys ORDER BY created_us DESC, kid LIMIT 1");
    const Jwt jwt(key[0].as<std::string>(), key[1].as<std::string>());
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // Only the expiry varies. With `now - 10` the token ran out ten seconds ago although it was
    // issued two hours back and its signature is right.
    const auto claims = [&](long long exp) {
        return Json{{"aud", kProject}, {"sub", "nobody"}, {"iat", now - 7200}, {"exp", exp}};
    };
    std::string tampered = me.idToken;
    // Replaces a character in the middle with one that is sure to differ. The last character would
    // be a poor choice, since in base64url some of its bits may carry no data.
    tampered[tampered.size() / 2] = tampered[tampered.size() / 2] == 'A' ? 'B' : 'A';
    // Three parts as in a real token: another header, the first 20 characters of the real payload,
    // and an empty signature.
    const std::string unsignedToken =
        "eyJhbGciOiJub25lIn0." + me.idToken.substr(me.idToken.find('.') + 1, 20) + ".";
    // The last one is the player's session ticket, which is good for the backend's client calls
    // but is not an ID token.
    const std::string refused[] = {
        "",       "garbage", tampered, unsignedToken, jwt.Sign(claims(now - 10)), servers.secretKey + "x",
        me.ticket};
    for (const std::string& token : refused) {
        // The empty entry means no authorization header at all, not a header with an empty token.
        const httplib::Headers auth = token.empty() ? httplib::Headers{} : Bearer(token);
        const Reply read = Send(servers.url, "GET", Root() + "/" + path, "", "", auth);
        EXPECT_EQ(read.status, 401) << token << ": " << read.raw;
        EXPECT_EQ(read.body["error"].value("status", ""), "UNAUTHENTICATED") << token;
        EXPECT_EQ(Commit(servers.url, auth, {Set(Name(path), {{"a", Int(1)}})}).status, 401) << token;
    }
    // 404 rather than 401 shows that the token was accepted, and also that none of the refused
    // commits above created the document.
    EXPECT_EQ(Send(servers.url, "GET", Root() + "/" + path, "", "", Bearer(me.idToken)).status, 404)
        << "the real token reads (the document is missing)";
}

TEST_F(DocumentsServer, CommitsApplyPreconditionsMasksAndTransformsInOrder) {
    project = Unique("commits");
    const std::string name = Name("Wallets/w1");
    const auto commit = [&](const std::vector<Json>& writes) {
        return Commit(servers.url, Operator(), writes);
    };
    // Three fields for three fates in the merge below: `coins` is transformed, `keep` stays as it
    // is, and `gone` is deleted.
    ASSERT_EQ(
        commit({Set(name, {{"coins", Int(5)}, {"keep", {{"stringValue", "k"}}}, {"gone", Int(1)}})}).status,
        200);
    struct WriteCase {
        std::string what;
        Json write;
        int status;
        std::string error;
    };
    // Each of these must leave the document as it was. The first and third carry no fields and no
    // mask, so if their preconditions were ignored they would empty it, and the sums below start
    // from the 5 coins stored above.
    const WriteCase cases[] = {
        {"create of an existing document",
         Json{{"update", {{"name", name}}}, {"currentDocument", {{"exists", false}}}}, 409, "ALREADY_EXISTS"},
        {"update of a missing document",
         Json{{"update", {{"name", Name("Wallets/none")}}}, {"currentDocument", {{"exists", true}}}}, 404,
         "NOT_FOUND"},
        {"stale update time",
         Json{{"update", {{"name", name}}}, {"currentDocument", {{"updateTime", "2001-01-01T00:00:00Z"}}}},
         400, "FAILED_PRECONDITION"},
        {"unknown transform",
         Json{{"update", {{"name", name}}},
              {"updateMask", Json::object()},
              {"updateTransforms", {{{"fieldPath", "coins"}, {"square", Int(2)}}}}},
         400, "INVALID_ARGUMENT"},
    };
    for (const WriteCase& c : cases) {
        const Reply reply = commit({c.write});
        EXPECT_EQ(reply.status, c.status) << c.what << ": " << reply.raw;
        EXPECT_EQ(reply.body["error"].value("status", ""), c.error) << c.what;
    }
    // A mask keeps unnamed fields and deletes named ones the body leaves out; transforms then apply to the
    // stored values in order.
    const Reply merged =
        commit({{{"update", {{"name", name}, {"fields", {{"added", Int(7)}}}}},
                 {"updateMask", {{"fieldPaths", {"added", "gone", "nested.deep"}}}},
                 {"updateTransforms",
                  {{{"fieldPath", "coins"}, {"increment", Int(10)}},
                   {{"fieldPath", "coins"}, {"maximum", Int(12)}},
                   {{"fieldPath", "fresh"}, {"increment", {{"doubleValue", 1.5}}}},
                   {{"fieldPath", "tags"}, {"appendMissingElements", {{"values", {Int(1), Int(2)}}}}},
                   {{"fieldPath", "tags"}, {"removeAllFromArray", {{"values", {Int(1)}}}}},
                   {{"fieldPath", "at"}, {"setToServerValue", 1}}}},
                 {"currentDocument", {{"exists", true}}}}});
    ASSERT_EQ(merged.status, 200) << merged.raw;
    // One result for each transform, in the order sent. `coins` goes from 5 to 15 with the
    // increment and stays there, as the maximum of 15 and 12 is 15.
    const Json results = merged.body["writeResults"][0]["transformResults"];
    ASSERT_EQ(results.size(), 6u) << merged.raw;
    EXPECT_EQ(results[0], Int(15));
    EXPECT_EQ(results[1], Int(15));
    // Read through the other server, so the result must have reached the database.
    const Reply stored = Send(servers.url2, "GET", Root() + "/Wallets/w1", "", "", Operator());
    const Json& fields = stored.body["fields"];
    EXPECT_EQ(IntOf(fields, "coins"), 15);
    EXPECT_EQ(IntOf(fields, "added"), 7);
    EXPECT_EQ(fields["keep"]["stringValue"], "k");
    // The mask names `gone` but the body gives it no value, which deletes it; `keep` is in neither
    // and survives.
    EXPECT_FALSE(fields.contains("gone"));
    EXPECT_EQ(fields["fresh"]["doubleValue"], 1.5);
    // The two array transforms build on each other: the missing field first becomes [1, 2], then
    // loses the 1. In the opposite order the 1 would still be there.
    EXPECT_EQ(fields["tags"]["arrayValue"]["values"], Json::array({Int(2)}));
    // The server time set by the transform, the commit time in the reply and the document's update
    // time are all the same instant.
    EXPECT_EQ(fields["at"]["timestampValue"], merged.body["commitTime"]);
    EXPECT_EQ(stored.body["updateTime"], merged.body["commitTime"]);
    // The update time just read is the one precondition that passes.
    EXPECT_EQ(
        commit({{{"delete", name}, {"currentDocument", {{"updateTime", stored.body["updateTime"]}}}}}).status,
        200);
    EXPECT_EQ(Send(servers.url, "GET", Root() + "/Wallets/w1", "", "", Operator()).status, 404);
}

TEST_F(DocumentsServer, TwoClientsAddingAndBuyingThroughTwoServersEndWithTheExactBalance) {
    const Player me = NewPlayerWithAccount(servers.url);
    const std::string name = Name("PlayerId/Racer_" + me.playFabId);
    ASSERT_EQ(Commit(servers.url, Bearer(me.idToken), {Set(name, {{"TotalCoin", Int(10)}})}).status, 200);
    constexpr int kChanges = 15;
    std::atomic<int> bought{0};
    std::thread adder([&] {
        // Adding can never take the balance below zero, so false here could only mean that the
        // attempts ran out.
        for (int i = 0; i < kChanges; ++i) EXPECT_TRUE(ChangeCoins(servers.url, Bearer(me.idToken), name, 2));
    });
    std::thread buyer([&] {
        // A purchase that finds fewer than 3 coins is refused and not counted, so the number
        // bought depends on how the two threads interleave.
        for (int i = 0; i < kChanges; ++i)
            bought += ChangeCoins(servers.url2, Bearer(me.idToken), name, -3) ? 1 : 0;
    });
    // Both threads must be done before the balance is read and compared with `bought`.
    adder.join();
    buyer.join();
    const Reply stored =
        Send(servers.url, "GET", Root() + "/PlayerId/Racer_" + me.playFabId, "", "", Bearer(me.idToken));
    ASSERT_EQ(stored.status, 200) << stored.raw;
    // Holds for any interleaving: 10 coins and 30 added, less 3 for each purchase. At most 13 of
    // the 15 purchases fit (40 - 39 = 1). One lost update on either side breaks the equality.
    EXPECT_EQ(IntOf(stored.body["fields"], "TotalCoin"), 10 + 2 * kChanges - 3 * bought.load());
    // The 10 coins at the start cover the first purchase even if the adder has not run yet, so
    // none at all would mean that buying does not work.
    EXPECT_GT(bought.load(), 0);
}

TEST_F(DocumentsServer, ATransactionWhoseReadChangedIsAbortedAndARerunCommits) {
    project = Unique("aborts");
    const std::string name = Name("Wallets/w");
    ASSERT_EQ(Commit(servers.url, Operator(), {Set(name, {{"TotalCoin", Int(1)}})}).status, 200);
    // Opens the transaction while the balance is 1; what follows depends on this read coming
    // before the other server's commit.
    const auto [transaction, fields] = ReadInTransaction(servers.url, Operator(), name);
    ASSERT_FALSE(transaction.empty());
    // A plain commit outside any transaction is enough to make the earlier read stale.
    ASSERT_EQ(Commit(servers.url2, Operator(), {Set(name, {{"TotalCoin", Int(50)}})}).status, 200);
    const Reply stale = Commit(servers.url, Operator(), {Set(name, {{"TotalCoin", Int(2)}})}, transaction);
    EXPECT_EQ(stale.status, 409) << stale.raw;
    EXPECT_EQ(stale.body["error"].value("status", ""), "ABORTED");
    // A document read as missing counts too: made by someone else before the commit, the commit fails.
    const std::string missing = Name("Wallets/new");
    const auto [second, none] = ReadInTransaction(servers.url, Operator(), missing);
    EXPECT_TRUE(none.is_null());
    ASSERT_EQ(Commit(servers.url2, Operator(), {Set(missing, {{"TotalCoin", Int(1)}})}).status, 200);
    EXPECT_EQ(Commit(servers.url, Operator(), {Set(missing, {{"TotalCoin", Int(9)}})}, second).status, 409);

    const auto [rerun, current] = ReadInTransaction(servers.url2, Operator(), name);
    // 50 is the other server's value, so the aborted write of 2 left no trace.
    EXPECT_EQ(IntOf(current, "TotalCoin"), 50);
    EXPECT_EQ(Commit(servers.url, Operator(), {Set(name, {{"TotalCoin", Int(51)}})}, rerun).status, 200);
    EXPECT_EQ(Commit(servers.url, Operator(), {Set(name, {{"TotalCoin", Int(52)}})}, rerun).status, 409)
        << "a committed transaction is gone";
    const auto [rolledBack, unused] = ReadInTransaction(servers.url, Operator(), name);
    // Rolled back through one server, then refused by the other: a transaction belongs to the
    // database both share, not to the server that opened it.
    EXPECT_EQ(Post(servers.url2, Root() + ":rollback", {{"transaction", rolledBack}}, Operator()).status,
              200);
    EXPECT_EQ(Commit(servers.url, Operator(), {Set(name, {{"TotalCoin", Int(0)}})}, rolledBack).status, 409);
}

TEST_F(DocumentsServer, ListsPageInIdOrderWithAbsentParentsAndQueriesFilterAndOrder) {
    project = Unique("lists");
    std::vector<Json> writes;
    // Written out of order, so the sorted list below cannot be the order of insertion. The scores
    // follow the letters, from 0 for `a` to 4 for `e`.
    for (const char* id : {"b", "a", "d", "c", "e"}) {
        writes.push_back(Set(Name(std::string("Scores/") + id),
                             {{"score", Int(id[0] - 'a')}, {"kind", {{"stringValue", "x"}}}}));
    }
    // Creates a document below `Scores/absent` but none at that path itself. With `showMissing`
    // the list must report the parent all the same, without fields.
    writes.push_back(Set(Name("Scores/absent/Sub/s1"), {{"score", Int(99)}}));
    ASSERT_EQ(Commit(servers.url, Operator(), writes).status, 200);

    std::vector<std::string> seen;
    std::string token;
    // Six entries at two a page need three pages. The limit of ten ends the loop if the server
    // keeps handing out tokens.
    for (int page = 0; page < 10; ++page) {
        const Reply listed = Send(
            servers.url2, "GET",
            Root() + "/Scores?pageSize=2&showMissing=true" + (token.empty() ? "" : "&pageToken=" + token), "",
            "", Operator());
        ASSERT_EQ(listed.status, 200) << listed.raw;
        for (const Json& document : listed.body.value("documents", Json::array())) {
            const std::string full = document["name"];
            // Keeps the last segment of the name and marks an entry without fields with "?", so
            // one list shows both the order and which parents are absent.
            seen.push_back(full.substr(full.rfind('/') + 1) + (document.contains("fields") ? "" : "?"));
        }
        token = listed.body.value("nextPageToken", "");
        if (token.empty()) break;
    }
    // The absent parent takes its place by id among the real documents and counts towards the page
    // size like them.
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "absent?", "b", "c", "d", "e"}));

    // Operators and directions as numbers, as clients send them with the integer enum encoding.
    const Reply queried = Post(
        servers.url, Root() + ":runQuery?$alt=json;enum-encoding=int",
        {{"structuredQuery",
          {{"from", {{{"collectionId", "Scores"}}}},
           {"where",
            {{"compositeFilter",
              {{"op", 1},
               {"filters",
                {{{"fieldFilter",
                   {{"field", {{"fieldPath", "kind"}}}, {"op", 5}, {"value", {{"stringValue", "x"}}}}}},
                 {{"fieldFilter", {{"field", {{"fieldPath", "score"}}}, {"op", 4}, {"value", Int(1)}}}}}}}}}},
           {"orderBy", {{{"field", {{"fieldPath", "score"}}}, {"direction", 2}}}},
           {"limit", 3}}}},
        Operator());
    ASSERT_EQ(queried.status, 200) << queried.raw;
    std::vector<long long> scores;
    // The limit of 3 leaves the highest scores, 4, 3 and 2. The document with 99 lies in the
    // collection `Sub` below `Scores`, so it must not appear at the top.
    for (const Json& element : queried.body) scores.push_back(IntOf(element["document"]["fields"], "score"));
    EXPECT_EQ(scores, (std::vector<long long>{4, 3, 2}));
    const Reply empty = Post(servers.url, Root() + ":runQuery",
                             {{"structuredQuery", {{"from", {{{"collectionId", "Nothing"}}}}}}}, Operator());
    ASSERT_EQ(empty.status, 200) << empty.raw;
    // A query without results still answers with one element that holds only the read time. A
    // reader of the stream has to look for `document` before using it.
    ASSERT_EQ(empty.body.size(), 1u);
    EXPECT_TRUE(empty.body[0].contains("readTime"));
    EXPECT_FALSE(empty.body[0].contains("document"));
}

TEST_F(DocumentsServer, MalformedRequestsGetACleanError) {
    project = Unique("malformed");
    struct BodyCase {
        std::string verb;
        std::string body;
    };
    const std::string name = Name("C/d");
    // Each body breaks one thing: the JSON itself, the shape of a list, the project in a name, a
    // value, a name that stops at the collection, a mask path with an empty segment, an unknown
    // transaction, an unknown operator, or a query without a collection.
    const BodyCase cases[] = {
        {":commit", "{not json"},
        {":commit", R"({"writes":{"update":1}})"},
        {":commit", R"({"writes":[{"update":{"name":"projects/other/databases/(default)/documents/C/d"}}]})"},
        {":commit",
         R"({"writes":[{"update":{"name":")" + name + R"(","fields":{"a":{"integerValue":"12x"}}}}]})"},
        {":commit", R"({"writes":[{"update":{"name":")" + name +
                        R"(","fields":{"a":{"arrayValue":{"values":[{"arrayValue":{}}]}}}}}]})"},
        {":commit", R"({"writes":[{"update":{"name":")" + name + R"(","fields":{"a":{"mystery":1}}}}]})"},
        {":commit", R"({"writes":[{"update":{"name":")" + Name("C") + R"("}}]})"},
        {":commit",
         R"({"writes":[{"update":{"name":")" + name + R"("},"updateMask":{"fieldPaths":["a..b"]}}]})"},
        {":batchGet", R"({"documents":"C/d"})"},
        {":batchGet", R"({"documents":[")" + name + R"("],"transaction":"nope"})"},
        {":runQuery",
         R"({"structuredQuery":{"from":[{"collectionId":"C"}],"where":{"fieldFilter":{"op":77}}}})"},
        {":runQuery", R"({"structuredQuery":{"from":[]}})"},
    };
    for (const BodyCase& c : cases) {
        // Sent as raw text, since one body is not JSON, and as the operator, so that a refusal
        // comes from the body and not from a lack of rights.
        const Reply reply =
            Send(servers.url, "POST", Root() + c.verb, c.body, "application/json", Operator());
        EXPECT_GE(reply.status, 400) << c.body;
        // The upper bound matters as much as the lower one: a 5xx would mean that the bad input
        // was taken for a failure of the server.
        EXPECT_LT(reply.status, 500) << c.body << ": " << reply.raw;
        ASSERT_TRUE(reply.body.is_object()) << c.body << ": " << reply.raw;
        EXPECT_FALSE(reply.body["error"].value("status", "").empty()) << c.body;
    }
    // Several of the bodies name exactly this document, so 404 shows that none of them was stored
    // in part before being refused.
    EXPECT_EQ(Send(servers.url, "GET", Root() + "/C/d", "", "", Operator()).status, 404)
        << "nothing was written";
}

}  // namespace
}  // namespace server::testing
