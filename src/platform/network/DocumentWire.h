#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/net/HttpClient.h"
#include "platform/common/Outcome.h"
#include "platform/docdb/DocValue.h"
#include "platform/docdb/DocumentSnapshot.h"

// The document database's REST forms: values in the one-key typed union, documents and their names,
// field masks and the service's errors. Readers throw network::WireFormatError for anything the format
// does not allow.
namespace platform::network::documentwire {

// A value as the union writes it ({"integerValue":"7"}, {"mapValue":{"fields":{...}}}, ...). Throws
// WireFormatError for a double that is not finite, which the union cannot carry.
nlohmann::json EncodeValue(const docdb::DocValue& value);
nlohmann::json EncodeFields(const docdb::DocMap& fields);
// The union read back. Kinds the game does not store come back as their nearest value: timestamps,
// bytes (base64) and references as texts, geographic points as maps of latitude and longitude.
docdb::DocValue DecodeValue(const nlohmann::json& value);
docdb::DocMap DecodeFields(const nlohmann::json& fields);

// Document ids are opaque to the game but one path segment on the wire: '/' and '%' are written as
// %2F and %25 (and read back), so any id round-trips and never splits a name.
std::string WireId(const std::string& id);
std::string GameId(const std::string& wireId);

// `projects/{P}/databases/(default)/documents`.
std::string DocumentsRoot(const std::string& projectId);
std::string DocumentName(const std::string& projectId, const std::string& collection, const std::string& id);
// The game's id of a document name (its last segment), or nothing when the name is not of this
// collection.
std::optional<std::string> IdInCollection(const std::string& name, const std::string& projectId,
                                          const std::string& collection);

// A field path segment, quoted with backticks unless it is a plain identifier.
std::string FieldPathSegment(const std::string& name);
// The leaf paths a merge writes: a nested map is walked into, anything else (an empty map too) is a
// leaf. Given the document as it stands, an empty map over a map already there is left out, so the
// merge keeps that map's entries as a merge does here.
std::vector<std::string> LeafPaths(const docdb::DocMap& fields, const docdb::DocMap* existing = nullptr);

// A snapshot of a document resource ({name, fields, createTime, updateTime}).
docdb::DocumentSnapshot DecodeDocument(const nlohmann::json& document, const std::string& id);

// The failure an error reply reports ({"error":{"code","message","status"}}), read by its status name
// first, then by the HTTP status.
ServiceError ErrorOf(const engine::HttpResponse& response);
// The status name of an error reply ("ABORTED"), or empty.
std::string StatusName(const engine::HttpResponse& response);
// The body of a reply that succeeded, parsed; otherwise the failure it reports.
Outcome<nlohmann::json> ReadReply(const engine::HttpResponse& response);

// One answer of a batchGet: the document read (by name) and the transaction it opened, if any.
struct BatchRead {
    std::optional<std::string> transaction;
    // name -> found document (nullopt: missing)
    std::vector<std::pair<std::string, std::optional<nlohmann::json>>> documents;
};
BatchRead DecodeBatchGet(const nlohmann::json& reply);

}  // namespace platform::network::documentwire
