/*
 * Maps HTTP calls on documents to DocumentsCore and shapes the results as JSON. Each handler
 * resolves the caller first, then parses the name and body, then calls the core. PATCH and create
 * are rewritten as a single commit write and go through Written, which commits and reads the
 * document back, while DELETE commits its write directly. That way simple calls and the :commit
 * verb share one path for preconditions, masks and rules. An ApiError thrown along the way is
 * meant to leave through kStyle, which gives errors their wire form.
 */
#include "server/DocumentsApi.h"

#include "server/Clock.h"
#include "server/Crypto.h"
#include "server/DocumentErrors.h"

namespace server {
namespace errors = document_errors;
namespace {

using Json = nlohmann::json;

// The project is the one capturing group here, because the two spellings of the database sit in a
// non-capturing group. Handlers depend on that: matches[1] is the project and matches[2] is
// whatever group the route appends.
constexpr const char* kRoot = R"(/v1/projects/([^/]+)/databases/(?:\(default\)|%28default%29)/documents)";
// Counts random bytes and, since GeneratedId turns each byte into one character, also the length
// of the id.
constexpr std::size_t kGeneratedIdLength = 20;

// The numeric status goes out twice, as the HTTP status and as code in the body, while the body's
// status field holds the error's name.
void WriteError(httplib::Response& response, const ApiError& error) {
    http::Reply(response, error.status,
                {{"error", {{"code", error.status}, {"message", error.what()}, {"status", error.name}}}});
}

// The entries are matched by position, not by name, so their order has to follow the members of
// http::ErrorStyle. Swapping two of them would still compile and would report the wrong kind of
// error.
const http::ErrorStyle kStyle{
    WriteError,
    [](const std::string& message) { return errors::InvalidArgument(message); },
    [](const std::string& message) { return errors::Unavailable(message); },
    [](const std::string& message) { return errors::Internal(message); },
    [](const std::string& message) { return errors::Unknown(message); },
    [](const std::string& message) { return errors::ResourceExhausted(message); },
};

// The fields need no conversion because they are stored in wire form. The times are kept as
// microseconds and become text here.
Json Wire(const DocumentName& name, const StoredDocument& document) {
    return {{"name", name.Full()},
            {"fields", document.fields},
            {"createTime", Rfc3339(document.createUs)},
            {"updateTime", Rfc3339(document.updateUs)}};
}

// A query's reply: one element per document, or one holding only the read time; the transaction a
// query opened rides on the first.
Json QueryStream(const DocumentsCore::ReadResult& read) {
    Json stream = Json::array();
    for (const auto& entry : read.reads) {
        // The document can be dereferenced without a test because RunQuery puts one in each read
        // it returns. Results of BatchGet may lack it, so they are shaped separately in the
        // batchGet branch.
        stream.push_back(
            {{"document", Wire(entry.name, *entry.document)}, {"readTime", Rfc3339(read.readUs)}});
    }
    // This has to come before the transaction is attached: when nothing matched, it supplies the
    // element that stream[0] then refers to.
    if (stream.empty()) stream.push_back({{"readTime", Rfc3339(read.readUs)}});
    if (read.transaction) stream[0]["transaction"] = *read.transaction;
    return stream;
}

// Every value of a repeated query parameter.
std::vector<std::string> Values(const httplib::Request& request, const std::string& key) {
    // The parameters are a multimap, so a repeated key forms a range. A key that is absent gives
    // an empty vector.
    std::vector<std::string> values;
    const auto range = request.params.equal_range(key);
    for (auto it = range.first; it != range.second; ++it) values.push_back(it->second);
    return values;
}

// The precondition a simple call's parameters ask for, as a commit write states it.
Json Precondition(const httplib::Request& request) {
    // Stays an empty object when neither parameter is present. Callers test for that and leave
    // currentDocument out of the write.
    Json precondition = Json::object();
    if (request.has_param("currentDocument.exists")) {
        const std::string exists = request.get_param_value("currentDocument.exists");
        // Just the exact texts are accepted, so "True" or "1" is refused rather than read as
        // false.
        if (exists != "true" && exists != "false") {
            throw errors::InvalidArgument("currentDocument.exists must be true or false");
        }
        precondition["exists"] = exists == "true";
    }
    if (request.has_param("currentDocument.updateTime")) {
        // Passed on as text; ParseWrite parses it during the commit and refuses a malformed time
        // there.
        precondition["updateTime"] = request.get_param_value("currentDocument.updateTime");
    }
    return precondition;
}

// Maps each random byte onto the 62 letters and digits by remainder. For example, byte 200 gives
// 200 % 62 = 14, which is 'O'. The size is reduced by one because sizeof also counts the
// terminating zero of the literal.
std::string GeneratedId() {
    constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const std::string random = crypto::RandomBytes(kGeneratedIdLength);
    std::string id;
    for (char c : random) id += kLetters[static_cast<unsigned char>(c) % (sizeof kLetters - 1)];
    return id;
}

}  // namespace

// Keeps references, so the three objects must outlive this one.
DocumentsApi::DocumentsApi(DocumentsCore& documents, AccountsCore& accounts, const OperatorKey& key)
    : documents_(documents), accounts_(accounts), key_(key) {}

const http::ErrorStyle& DocumentsApi::Style() { return kStyle; }

// The operator key is tried before the token is verified as an account, so an operator call does
// not reach AccountsCore. The operator's caller has an empty uid and no playFabId.
DocumentCaller DocumentsApi::Caller(const httplib::Request& request) {
    const std::string token = http::BearerToken(request);
    if (token.empty()) throw errors::Unauthenticated("The request has no bearer token");
    if (key_.Matches(token)) return DocumentCaller{true, {}, std::nullopt};
    // A refusal from the account side is rethrown as Unauthenticated with its text kept, so the
    // client sees one kind of error for a bad token. Exceptions of other types pass through
    // unchanged.
    try {
        const AccountsCore::Caller account = accounts_.Verify(token);
        return DocumentCaller{false, account.uid, account.playFabId};
    } catch (const ApiError& refused) {
        throw errors::Unauthenticated(std::string("The bearer token is not valid: ") + refused.what());
    }
}

// Reads the transaction part of a read's body. With neither key present the result is the default,
// a plain read outside a transaction.
DocumentsCore::TransactionUse DocumentsApi::Use(const Json& body) {
    DocumentsCore::TransactionUse use;
    if (body.contains("transaction")) use.transaction = http::Text(body, "transaction", kStyle);
    if (body.contains("newTransaction")) {
        const Json& options = body["newTransaction"];
        if (!options.is_object()) throw errors::InvalidArgument("newTransaction must be an object");
        use.open = true;
        // The presence of the key decides, whatever its value, so an empty readOnly object makes
        // the transaction read-only.
        use.readOnly = options.contains("readOnly");
    }
    if (use.open && use.transaction)
        throw errors::InvalidArgument("a read either opens a transaction or uses one");
    return use;
}

// A batch of one name without a transaction. BatchGet returns one entry per name, found or not, so
// front() exists and the empty document is what signals NotFound.
Json DocumentsApi::Get(const DocumentCaller& caller, const DocumentName& name) {
    const auto read = documents_.BatchGet(caller, name.project, {name}, {});
    if (!read.reads.front().document) throw errors::NotFound("Document \"" + name.Full() + "\" not found");
    return Wire(name, *read.reads.front().document);
}

// Commits one write of a simple call and answers the document as it then is.
Json DocumentsApi::Written(const DocumentCaller& caller, const std::string& project, Json write) {
    // The name is copied out first because the write is moved into the commit on the next line.
    const std::string name = write["update"]["name"].get<std::string>();
    documents_.Commit(caller, project, Json::array({std::move(write)}), std::nullopt);
    // The read back is a separate transaction with its own read check, and by then the write is
    // already committed.
    return Get(caller, DocumentName::ParseDocument(name, project));
}

// The handlers capture this, so the object must live as long as the server serves them. The two
// POST patterns cannot both match one path: right after "documents" one needs a slash and the
// other a colon.
void DocumentsApi::Register(httplib::Server& server) {
    const std::string root = kRoot;
    using Request = httplib::Request;
    using Response = httplib::Response;

    server.Get(
        root + "/(.+)", http::Guarded(kStyle, [this](const Request& request, Response& response) {
            const DocumentCaller caller = Caller(request);
            const DocumentName name = DocumentName::ParseRelative(request.matches[1], request.matches[2]);
            // A document's name is answered here; past this line the name is treated as a
            // collection and the call becomes a list.
            if (name.IsDocument()) return http::Reply(response, 200, Get(caller, name));
            // Zero asks List for its default page size, the same as leaving the parameter out.
            int pageSize = 0;
            if (request.has_param("pageSize")) {
                try {
                    // std::stoi throws one exception for text that does not start with a number
                    // and another for a value that overflows int. Both become the same
                    // InvalidArgument.
                    pageSize = std::stoi(request.get_param_value("pageSize"));
                } catch (const std::exception&) {
                    throw errors::InvalidArgument("pageSize must be a number");
                }
            }
            // A parameter that was not sent reads as an empty text, so the list starts at the
            // beginning and leaves out missing documents.
            const auto listed = documents_.List(caller, name, pageSize, request.get_param_value("pageToken"),
                                                request.get_param_value("showMissing") == "true");
            Json body = Json::object();
            // An empty page leaves the documents key out instead of sending an empty array.
            if (!listed.documents.empty()) {
                body["documents"] = Json::array();
                for (const auto& entry : listed.documents) {
                    // An entry without a document is an id that has documents below it but is not
                    // stored itself, so there is just a name to give.
                    body["documents"].push_back(entry.document ? Wire(entry.name, *entry.document)
                                                               : Json{{"name", entry.name.Full()}});
                }
            }
            if (!listed.nextPageToken.empty()) body["nextPageToken"] = listed.nextPageToken;
            http::Reply(response, 200, body);
        }));

    server.Patch(
        root + "/(.+)", http::Guarded(kStyle, [this](const Request& request, Response& response) {
            const DocumentCaller caller = Caller(request);
            const std::string project = request.matches[1];
            const DocumentName name = DocumentName::ParseRelative(project, request.matches[2]);
            if (!name.IsDocument()) throw errors::InvalidArgument("PATCH needs a document's name");
            const Json body = http::JsonBody(request, kStyle);
            // A body without fields counts as an empty map. As no exists precondition is added
            // here, a PATCH creates the document when it is not there.
            Json write = {
                {"update", {{"name", name.Full()}, {"fields", body.value("fields", Json::object())}}}};
            // Whether the mask is present matters to Commit: without one the document's fields are
            // replaced as a whole, with one just the named paths are touched.
            if (request.has_param("updateMask.fieldPaths")) {
                write["updateMask"] = {{"fieldPaths", Values(request, "updateMask.fieldPaths")}};
            }
            if (const Json precondition = Precondition(request); !precondition.empty()) {
                write["currentDocument"] = precondition;
            }
            http::Reply(response, 200, Written(caller, project, std::move(write)));
        }));

    server.Post(
        root + "/(.+)", http::Guarded(kStyle, [this](const Request& request, Response& response) {
            const std::string path = request.matches[2];
            const DocumentCaller caller = Caller(request);
            const std::string project = request.matches[1];
            const std::string query = ":runQuery";
            // Queries below a document arrive on this wildcard route, so the verb is recognised as
            // a suffix: "users/u1:runQuery" leaves the parent "users/u1". The strict size
            // comparison makes sure the parent is not empty.
            if (path.size() > query.size() &&
                path.compare(path.size() - query.size(), query.size(), query) == 0) {
                const std::string parent = path.substr(0, path.size() - query.size());
                if (!DocumentName::ParseRelative(project, parent).IsDocument()) {
                    throw errors::InvalidArgument("a query's parent must be a document");
                }
                const Json body = http::JsonBody(request, kStyle);
                return http::Reply(response, 200,
                                   QueryStream(documents_.RunQuery(
                                       caller, project, parent,
                                       DocumentQuery(body.value("structuredQuery", Json())), Use(body))));
            }
            const DocumentName collection = DocumentName::ParseRelative(project, path);
            if (collection.IsDocument()) throw errors::InvalidArgument("POST creates in a collection");
            const std::string id =
                request.has_param("documentId") ? request.get_param_value("documentId") : GeneratedId();
            DocumentName name = collection;
            name.segments.push_back(id);
            // The name is rebuilt from its path so that an id given by the client goes through the
            // same parsing as a name taken from the URL.
            name = DocumentName::ParseRelative(project, name.Path());
            const Json body = http::JsonBody(request, kStyle);
            // The exists=false precondition is what makes this a create: if the id is taken,
            // Commit throws AlreadyExists instead of overwriting the document.
            http::Reply(response, 200,
                        Written(caller, project,
                                {{"update",
                                  {{"name", name.Full()}, {"fields", body.value("fields", Json::object())}}},
                                 {"currentDocument", {{"exists", false}}}}));
        }));

    server.Delete(root + "/(.+)", http::Guarded(kStyle, [this](const Request& request, Response& response) {
                      const DocumentCaller caller = Caller(request);
                      const std::string project = request.matches[1];
                      const DocumentName name = DocumentName::ParseRelative(project, request.matches[2]);
                      if (!name.IsDocument()) throw errors::InvalidArgument("DELETE needs a document's name");
                      // Without a precondition, deleting a document that is not there also
                      // succeeds, since Commit then has no row to remove.
                      Json write = {{"delete", name.Full()}};
                      if (const Json precondition = Precondition(request); !precondition.empty()) {
                          write["currentDocument"] = precondition;
                      }
                      documents_.Commit(caller, project, Json::array({write}), std::nullopt);
                      http::Reply(response, 200, Json::object());
                  }));

    server.Post(
        root + ":(batchGet|beginTransaction|commit|rollback|runQuery)",
        http::Guarded(kStyle, [this](const Request& request, Response& response) {
            const DocumentCaller caller = Caller(request);
            const std::string project = request.matches[1];
            const std::string verb = request.matches[2];
            const Json body = http::JsonBody(request, kStyle);
            if (verb == "batchGet") {
                const Json names = body.value("documents", Json::array());
                if (!names.is_array()) throw errors::InvalidArgument("documents must be an array");
                std::vector<DocumentName> parsed;
                // The whole list is parsed before the core is called, so one bad name fails the
                // request before anything is read or a transaction is opened.
                for (const Json& name : names) {
                    if (!name.is_string()) throw errors::InvalidArgument("a document name must be a string");
                    parsed.push_back(DocumentName::ParseDocument(name.get<std::string>(), project));
                }
                const auto read = documents_.BatchGet(caller, project, parsed, Use(body));
                Json stream = Json::array();
                for (const auto& entry : read.reads) {
                    Json element = entry.document ? Json{{"found", Wire(entry.name, *entry.document)}}
                                                  : Json{{"missing", entry.name.Full()}};
                    element["readTime"] = Rfc3339(read.readUs);
                    stream.push_back(element);
                }
                if (read.transaction) {
                    // A batch with no names can still open a transaction, and its id needs an
                    // element to ride on. Without a transaction the empty array is sent as it is.
                    if (stream.empty()) stream.push_back({{"readTime", Rfc3339(read.readUs)}});
                    stream[0]["transaction"] = *read.transaction;
                }
                return http::Reply(response, 200, stream);
            }
            if (verb == "beginTransaction") {
                const Json options = body.value("options", Json::object());
                DocumentsCore::TransactionUse use;
                use.open = true;
                use.readOnly = options.is_object() && options.contains("readOnly");
                // Opening is a batch read of no names. As use.open is set, the result holds a
                // transaction id and can be dereferenced below.
                const auto read = documents_.BatchGet(caller, project, {}, use);
                return http::Reply(response, 200, {{"transaction", *read.transaction}});
            }
            if (verb == "commit") {
                std::optional<std::string> transaction;
                if (body.contains("transaction")) transaction = http::Text(body, "transaction", kStyle);
                const auto committed =
                    documents_.Commit(caller, project, body.value("writes", Json::array()), transaction);
                Json results = Json::array();
                // Results follow the order of the writes, one for each. A delete's result stays an
                // empty object because it wrote no document.
                for (const auto& [wrote, transforms] : committed.writeResults) {
                    Json result = Json::object();
                    if (wrote) result["updateTime"] = Rfc3339(committed.commitUs);
                    if (!transforms.empty()) result["transformResults"] = transforms;
                    results.push_back(result);
                }
                return http::Reply(response, 200,
                                   {{"writeResults", results}, {"commitTime", Rfc3339(committed.commitUs)}});
            }
            if (verb == "rollback") {
                documents_.Rollback(caller, project, http::Text(body, "transaction", kStyle));
                return http::Reply(response, 200, Json::object());
            }
            // The route pattern admits five verbs and four have returned above, so this is
            // runQuery. The empty parent path means the root.
            http::Reply(
                response, 200,
                QueryStream(documents_.RunQuery(
                    caller, project, "", DocumentQuery(body.value("structuredQuery", Json())), Use(body))));
        }));
}

}  // namespace server
