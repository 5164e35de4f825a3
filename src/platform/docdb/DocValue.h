#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform::docdb {

class DocValue;
// Fields are kept in key order, so a document's fields are always enumerated the same way.
using DocMap = std::map<std::string, DocValue, std::less<>>;
using DocArray = std::vector<DocValue>;

// A JSON text or value that does not fit the document format (a number out of range, NaN, ...).
class DocFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One typed value of a document: null, boolean, 64-bit integer, double, text, map or array. Integers
// and doubles stay distinct (7 and 7.0 are different values), as the document database keeps them.
class DocValue {
public:
    enum class Type { Null, Bool, Integer, Double, Text, Map, Array };

    DocValue() = default;
    DocValue(std::nullptr_t) {}
    DocValue(bool value) : value_(value) {}
    DocValue(int value) : value_(std::int64_t{value}) {}
    DocValue(long value) : value_(std::int64_t{value}) {}
    DocValue(long long value) : value_(std::int64_t{value}) {}
    DocValue(double value) : value_(value) {}
    DocValue(const char* value) : value_(std::string(value)) {}
    DocValue(std::string_view value) : value_(std::string(value)) {}
    DocValue(std::string value) : value_(std::move(value)) {}
    DocValue(DocMap value) : value_(std::move(value)) {}
    DocValue(DocArray value) : value_(std::move(value)) {}

    Type GetType() const { return static_cast<Type>(value_.index()); }
    bool IsNull() const { return GetType() == Type::Null; }

    // Each accessor answers only for its own type: AsInteger() of a double or of the text "12" is empty.
    std::optional<bool> AsBool() const;
    std::optional<std::int64_t> AsInteger() const;
    std::optional<double> AsDouble() const;
    const std::string* AsText() const { return std::get_if<std::string>(&value_); }
    const DocMap* AsMap() const { return std::get_if<DocMap>(&value_); }
    DocMap* AsMap() { return std::get_if<DocMap>(&value_); }
    const DocArray* AsArray() const { return std::get_if<DocArray>(&value_); }

    bool operator==(const DocValue& other) const = default;

    nlohmann::json ToJson() const;
    // JSON integers become integers, other numbers doubles, strings texts, objects maps. Throws
    // DocFormatError for an integer outside the 64-bit signed range and for maps and arrays nested more
    // than 64 deep.
    static DocValue FromJson(const nlohmann::json& json);

private:
    std::variant<std::monostate, bool, std::int64_t, double, std::string, DocMap, DocArray> value_;
};

std::string_view DocTypeName(DocValue::Type type);

nlohmann::json DocMapToJson(const DocMap& map);
// Throws DocFormatError when the JSON is not an object or holds a value that does not fit.
DocMap DocMapFromJson(const nlohmann::json& json);
// Parses a JSON text holding an object; throws DocFormatError with the parser's message otherwise (bad
// syntax, a number too large for a double).
DocMap ParseDocMap(std::string_view text);

// Merges `patch` into `target`: a map merged into a map is merged entry by entry at every depth, any
// other value replaces what was there; fields the patch does not name stay.
void MergeInto(DocMap& target, const DocMap& patch);

}  // namespace platform::docdb
