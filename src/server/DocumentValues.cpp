/*
 * Checks, compares and edits typed values, which are objects with a single key naming the type,
 * such as {"integerValue": "5"}. NormalizeFields and NormalizeValue bring client input into one
 * fixed form, and Compare relies on that form: it reads the inner values without checking them.
 * ParseFieldPath splits a dotted path into the segments that Find, Put and Remove follow. Those
 * three start at a map of fields, not at a typed value, and step down through "mapValue" and
 * "fields".
 */
#include "server/DocumentValues.h"

#include <cmath>
#include <limits>

#include "server/Clock.h"
#include "server/Crypto.h"
#include "server/DocumentErrors.h"

namespace server::document_values {
namespace {

// Values directly in the top map are at depth 0, and each array or map around a value adds one;
// depth 20 still passes.
constexpr int kMaxDepth = 20;

ApiError Bad(const std::string& where, const std::string& what) {
    return document_errors::InvalidArgument("invalid value at \"" + where + "\": " + what);
}

bool ParseInteger(const Json& value, std::int64_t& out) {
    if (value.is_number_integer()) {
        // Larger unsigned numbers would turn negative in the signed conversion.
        if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(INT64_MAX)) return false;
        out = value.get<std::int64_t>();
        return true;
    }
    if (!value.is_string()) return false;
    const std::string& text = value.get_ref<const std::string&>();
    // 20 characters is the length of the longest plain form, "-9223372036854775808".
    if (text.empty() || text.size() > 20) return false;
    std::size_t used = 0;
    try {
        out = std::stoll(text, &used, 10);
    } catch (const std::exception&) {
        return false;
    }
    // stoll stops at the first character that does not fit, so "12x" would otherwise pass as 12.
    // Values out of range throw and are caught above.
    return used == text.size();
}

double AsDouble(const Json& number) {
    if (number.is_string()) {
        const std::string& text = number.get_ref<const std::string&>();
        if (text == "Infinity") return std::numeric_limits<double>::infinity();
        if (text == "-Infinity") return -std::numeric_limits<double>::infinity();
        // After normalizing, "NaN" is the one text left besides the two infinities.
        return std::numeric_limits<double>::quiet_NaN();
    }
    return number.get<double>();
}

// Where a field sits, as the error messages name it: the dotted path from the document's top.
std::string FieldPath(const std::string& where, const std::string& name) {
    if (where.empty()) return name;
    std::string path;
    path.reserve(where.size() + 1 + name.size());
    path.append(where).append(1, '.').append(name);
    return path;
}

// Declared ahead because Normalize and NormalizeMap call each other.
Json Normalize(const Json& value, const std::string& where, int depth, bool inArray);

Json NormalizeMap(const Json& fields, const std::string& where, int depth) {
    if (!fields.is_object()) throw Bad(where, "fields must be an object");
    Json out = Json::object();
    for (const auto& [name, value] : fields.items()) {
        if (name.empty()) throw Bad(where, "a field name is empty");
        // The depth is passed on as it came, since Normalize already added one on entering the
        // map. inArray goes back to false, so an array may hold a map that holds an array.
        out[name] = Normalize(value, FieldPath(where, name), depth, false);
    }
    return out;
}

// Returns the value in its fixed form or throws an error that names where it sits. Each branch
// checks the inner value, then either rebuilds it or returns it as it is when there is one way to
// write it.
Json Normalize(const Json& value, const std::string& where, int depth, bool inArray) {
    if (depth > kMaxDepth) throw Bad(where, "nested more than " + std::to_string(kMaxDepth) + " deep");
    if (!value.is_object() || value.size() != 1) throw Bad(where, "a value is an object with one type key");
    const std::string& type = value.begin().key();
    const Json& inner = value.begin().value();
    if (type == "nullValue") return Json{{"nullValue", nullptr}};
    if (type == "booleanValue") {
        if (!inner.is_boolean()) throw Bad(where, "booleanValue must be true or false");
        return value;
    }
    if (type == "integerValue") {
        std::int64_t number = 0;
        if (!ParseInteger(inner, number)) throw Bad(where, "integerValue must be a 64-bit integer");
        // Kept as decimal text whichever way it came, so 5, "5" and "05" all become "5".
        return Json{{"integerValue", std::to_string(number)}};
    }
    if (type == "doubleValue") {
        if (inner.is_number()) return Json{{"doubleValue", inner.get<double>()}};
        // These come as text because JSON has no number for them.
        if (inner.is_string() && (inner == "NaN" || inner == "Infinity" || inner == "-Infinity"))
            return value;
        throw Bad(where, "doubleValue must be a number");
    }
    if (type == "timestampValue") {
        std::int64_t us = 0;
        if (!inner.is_string() || !ParseRfc3339(inner.get<std::string>(), us)) {
            throw Bad(where, "timestampValue must be an RFC 3339 time");
        }
        // Rebuilt from the parsed time, so two texts that parse to the same time end up the same.
        return Json{{"timestampValue", Rfc3339(us)}};
    }
    if (type == "stringValue" || type == "referenceValue") {
        if (!inner.is_string()) throw Bad(where, type + " must be a string");
        return value;
    }
    if (type == "bytesValue") {
        std::string bytes;
        if (!inner.is_string() || !crypto::DecodeBase64(inner.get<std::string>(), bytes)) {
            throw Bad(where, "bytesValue must be base64");
        }
        return Json{{"bytesValue", crypto::Base64(bytes)}};
    }
    if (type == "geoPointValue") {
        if (!inner.is_object()) throw Bad(where, "geoPointValue must be an object");
        Json point = Json::object();
        for (const char* axis : {"latitude", "longitude"}) {
            if (inner.contains(axis)) {
                if (!inner[axis].is_number()) throw Bad(where, std::string(axis) + " must be a number");
                // Other keys are dropped, and a missing axis stays missing; Compare reads it as 0.
                point[axis] = inner[axis];
            }
        }
        return Json{{"geoPointValue", point}};
    }
    if (type == "arrayValue") {
        if (inArray) throw Bad(where, "an array cannot hold an array directly");
        if (!inner.is_object()) throw Bad(where, "arrayValue must be an object");
        Json values = Json::array();
        if (inner.contains("values")) {
            if (!inner["values"].is_array()) throw Bad(where, "arrayValue.values must be an array");
            for (const Json& element : inner["values"])
                values.push_back(Normalize(element, where, depth + 1, true));
        }
        // An empty array has one form, {"arrayValue": {}}, whether the client sent "values" as an
        // empty list or left it out. Maps are treated alike below.
        return values.empty() ? Json{{"arrayValue", Json::object()}}
                              : Json{{"arrayValue", {{"values", values}}}};
    }
    if (type == "mapValue") {
        if (!inner.is_object()) throw Bad(where, "mapValue must be an object");
        const Json fields =
            inner.contains("fields") ? NormalizeMap(inner["fields"], where, depth + 1) : Json::object();
        return fields.empty() ? Json{{"mapValue", Json::object()}} : Json{{"mapValue", {{"fields", fields}}}};
    }
    throw Bad(where, "unknown value type \"" + type + "\"");
}

// The order between types: a value of lower rank sorts before any of a higher one. Integers and
// doubles share a rank so that they compare by amount, and mapValue takes the final 9.
int TypeRank(const std::string& type) {
    if (type == "nullValue") return 0;
    if (type == "booleanValue") return 1;
    if (type == "integerValue" || type == "doubleValue") return 2;
    if (type == "timestampValue") return 3;
    if (type == "stringValue") return 4;
    if (type == "bytesValue") return 5;
    if (type == "referenceValue") return 6;
    if (type == "geoPointValue") return 7;
    if (type == "arrayValue") return 8;
    return 9;
}

template <class T>
int Order(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

int CompareNumbers(const Json& a, const std::string& aType, const Json& b, const std::string& bType) {
    if (aType == "integerValue" && bType == "integerValue") {
        // Two integers are compared exactly. As doubles, 9007199254740993 and 9007199254740992
        // would come out equal.
        return Order(std::stoll(a.get<std::string>()), std::stoll(b.get<std::string>()));
    }
    const double x =
        aType == "integerValue" ? static_cast<double>(std::stoll(a.get<std::string>())) : AsDouble(a);
    const double y =
        bType == "integerValue" ? static_cast<double>(std::stoll(b.get<std::string>())) : AsDouble(b);
    // NaN equals NaN and sorts before other numbers. Order alone would call it equal to all of
    // them, since both of its tests are false for NaN.
    if (std::isnan(x) || std::isnan(y)) return std::isnan(x) == std::isnan(y) ? 0 : (std::isnan(x) ? -1 : 1);
    return Order(x, y);
}

// Lives as long as the program, because Inner returns a reference to it when the key is missing.
const Json kEmpty = Json::object();

const Json& Inner(const Json& value, const char* key) {
    const auto it = value.find(key);
    return it == value.end() ? kEmpty : *it;
}

}  // namespace

// The empty path makes error messages start at the field's own name.
Json NormalizeFields(const Json& fields) { return NormalizeMap(fields, "", 0); }

Json NormalizeValue(const Json& value) { return Normalize(value, "value", 0, false); }

// Gives -1, 0 or 1. Both values must be normalized, with exactly one type key; unlike types are
// settled by rank before any content is read.
int Compare(const Json& a, const Json& b) {
    const std::string& aType = a.begin().key();
    const Json& aInner = a.begin().value();
    const std::string& bType = b.begin().key();
    const Json& bInner = b.begin().value();
    const int rank = Order(TypeRank(aType), TypeRank(bType));
    if (rank != 0) return rank;
    switch (TypeRank(aType)) {
        case 0:
            return 0;
        case 1:
            return Order(aInner.get<bool>(), bInner.get<bool>());
        case 2:
            return CompareNumbers(aInner, aType, bInner, bType);
        case 3: {
            std::int64_t x = 0, y = 0;
            ParseRfc3339(aInner.get<std::string>(), x);
            ParseRfc3339(bInner.get<std::string>(), y);
            return Order(x, y);
        }
        // Compared as decoded bytes, because base64 text sorts differently: byte 0xFC is "/A=="
        // and byte 0x00 is "AA==", yet "/" comes before "A".
        case 5: {
            std::string x, y;
            crypto::DecodeBase64(aInner.get<std::string>(), x);
            crypto::DecodeBase64(bInner.get<std::string>(), y);
            return Order(x, y);
        }
        case 4:
        case 6:
            return Order(aInner.get<std::string>(), bInner.get<std::string>());
        case 7: {
            const int latitude = Order(aInner.value("latitude", 0.0), bInner.value("latitude", 0.0));
            return latitude != 0 ? latitude
                                 : Order(aInner.value("longitude", 0.0), bInner.value("longitude", 0.0));
        }
        case 8: {
            const Json& x = Inner(aInner, "values");
            const Json& y = Inner(bInner, "values");
            const std::size_t xs = x.is_array() ? x.size() : 0, ys = y.is_array() ? y.size() : 0;
            // The first differing element decides, and with none the shorter array comes first:
            // [1, 2] is below [1, 2, 0], but [1, 3] is above it.
            for (std::size_t i = 0; i < xs && i < ys; ++i) {
                if (const int order = Compare(x[i], y[i]); order != 0) return order;
            }
            return Order(xs, ys);
        }
        default: {
            const Json& x = Inner(aInner, "fields");
            const Json& y = Inner(bInner, "fields");
            auto i = x.begin(), j = y.begin();
            // Fields are walked in key order, and a differing key decides before the values do:
            // {"a": 5} is below {"b": 1}.
            for (; i != x.end() && j != y.end(); ++i, ++j) {
                if (const int key = Order(i.key(), j.key()); key != 0) return key;
                if (const int order = Compare(i.value(), j.value()); order != 0) return order;
            }
            // With all shared fields equal, the map that ran out first is the smaller; if both
            // did, they are equal.
            return Order(i == x.end() ? 0 : 1, j == y.end() ? 0 : 1);
        }
    }
}

// Splits at dots, except inside backticks, where a backslash also takes the next character as it
// is: a.`b.c` gives "a" and "b.c".
std::vector<std::string> ParseFieldPath(const std::string& path) {
    std::vector<std::string> segments;
    std::string segment;
    bool quoted = false;
    // Tells an empty name in backticks, which is accepted, from a segment with nothing in it, as
    // in "a..b", which is not.
    bool wasQuoted = false;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const char c = path[i];
        if (quoted) {
            if (c == '\\' && i + 1 < path.size()) {
                segment += path[++i];
            } else if (c == '`') {
                quoted = false;
            } else {
                segment += c;
            }
        } else if (c == '`') {
            // A backtick may open a segment but not follow text in it, so a`b` is refused.
            if (!segment.empty())
                throw document_errors::InvalidArgument("invalid field path \"" + path + "\"");
            quoted = wasQuoted = true;
        } else if (c == '.') {
            if (segment.empty() && !wasQuoted) {
                throw document_errors::InvalidArgument("invalid field path \"" + path + "\"");
            }
            segments.push_back(std::move(segment));
            // A moved-from string has no defined content, so it is cleared before reuse.
            segment.clear();
            wasQuoted = false;
        } else {
            segment += c;
        }
    }
    // Refuses an unclosed backtick, an empty path and a trailing dot.
    if (quoted || (segment.empty() && !wasQuoted)) {
        throw document_errors::InvalidArgument("invalid field path \"" + path + "\"");
    }
    segments.push_back(std::move(segment));
    return segments;
}

// Returns a pointer into the given fields, good until they change, or null when a segment is
// missing or a value on the way is no map. An empty path gives null too.
const Json* Find(const Json& fields, const std::vector<std::string>& path) {
    const Json* level = &fields;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto it = level->find(path[i]);
        if (it == level->end()) return nullptr;
        if (i + 1 == path.size()) return &*it;
        const auto map = it->find("mapValue");
        if (map == it->end()) return nullptr;
        const auto inner = map->find("fields");
        if (inner == map->end()) return nullptr;
        level = &*inner;
    }
    return nullptr;
}

// Sets the value at the path and creates the maps on the way. The path must have at least one
// segment.
void Put(Json& fields, const std::vector<std::string>& path, Json value) {
    Json* level = &fields;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        Json& next = (*level)[path[i]];
        // A value that is no map gives way: putting "a.b" where "a" is the integer 1 replaces that
        // integer with a map holding "b".
        if (!next.is_object() || !next.contains("mapValue")) next = Json{{"mapValue", Json::object()}};
        Json& map = next["mapValue"];
        // Empty maps are kept without "fields", so it has to be added before stepping in.
        if (!map.contains("fields")) map["fields"] = Json::object();
        level = &map["fields"];
    }
    (*level)[path.back()] = std::move(value);
}

// Does nothing when the path leads nowhere. A map that loses its last field stays, now empty. The
// path must have at least one segment.
void Remove(Json& fields, const std::vector<std::string>& path) {
    Json* level = &fields;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const auto it = level->find(path[i]);
        if (it == level->end() || !it->contains("mapValue") || !(*it)["mapValue"].contains("fields")) return;
        level = &(*it)["mapValue"]["fields"];
    }
    level->erase(path.back());
}

}  // namespace server::document_values
