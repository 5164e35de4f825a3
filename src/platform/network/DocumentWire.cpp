/*
 * Translates between the game's document values and the typed JSON of the document database, and
 * builds and parses the names and field paths that go with it. Values are converted by two
 * recursive pairs, EncodeValue with EncodeFields and Decode with DecodeMap. ReadReply turns an
 * HTTP reply into an Outcome; the parsed body can then go to DecodeBatchGet or DecodeDocument,
 * which throw WireFormatError, so their callers must be ready to catch it. Nothing is stored
 * between calls.
 */
#include "platform/network/DocumentWire.h"

#include <cmath>
#include <string_view>

#include "platform/network/WireJson.h"

namespace platform::network::documentwire {
namespace {

using docdb::DocArray;
using docdb::DocMap;
using docdb::DocValue;
using nlohmann::json;

const char* const kDatabase = "/databases/(default)/documents";

// Accepts a letter or underscore followed by letters, digits and underscores, in ASCII only and
// whatever the locale. FieldPathSegment quotes the rest: score_1 passes, 1score and high-score do
// not.
bool IsPlainIdentifier(const std::string& name) {
    if (name.empty()) return false;
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (!letter(name.front())) return false;
    for (const char c : name)
        if (!letter(c) && !(c >= '0' && c <= '9')) return false;
    return true;
}

void CollectLeaves(const DocMap& fields, const DocMap* existing, const std::string& prefix,
                   std::vector<std::string>& paths) {
    for (const auto& [key, value] : fields) {
        const std::string path = prefix + FieldPathSegment(key);
        const DocMap* nested = value.AsMap();
        const DocMap* there = nullptr;
        if (existing) {
            const auto it = existing->find(key);
            if (it != existing->end()) there = it->second.AsMap();
        }
        if (nested && !nested->empty()) {
            CollectLeaves(*nested, there, path + ".", paths);
        } else if (!(nested && there)) {
            paths.push_back(path);
        }
    }
}

// The status name is more exact than the HTTP number, so it is tried first: 409 with
// ALREADY_EXISTS gives AlreadyExists, while 409 without a known name gives Aborted. The HTTP rules
// also serve replies whose body could not be read.
ErrorCode CodeOfStatus(std::string_view status, long http) {
    struct Known {
        std::string_view name;
        ErrorCode code;
    };
    static constexpr Known kKnown[] = {
        {"NOT_FOUND", ErrorCode::NotFound},
        {"ALREADY_EXISTS", ErrorCode::AlreadyExists},
        {"INVALID_ARGUMENT", ErrorCode::InvalidArgument},
        {"OUT_OF_RANGE", ErrorCode::InvalidArgument},
        {"FAILED_PRECONDITION", ErrorCode::Aborted},
        {"ABORTED", ErrorCode::Aborted},
        {"UNAUTHENTICATED", ErrorCode::NotAuthenticated},
        {"PERMISSION_DENIED", ErrorCode::NotAuthenticated},
        {"UNAVAILABLE", ErrorCode::Unavailable},
        {"RESOURCE_EXHAUSTED", ErrorCode::Unavailable},
        {"DEADLINE_EXCEEDED", ErrorCode::Unavailable},
        {"INTERNAL", ErrorCode::Internal},
    };
    for (const Known& known : kKnown)
        if (known.name == status) return known.code;
    if (http == 401 || http == 403) return ErrorCode::NotAuthenticated;
    if (http == 404) return ErrorCode::NotFound;
    if (http == 409) return ErrorCode::Aborted;
    if (http == 400) return ErrorCode::InvalidArgument;
    if (http == 408 || http == 429 || http >= 500) return ErrorCode::Unavailable;
    return ErrorCode::Internal;
}

DocValue Decode(const json& value, int depth);

DocMap DecodeMap(const json& fields, int depth) {
    if (!fields.is_object()) throw WireFormatError("'fields' is not an object");
    DocMap map;
    for (const auto& [key, item] : fields.items()) {
        try {
            // The level is raised here and not by the mapValue case, which passes its own depth
            // on; raising it in both would count each map twice.
            map.emplace(key, Decode(item, depth + 1));
        } catch (const WireFormatError& error) {
            // Each level puts its own field in front, so an error deep inside reads as a trail:
            // field "a": field "b": and then the cause.
            throw WireFormatError("field \"" + key + "\": " + error.what());
        }
    }
    return map;
}

DocValue Decode(const json& value, int depth) {
    // Bounds the recursion, so a deeply nested reply fails as a format error instead of exhausting
    // the stack.
    if (depth > kMaxReplyDepth) throw WireFormatError("values are nested too deep");
    if (!value.is_object() || value.size() != 1)
        throw WireFormatError("a value must be an object of one kind");
    const auto only = value.begin();
    const std::string& kind = only.key();
    const json& item = only.value();
    if (kind == "nullValue") return DocValue();
    if (kind == "booleanValue") {
        if (!item.is_boolean()) throw WireFormatError("booleanValue is not a boolean");
        return DocValue(item.get<bool>());
    }
    if (kind == "integerValue")
        return DocValue(static_cast<long long>(*IntegerOrTextAt(value, "integerValue")));
    if (kind == "doubleValue") {
        if (!item.is_number()) throw WireFormatError("doubleValue is not a finite number");
        const double number = item.get<double>();
        if (!std::isfinite(number)) throw WireFormatError("doubleValue is not a finite number");
        return DocValue(number);
    }
    // All four kinds become plain text, which EncodeValue writes as stringValue: a timestamp that
    // is read and written back changes its kind.
    if (kind == "stringValue" || kind == "timestampValue" || kind == "bytesValue" ||
        kind == "referenceValue") {
        if (!item.is_string()) throw WireFormatError(kind + " is not a text");
        return DocValue(item.get<std::string>());
    }
    if (kind == "geoPointValue") {
        if (!item.is_object()) throw WireFormatError("geoPointValue is not an object");
        DocMap point;
        // An axis that is left out reads as 0.0, since the service's JSON may omit zero values.
        for (const char* axis : {"latitude", "longitude"}) {
            const auto it = item.find(axis);
            point.emplace(axis, DocValue(it != item.end() && it->is_number() ? it->get<double>() : 0.0));
        }
        return DocValue(std::move(point));
    }
    if (kind == "mapValue") {
        // A map without `fields` is an empty one, which is also how EncodeValue writes it. Arrays
        // treat `values` the same way.
        const json* fields = ObjectAt(item, "fields");
        return DocValue(fields ? DecodeMap(*fields, depth) : DocMap{});
    }
    if (kind == "arrayValue") {
        DocArray array;
        if (const json* values = ArrayAt(item, "values")) {
            array.reserve(values->size());
            for (const json& element : *values) array.push_back(Decode(element, depth + 1));
        }
        return DocValue(std::move(array));
    }
    throw WireFormatError("unknown kind of value '" + kind + "'");
}

}  // namespace

json EncodeValue(const DocValue& value) {
    switch (value.GetType()) {
        case DocValue::Type::Null:
            return {{"nullValue", nullptr}};
        case DocValue::Type::Bool:
            return {{"booleanValue", *value.AsBool()}};
        case DocValue::Type::Integer:
            // Sent as text because a JSON number that passes through a double loses exactness
            // above 2^53: 9007199254740993 would come back as 9007199254740992.
            return {{"integerValue", std::to_string(*value.AsInteger())}};
        case DocValue::Type::Double: {
            const double number = *value.AsDouble();
            // JSON has no form for NaN or infinity, and dump would write null in their place, so
            // the value is refused here.
            if (!std::isfinite(number)) throw WireFormatError("a number that is not finite cannot be stored");
            return {{"doubleValue", number}};
        }
        case DocValue::Type::Text:
            return {{"stringValue", *value.AsText()}};
        case DocValue::Type::Map: {
            json map = json::object();
            if (!value.AsMap()->empty()) map["fields"] = EncodeFields(*value.AsMap());
            return {{"mapValue", map}};
        }
        case DocValue::Type::Array: {
            json array = json::object();
            if (!value.AsArray()->empty()) {
                json values = json::array();
                for (const DocValue& item : *value.AsArray()) values.push_back(EncodeValue(item));
                array["values"] = std::move(values);
            }
            return {{"arrayValue", array}};
        }
    }
    return {{"nullValue", nullptr}};
}

json EncodeFields(const DocMap& fields) {
    json object = json::object();
    for (const auto& [key, value] : fields) {
        try {
            object[key] = EncodeValue(value);
        } catch (const WireFormatError& error) {
            throw WireFormatError("field \"" + key + "\": " + error.what());
        }
    }
    return object;
}

DocValue DecodeValue(const json& value) { return Decode(value, 1); }

DocMap DecodeFields(const json& fields) { return DecodeMap(fields, 1); }

// Escapes the percent sign as well as the slash, so that GameId can undo it exactly: a/b becomes
// a%2Fb, while an id that already reads a%2Fb becomes a%252Fb.
std::string WireId(const std::string& id) {
    std::string wire;
    wire.reserve(id.size());
    for (const char c : id) {
        if (c == '%') {
            wire += "%25";
        } else if (c == '/') {
            wire += "%2F";
        } else {
            wire += c;
        }
    }
    return wire;
}

// Decodes in one pass from left to right, so a decoded percent sign is not looked at again:
// a%252Fb gives a%2Fb, not a/b. Adding 2 to i, plus the loop's own step, skips the three
// characters of an escape. Other escapes stay as they are.
std::string GameId(const std::string& wireId) {
    std::string id;
    id.reserve(wireId.size());
    for (std::size_t i = 0; i < wireId.size(); ++i) {
        const std::string_view rest = std::string_view(wireId).substr(i);
        if (rest.starts_with("%25")) {
            id += '%';
            i += 2;
        } else if (rest.starts_with("%2F") || rest.starts_with("%2f")) {
            id += '/';
            i += 2;
        } else {
            id += wireId[i];
        }
    }
    return id;
}

std::string DocumentsRoot(const std::string& projectId) { return "projects/" + projectId + kDatabase; }

std::string DocumentName(const std::string& projectId, const std::string& collection, const std::string& id) {
    return DocumentsRoot(projectId) + "/" + WireId(collection) + "/" + WireId(id);
}

// Gives nothing when the name belongs to another project or collection, has an empty id or lies
// deeper. WireId writes a slash inside an id as %2F, so a plain slash after the prefix means a
// subcollection. For project p and collection saves,
// projects/p/databases/(default)/documents/saves/a%2Fb gives a/b.
std::optional<std::string> IdInCollection(const std::string& name, const std::string& projectId,
                                          const std::string& collection) {
    const std::string prefix = DocumentsRoot(projectId) + "/" + WireId(collection) + "/";
    // Clients may write the database's parentheses percent-encoded; read both.
    std::string plain = name;
    for (const auto& [encoded, decoded] : {std::pair{"%28default%29", "(default)"}}) {
        if (const auto at = plain.find(encoded); at != std::string::npos)
            plain.replace(at, std::string_view(encoded).size(), decoded);
    }
    if (!plain.starts_with(prefix)) return std::nullopt;
    const std::string wireId = plain.substr(prefix.size());
    if (wireId.empty() || wireId.find('/') != std::string::npos) return std::nullopt;
    return GameId(wireId);
}

// Quotes a name so that a dot in it is not taken as a path separator: a.b becomes one segment in
// backquotes. A backquote or backslash inside gets a backslash in front, or it would end the
// quoting early or change the character after it.
std::string FieldPathSegment(const std::string& name) {
    if (IsPlainIdentifier(name)) return name;
    std::string quoted = "`";
    for (const char c : name) {
        if (c == '`' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "`";
}

std::vector<std::string> LeafPaths(const DocMap& fields, const DocMap* existing) {
    std::vector<std::string> paths;
    CollectLeaves(fields, existing, "", paths);
    return paths;
}

// The id comes from the caller; the document's own name is not read. A document without `fields`
// still exists, with no data.
docdb::DocumentSnapshot DecodeDocument(const json& document, const std::string& id) {
    if (!document.is_object()) throw WireFormatError("a document is not an object");
    docdb::DocumentSnapshot snapshot;
    snapshot.exists = true;
    snapshot.id = id;
    if (const json* fields = ObjectAt(document, "fields")) snapshot.data = DecodeFields(*fields);
    return snapshot;
}

namespace {

// The status name and message of an error reply; an unreadable one gives no status.
std::pair<std::string, std::string> StatusAndMessage(const engine::HttpResponse& response) {
    try {
        const json body = ParseWireJson(response.body);
        // Errors may come as a one-element array, the way a streamed reply fails.
        const json& holder = body.is_array() && !body.empty() ? body.front() : body;
        if (const json* error = holder.is_object() ? ObjectAt(holder, "error") : nullptr) {
            // A status that is not a string is treated as absent, so the HTTP number can still
            // decide and the message is kept.
            std::string status = error->contains("status") && error->at("status").is_string()
                                     ? error->at("status").get<std::string>()
                                     : std::string();
            return {std::move(status), TextOr(*error, "message")};
        }
    } catch (const WireFormatError&) {
        return {{}, "unreadable error reply"};
    }
    return {};
}

}  // namespace

std::string StatusName(const engine::HttpResponse& response) {
    if (!response.Arrived()) return {};
    return StatusAndMessage(response).first;
}

ServiceError ErrorOf(const engine::HttpResponse& response) {
    if (!response.Arrived())
        return ServiceError::Make(ErrorCode::Unavailable, "document database unreachable: " + response.error);
    const auto [status, message] = StatusAndMessage(response);
    const ErrorCode code = CodeOfStatus(status, response.status);
    std::string text = "document database: HTTP " + std::to_string(response.status);
    if (!status.empty()) text += " " + status;
    if (!message.empty()) text += ": " + message;
    return ServiceError::Make(code, text);
}

Outcome<json> ReadReply(const engine::HttpResponse& response) {
    // Here the HTTP status decides first: anything outside 200 to 299 is an error whatever its
    // body says. An unreadable body under 2xx is Internal.
    if (!response.Arrived() || response.status < 200 || response.status > 299) return ErrorOf(response);
    try {
        return ParseWireJson(response.body);
    } catch (const WireFormatError& error) {
        return ServiceError::Make(ErrorCode::Internal,
                                  std::string("document database sent a malformed reply: ") + error.what());
    }
}

BatchRead DecodeBatchGet(const json& reply) {
    if (!reply.is_array()) throw WireFormatError("a batchGet reply is not an array");
    BatchRead read;
    for (const json& element : reply) {
        if (!element.is_object()) throw WireFormatError("a batchGet element is not an object");
        // The transaction may come in an element of its own, so an element with neither `found`
        // nor `missing` is accepted. If several carry one, the last counts.
        if (std::string transaction = TextOr(element, "transaction"); !transaction.empty())
            read.transaction = std::move(transaction);
        if (const json* found = ObjectAt(element, "found")) {
            read.documents.emplace_back(RequiredText(*found, "name"), *found);
        } else if (element.contains("missing")) {
            // A missing document is kept with nullopt, so the caller can tell it from one the
            // reply does not mention.
            read.documents.emplace_back(RequiredText(element, "missing"), std::nullopt);
        }
    }
    return read;
}

}  // namespace platform::network::documentwire
