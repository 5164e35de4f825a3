#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// Document fields in the wire's typed form, as they are stored: a map of names to one-key values
// ({"integerValue":"5"}, {"mapValue":{"fields":{...}}}, ...).
namespace server::document_values {

using Json = nlohmann::json;

// Checks a fields map as a request sent it and returns it in stored form (integers as decimal texts).
// Throws ApiError INVALID_ARGUMENT naming the field for an unknown type, a value of the wrong shape, an
// array directly in an array, or nesting deeper than the database keeps.
Json NormalizeFields(const Json& fields);
Json NormalizeValue(const Json& value);

// The database's order across and within types: null, booleans, numbers (integers and doubles
// together), timestamps, texts, bytes, references, geo points, arrays, maps.
int Compare(const Json& a, const Json& b);

// A field path ("a.b", "`odd.name`.c") as its segments; throws INVALID_ARGUMENT when malformed.
std::vector<std::string> ParseFieldPath(const std::string& path);
// The value at the path, or nullptr.
const Json* Find(const Json& fields, const std::vector<std::string>& path);
// Sets the value at the path, making (or replacing with) maps on the way.
void Put(Json& fields, const std::vector<std::string>& path, Json value);
void Remove(Json& fields, const std::vector<std::string>& path);

}  // namespace server::document_values
