/*
 * Pairs an HTTP status code with the database's status name and builds the ApiError that carries
 * both, plus a message. The functions return the error and leave the throw to the caller, as in
 * "throw document_errors::NotFound(...)". Codes repeat, so a client must read the name to tell
 * some errors apart: 409 goes out for ALREADY_EXISTS as well as for ABORTED.
 */
#pragma once

#include <string>

#include "server/ApiError.h"

// The document database's error statuses, as its clients read them (the status name first).
namespace server::document_errors {

inline ApiError InvalidArgument(const std::string& message) {
    return ApiError(400, "INVALID_ARGUMENT", message);
}
inline ApiError FailedPrecondition(const std::string& message) {
    return ApiError(400, "FAILED_PRECONDITION", message);
}
inline ApiError Unauthenticated(const std::string& message) {
    return ApiError(401, "UNAUTHENTICATED", message);
}
inline ApiError PermissionDenied(const std::string& message) {
    return ApiError(403, "PERMISSION_DENIED", message);
}
inline ApiError NotFound(const std::string& message) { return ApiError(404, "NOT_FOUND", message); }
inline ApiError AlreadyExists(const std::string& message) { return ApiError(409, "ALREADY_EXISTS", message); }
inline ApiError Aborted(const std::string& message) { return ApiError(409, "ABORTED", message); }
inline ApiError ResourceExhausted(const std::string& message) {
    return ApiError(429, "RESOURCE_EXHAUSTED", message);
}
inline ApiError Internal(const std::string& message) { return ApiError(500, "INTERNAL", message); }
inline ApiError Unknown(const std::string& message) { return ApiError(500, "UNKNOWN", message); }
inline ApiError Unavailable(const std::string& message) { return ApiError(503, "UNAVAILABLE", message); }

}  // namespace server::document_errors
