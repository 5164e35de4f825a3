#pragma once

#include <httplib.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "server/ApiError.h"

namespace server::http {

using Json = nlohmann::json;

// How one wire surface writes its errors, and what it calls the common failures.
struct ErrorStyle {
    std::function<void(httplib::Response&, const ApiError&)> write;
    std::function<ApiError(const std::string&)> badRequest;
    std::function<ApiError(const std::string&)> unavailable;
    std::function<ApiError(const std::string&)> internal;
    // A commit whose outcome is unknown: never worth a blind retry.
    std::function<ApiError(const std::string&)> unknownOutcome;
    std::function<ApiError(const std::string&)> tooManyRequests;
};

void Reply(httplib::Response& response, int status, const Json& body);

// The request body as a JSON object; throws the style's bad request when it is not one.
Json JsonBody(const httplib::Request& request, const ErrorStyle& style);
// A form-encoded body ("a=1&b=2") or query, decoded.
httplib::Params FormBody(const std::string& text);

// "Bearer X" -> X; empty when the header is missing or of another scheme.
std::string BearerToken(const httplib::Request& request);

// Wraps a handler so every failure becomes the surface's error body: ApiErrors as they are, database
// trouble as unavailable (or unknown outcome), a JSON value of the wrong type as a bad request, and
// anything else as an internal error logged without the request's credentials.
httplib::Server::Handler Guarded(const ErrorStyle& style,
                                 std::function<void(const httplib::Request&, httplib::Response&)> body);

// Reads a field of a JSON object with its expected type, or its default when absent; a present field
// of the wrong type is the style's bad request naming it.
std::string Text(const Json& object, const char* name, const ErrorStyle& style,
                 const std::string& fallback = {});
bool Flag(const Json& object, const char* name, const ErrorStyle& style, bool fallback = false);
std::int64_t Integer(const Json& object, const char* name, const ErrorStyle& style,
                     std::int64_t fallback = 0);

}  // namespace server::http
