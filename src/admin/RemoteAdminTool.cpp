/*
 * Carries out operator commands against a server and turns its asynchronous calls into blocking
 * ones. Document commands go through the document database client, and backend commands through
 * Operator, which posts JSON and unwraps the reply; both share one HTTP client and one queue. A
 * command starts its call with callbacks that fill a local answer, lets Wait run the queue until
 * that answer is there, then prints JSON or reports the failure. Lists are gathered whole before
 * printing, so a failure part way leaves no partial JSON on the output.
 */
#include "admin/RemoteAdminTool.h"

#include <chrono>
#include <ostream>
#include <utility>

#include "admin/AdminTool.h"
#include "admin/DocumentToWrite.h"
#include "platform/network/UrlText.h"
#include "platform/network/WireJson.h"

namespace admin {
namespace {

using nlohmann::json;
using platform::docdb::DocumentSnapshot;

// Applies to a single wait, not a whole command: a listing of several pages may take this long for
// each page.
constexpr std::chrono::seconds kLongestWait{60};

// A document that does not exist has no "data" key at all, which tells it apart from one that
// exists but is empty.
json SnapshotJson(const std::string& collection, const DocumentSnapshot& snapshot) {
    json out = {{"collection", collection}, {"id", snapshot.id}, {"exists", snapshot.exists}};
    if (snapshot.exists) out["data"] = platform::docdb::DocMapToJson(snapshot.data);
    return out;
}

// The answer of one document call, run to its end.
template <class T>
struct Answer {
    std::optional<T> value;
    std::optional<platform::ServiceError> error;
    // Either callback ends the wait. Callers test `error` first and read `value` only after that.
    bool Done() const { return value || error; }
};

}  // namespace

// The queue is declared before the HTTP client and the document database in the class, so it is
// built before they receive it and destroyed after them. Keep that order when adding members.
RemoteAdminTool::RemoteAdminTool(const std::string& serverUrl, std::string secretKey, std::ostream& out,
                                 std::ostream& err)
    : serverUrl_(platform::network::TrimmedBase(serverUrl)),
      secretKey_(std::move(secretKey)),
      out_(out),
      err_(err),
      http_(std::make_shared<engine::CurlHttpClient>(queue_)) {
    platform::docdb::NetworkDocumentDatabase::Options options;
    options.documentsUrl = serverUrl_;
    options.projectId = "pillarhop";
    // The operator's key is the bearer token of every document request, never an expiring one.
    options.idToken = [key = secretKey_](
                          bool, const platform::SuccessCallback<platform::accounts::IdToken>& onSuccess,
                          const platform::FailureCallback&) {
        // The expiry is counted from the moment of each request for a token, so the key is
        // presented with a full day left however long the tool has run. The key is copied into the
        // function, which therefore does not refer back to this object.
        onSuccess({key, std::chrono::system_clock::now() + std::chrono::hours(24)});
    };
    documents_ =
        std::make_unique<platform::docdb::NetworkDocumentDatabase>(queue_, http_, std::move(options));
}

RemoteAdminTool::~RemoteAdminTool() = default;

// Running the queue on the calling thread is what lets the callbacks fill in the answer. The
// steady clock keeps the limit unaffected by changes to the system time.
bool RemoteAdminTool::Wait(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kLongestWait;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        queue_.WaitForWork(std::chrono::milliseconds(50));
        queue_.Drain();
    }
    // Asked once more because the last drain may have brought the answer just as the deadline
    // passed.
    return done();
}

// Returns the failure status so that a command can report and leave in one statement. Operator
// uses it for the message alone and signals failure with an empty result.
int RemoteAdminTool::Failed(const std::string& why) {
    err_ << "pillarhop-admin: " << why << '\n';
    return kExitFailed;
}

// Each path to an empty result has already written its reason, so callers just return kExitFailed
// without a second message.
std::optional<json> RemoteAdminTool::Operator(const std::string& path, const json& body) {
    engine::HttpRequest request;
    request.method = "POST";
    request.url = serverUrl_ + path;
    request.headers = {{"Content-Type", "application/json"}, {"X-SecretKey", secretKey_}};
    request.body = body.dump();
    std::optional<engine::HttpResponse> reply;
    http_->Send(std::move(request), [&reply](engine::HttpResponse response) { reply = std::move(response); });
    if (!Wait([&reply] { return reply.has_value(); })) {
        Failed(serverUrl_ + " did not answer " + path);
        return std::nullopt;
    }
    // An answer can come without a response from the server, as when the connection fails; the
    // transport's own error is reported then, as there is no body to read.
    if (!reply->Arrived()) {
        Failed(serverUrl_ + " is unreachable: " + reply->error);
        return std::nullopt;
    }
    try {
        const json parsed = platform::network::ParseWireJson(reply->body);
        // Success is judged by the body, not the HTTP status: it must be an object with "data" and
        // without "error". The status appears only in the message of a refusal.
        if (parsed.is_object() && parsed.contains("data") && !parsed.contains("error"))
            return parsed.at("data");
        // A reply that is valid JSON but not an object has no message to look up, so the refusal
        // is reported with the status alone.
        const std::string message =
            parsed.is_object() ? platform::network::TextOr(parsed, "errorMessage") : "";
        Failed(path + " refused (HTTP " + std::to_string(reply->status) + ")" +
               (message.empty() ? "" : ": " + message));
    } catch (const platform::network::WireFormatError& error) {
        Failed(path + ": " + error.what());
    }
    return std::nullopt;
}

// A missing document is printed with "exists": false and still ends in failure, so scripts can go
// by either the output or the status.
int RemoteAdminTool::DocGet(const std::string& collection, const std::string& id) {
    Answer<DocumentSnapshot> answer;
    documents_->Get(
        collection, id, [&answer](const DocumentSnapshot& snapshot) { answer.value = snapshot; },
        [&answer](const platform::ServiceError& error) { answer.error = error; });
    if (!Wait([&answer] { return answer.Done(); })) return Failed("the document database did not answer");
    if (answer.error) return Failed(answer.error->ErrorMessage);
    out_ << SnapshotJson(collection, *answer.value).dump(2) << '\n';
    if (!answer.value->exists) return Failed("no document " + collection + "/" + id);
    return kExitOk;
}

// An empty collection prints [] and succeeds, unlike the reading of a single missing document.
int RemoteAdminTool::DocList(const std::string& collection) {
    Answer<std::vector<DocumentSnapshot>> answer;
    documents_->List(
        collection, [&answer](const std::vector<DocumentSnapshot>& documents) { answer.value = documents; },
        [&answer](const platform::ServiceError& error) { answer.error = error; });
    if (!Wait([&answer] { return answer.Done(); })) return Failed("the document database did not answer");
    if (answer.error) return Failed(answer.error->ErrorMessage);
    json list = json::array();
    for (const DocumentSnapshot& snapshot : *answer.value) list.push_back(SnapshotJson(collection, snapshot));
    out_ << list.dump(2) << '\n';
    return kExitOk;
}

int RemoteAdminTool::DocSet(const std::string& collection, const std::string& id, const std::string& text,
                            bool merge, bool force) {
    // Checked before anything is sent, so a refused document leaves the server as it was. The
    // reason is already written, and the status marks it as the operator's mistake.
    const auto data = DocumentToWrite(collection, id, text, force, err_);
    if (!data) return kExitBadArguments;
    Answer<platform::EmptyResult> written;
    documents_->Set(
        collection, id, *data,
        merge ? platform::docdb::SetOptions::Merge : platform::docdb::SetOptions::Overwrite,
        [&written](const platform::EmptyResult& done) { written.value = done; },
        [&written](const platform::ServiceError& error) { written.error = error; });
    if (!Wait([&written] { return written.Done(); })) return Failed("the document database did not answer");
    if (written.error) {
        err_ << "pillarhop-admin: " << written.error->ErrorMessage << '\n';
        // A document the database itself rejects as invalid gets the same status as one refused
        // locally, apart from failures of the server or the connection.
        return written.error->code == platform::ErrorCode::InvalidArgument ? kExitBadArguments : kExitFailed;
    }
    // Reads the document back, so a merge prints the combined result rather than just the fields
    // sent. The command's status is then that of the read.
    return DocGet(collection, id);
}

int RemoteAdminTool::DocDelete(const std::string& collection, const std::string& id) {
    // The delete call's answer carries no data, so the document is read first to learn whether
    // there is one to delete.
    Answer<DocumentSnapshot> existing;
    documents_->Get(
        collection, id, [&existing](const DocumentSnapshot& snapshot) { existing.value = snapshot; },
        [&existing](const platform::ServiceError& error) { existing.error = error; });
    Wait([&existing] { return existing.Done(); });
    Answer<platform::EmptyResult> erased;
    documents_->Delete(
        collection, id, [&erased](const platform::EmptyResult& done) { erased.value = done; },
        [&erased](const platform::ServiceError& error) { erased.error = error; });
    if (!Wait([&erased] { return erased.Done(); })) return Failed("the document database did not answer");
    if (erased.error) {
        err_ << "pillarhop-admin: " << erased.error->ErrorMessage << '\n';
        return erased.error->code == platform::ErrorCode::InvalidArgument ? kExitBadArguments : kExitFailed;
    }
    const bool existed = existing.value && existing.value->exists;
    out_ << json{{"collection", collection}, {"id", id}, {"deleted", existed}}.dump(2) << '\n';
    return kExitOk;
}

// Follows the server's "After" value from page to page and sends it back unchanged. A limit of
// zero or less asks for nothing and prints [].
int RemoteAdminTool::BackendPlayers(std::int64_t limit) {
    json list = json::array();
    json after;
    // The server hands players out a page at a time; at most `limit` of them are printed.
    while (static_cast<std::int64_t>(list.size()) < limit) {
        // A limit of 2500 is asked for as 1000, 1000 and 500.
        const std::int64_t page =
            std::min<std::int64_t>(limit - static_cast<std::int64_t>(list.size()), 1000);
        json request = {{"Limit", page}};
        if (!after.is_null()) request["After"] = after;
        const auto data = Operator("/Admin/ListPlayers", request);
        if (!data) return kExitFailed;
        const json players = data->value("Players", json::array());
        for (const json& player : players) list.push_back(player);
        // The empty page is a stop of its own: without it, a server that kept sending "After" with
        // no players would hold the loop for good.
        if (!data->contains("After") || players.empty()) break;
        after = data->at("After");
    }
    out_ << list.dump(2) << '\n';
    return kExitOk;
}

// For a top of 250 the requests start at 0, 100 and 200 and ask for 100, 100 and 50 rows.
int RemoteAdminTool::BackendLeaderboard(const std::string& statistic, int top) {
    json list = json::array();
    // A request asks for at most a hundred rows.
    for (int start = 0; start < top;) {
        const int count = std::min(top - start, 100);
        const auto data =
            Operator("/Server/GetLeaderboard", {{"StatisticName", statistic},
                                                {"StartPosition", start},
                                                {"MaxResultsCount", count},
                                                {"ProfileConstraints", {{"ShowDisplayName", true}}}});
        if (!data) return kExitFailed;
        const json rows = data->value("Leaderboard", json::array());
        // Copies four chosen fields and gives absent ones a zero or an empty text, so the rows
        // printed all have the same keys.
        for (const json& row : rows)
            list.push_back({{"Position", row.value("Position", 0)},
                            {"PlayFabId", row.value("PlayFabId", "")},
                            {"DisplayName", row.value("DisplayName", "")},
                            {"StatValue", row.value("StatValue", 0)}});
        // Fewer rows than asked for means the board has ended, which saves a further request.
        if (static_cast<int>(rows.size()) < count) break;
        start += count;
    }
    out_ << list.dump(2) << '\n';
    return kExitOk;
}

// Prints the server's data as it came, so its keys are the server's choice.
int RemoteAdminTool::SocialToken(const std::string& name) {
    const auto data = Operator("/Admin/SocialToken", {{"Name", name}});
    if (!data) return kExitFailed;
    out_ << data->dump(2) << '\n';
    return kExitOk;
}

}  // namespace admin
