/*
 * Converts between JSON and typed document values, and merges one document into another. Convert
 * and ConvertMap call each other down the JSON tree, passing the depth along, and throw
 * DocFormatError for what the format cannot hold; ToJson and DocMapToJson make the same descent in
 * the other direction. ParseDocMap puts the parser in front and turns its exceptions into
 * DocFormatError, so callers have one error type to catch for bad input.
 */
#include "platform/docdb/DocValue.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace platform::docdb {

namespace {

// Nothing the game stores goes past a few levels, and the conversion goes down one call per level: a
// document of thousands of levels would overflow the stack, so deeper ones are refused.
constexpr int kMaxDepth = 64;

// Declared ahead because ConvertMap and Convert call each other.
DocValue Convert(const nlohmann::json& json, int depth);

DocMap ConvertMap(const nlohmann::json& json, int depth) {
    if (!json.is_object()) throw DocFormatError("a document must be a JSON object");
    DocMap map;
    for (const auto& [key, value] : json.items()) {
        try {
            map.emplace(key, Convert(value, depth + 1));
        } catch (const DocFormatError& error) {
            // Each level adds its own key as the error passes up, so the message spells out the
            // path: field "a": field "b": numbers must be finite. Array positions are not added.
            throw DocFormatError("field \"" + key + "\": " + error.what());
        }
    }
    return map;
}

DocValue Convert(const nlohmann::json& json, int depth) {
    // The root counts as level 1 and its fields as level 2. The test comes before the type is
    // looked at, so a plain number at level 65 is refused just as a map would be.
    if (depth > kMaxDepth)
        throw DocFormatError("maps and arrays are nested deeper than " + std::to_string(kMaxDepth) +
                             " levels");
    switch (json.type()) {
        case nlohmann::json::value_t::null:
            return DocValue();
        case nlohmann::json::value_t::boolean:
            return DocValue(json.get<bool>());
        case nlohmann::json::value_t::number_integer:
            return DocValue(json.get<std::int64_t>());
        // The parser stores non-negative integers as unsigned, so ordinary values like 7 come
        // through here. 9223372036854775807 still fits; one more would turn negative in the cast
        // below, so it is refused first.
        case nlohmann::json::value_t::number_unsigned: {
            const auto value = json.get<std::uint64_t>();
            if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                throw DocFormatError("integer " + std::to_string(value) + " is out of the 64-bit range");
            }
            return DocValue(static_cast<std::int64_t>(value));
        }
        case nlohmann::json::value_t::number_float: {
            const double value = json.get<double>();
            // JSON text cannot spell NaN or infinity, but a json value built in code can hold
            // them.
            if (!std::isfinite(value)) throw DocFormatError("numbers must be finite");
            return DocValue(value);
        }
        case nlohmann::json::value_t::string:
            return DocValue(json.get<std::string>());
        case nlohmann::json::value_t::object:
            // The depth is passed on unchanged because ConvertMap adds the one for its fields
            // itself.
            return DocValue(ConvertMap(json, depth));
        case nlohmann::json::value_t::array: {
            DocArray array;
            array.reserve(json.size());
            for (const auto& item : json) array.push_back(Convert(item, depth + 1));
            return DocValue(std::move(array));
        }
        case nlohmann::json::value_t::binary:
        case nlohmann::json::value_t::discarded:
            break;
    }
    throw DocFormatError("unsupported JSON value");
}

}  // namespace

std::optional<bool> DocValue::AsBool() const {
    if (const auto* value = std::get_if<bool>(&value_)) return *value;
    return std::nullopt;
}

std::optional<std::int64_t> DocValue::AsInteger() const {
    if (const auto* value = std::get_if<std::int64_t>(&value_)) return *value;
    return std::nullopt;
}

std::optional<double> DocValue::AsDouble() const {
    if (const auto* value = std::get_if<double>(&value_)) return *value;
    return std::nullopt;
}

nlohmann::json DocValue::ToJson() const {
    // GetType() casts the variant's index, so the Type enumerators and the variant's alternatives
    // must stay in the same order; a new type has to be added at the same position in both.
    switch (GetType()) {
        case Type::Null:
            return nullptr;
        case Type::Bool:
            return std::get<bool>(value_);
        case Type::Integer:
            return std::get<std::int64_t>(value_);
        case Type::Double:
            return std::get<double>(value_);
        case Type::Text:
            return std::get<std::string>(value_);
        case Type::Map:
            return DocMapToJson(std::get<DocMap>(value_));
        case Type::Array: {
            // Made explicitly as an array, because a default json value is null and an empty
            // DocArray would otherwise be written as null instead of [].
            nlohmann::json array = nlohmann::json::array();
            for (const auto& item : std::get<DocArray>(value_)) array.push_back(item.ToJson());
            return array;
        }
    }
    return nullptr;
}

DocValue DocValue::FromJson(const nlohmann::json& json) { return Convert(json, 1); }

std::string_view DocTypeName(DocValue::Type type) {
    switch (type) {
        case DocValue::Type::Null:
            return "null";
        case DocValue::Type::Bool:
            return "boolean";
        case DocValue::Type::Integer:
            return "integer";
        case DocValue::Type::Double:
            return "double";
        case DocValue::Type::Text:
            return "text";
        case DocValue::Type::Map:
            return "map";
        case DocValue::Type::Array:
            return "array";
    }
    return "unknown";
}

nlohmann::json DocMapToJson(const DocMap& map) {
    // Starts as an object so that an empty map becomes {} and not null, which ConvertMap would
    // refuse when reading it back.
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [key, value] : map) object[key] = value.ToJson();
    return object;
}

DocMap DocMapFromJson(const nlohmann::json& json) { return ConvertMap(json, 1); }

DocMap ParseDocMap(std::string_view text) {
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& error) {
        // Bad syntax, or a number beyond a double's range (which the parser reports apart).
        throw DocFormatError(std::string("not valid JSON: ") + error.what());
    }
    return DocMapFromJson(json);
}

void MergeInto(DocMap& target, const DocMap& patch) {
    for (const auto& [key, value] : patch) {
        auto existing = target.find(key);
        if (existing != target.end()) {
            DocMap* existingMap = existing->second.AsMap();
            const DocMap* patchMap = value.AsMap();
            // Only two maps are merged: {"a": {"x": 1, "y": 2}} patched with {"a": {"y": 3}} gives
            // {"a": {"x": 1, "y": 3}}. An empty map in the patch therefore leaves an existing map
            // as it was, while a null replaces the value and keeps the field.
            if (existingMap && patchMap) {
                MergeInto(*existingMap, *patchMap);
                continue;
            }
            existing->second = value;
        } else {
            target.emplace(key, value);
        }
    }
}

}  // namespace platform::docdb
