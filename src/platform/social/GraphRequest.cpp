/*
 * Checks a Graph path and turns it into a GraphRequest, or into the GraphError to answer with.
 * Parse cuts the route from the query, collects the query into a map, then lets the number of
 * route components choose: one is a user node, two ending in "picture" a picture. The first
 * problem found ends the parse, so a caller gets one error at a time.
 */
#include "platform/social/GraphRequest.h"

#include <charconv>
#include <map>
#include <sstream>
#include <system_error>

namespace platform::social {
namespace {

// The picture sizes the "type" parameter names, used when no width or height is given.
const std::map<std::string, int, std::less<>> kPictureTypes = {
    {"square", 50}, {"small", 50}, {"normal", 100}, {"album", 100}, {"large", 200}};

// An empty part between separators is kept, but one after the last is not: "id,,name" gives three
// parts, "me/" gives one and an empty text none. So "/me/" reads as "/me".
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    for (std::string part; std::getline(stream, part, separator);) parts.push_back(part);
    return parts;
}

// The whole text has to be a number that fits an int: "50px" stops short of the end, "99999999999"
// overflows, and "0" or "-5" fails the last test.
bool ParseSide(const std::string& text, int& side) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), side);
    return error == std::errc() && end == text.data() + text.size() && side > 0;
}

// Digits only, of any length; whether such an account exists is not asked here.
bool ValidNode(const std::string& node) {
    if (node == "me") return true;
    if (node.empty()) return false;
    for (char c : node) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

}  // namespace

std::variant<GraphRequest, GraphError> GraphRequest::Parse(const std::string& path) {
    auto bad = [](const std::string& message) {
        return GraphError{GraphError::kInvalidParameter, "(#100) " + message};
    };
    if (path.empty() || path[0] != '/') return bad("a Graph path starts with '/': '" + path + "'");
    const auto queryAt = path.find('?');
    // For "/me?fields=id" the '?' is at 3, so two characters from 1 give "me".
    const std::string route = path.substr(1, queryAt == std::string::npos ? std::string::npos : queryAt - 1);
    std::map<std::string, std::string> query;
    if (queryAt != std::string::npos) {
        for (const auto& pair : Split(path.substr(queryAt + 1), '&')) {
            if (pair.empty()) continue;
            const auto equals = pair.find('=');
            if (equals == std::string::npos) return bad("a query parameter without a value: '" + pair + "'");
            // The value is everything after the first '=', kept as written with no
            // percent-decoding; a repeated key keeps its last value.
            query[pair.substr(0, equals)] = pair.substr(equals + 1);
        }
    }
    const auto components = Split(route, '/');
    GraphRequest request;
    if (components.empty() || !ValidNode(components[0]))
        return GraphError{GraphError::kUnknownAlias,
                          "(#803) Some of the aliases you requested do not exist: " + route};
    request.node = components[0];
    if (components.size() == 1) {
        const auto fields = query.find("fields");
        if (fields != query.end()) request.fields = Split(fields->second, ',');
        // Empty names go before the default is chosen, so "fields=" and "fields=," both ask for id
        // and name.
        std::erase(request.fields, std::string());
        if (request.fields.empty()) request.fields = {"id", "name"};
        for (const auto& field : request.fields) {
            if (field != "id" && field != "name")
                return bad("Tried accessing nonexisting field (" + field + ") on node type (User)");
        }
        return request;
    }
    if (components.size() != 2 || components[1] != "picture")
        return GraphError{GraphError::kUnknownPath,
                          "Unknown path components: /" + route.substr(route.find('/') + 1)};
    request.kind = Kind::Picture;
    int side = kPictureTypes.at("square");
    if (const auto type = query.find("type"); type != query.end()) {
        const auto known = kPictureTypes.find(type->second);
        if (known == kPictureTypes.end())
            return bad("type must be one of square, small, normal, album, large");
        side = known->second;
    }
    // The type sets both sides first and an explicit side then overrides it: "type=large&width=80"
    // starts at 200x200, becomes 80x200 and ends as 80x80.
    request.width = request.height = side;
    const auto width = query.find("width"), height = query.find("height");
    if (width != query.end() && !ParseSide(width->second, request.width))
        return bad("width must be a positive whole number");
    if (height != query.end() && !ParseSide(height->second, request.height))
        return bad("height must be a positive whole number");
    // One side given: the picture stays square.
    if (width != query.end() && height == query.end()) request.height = request.width;
    if (height != query.end() && width == query.end()) request.width = request.height;
    if (const auto redirect = query.find("redirect"); redirect != query.end()) {
        if (redirect->second == "false" || redirect->second == "0") {
            request.redirect = false;
        } else if (redirect->second != "true" && redirect->second != "1") {
            return bad("redirect must be true or false");
        }
    }
    return request;
}

}  // namespace platform::social
