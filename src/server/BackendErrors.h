/*
 * Builds the ApiErrors the game backend reports, so that a failure's HTTP status, name and number
 * are fixed in one place and the caller adds only its message. The functions return the error and
 * leave throwing it to the caller. Status 401 is kept for session tickets, while a bad social
 * token is a 400 like other faults in the request's content.
 */
#pragma once

#include <string>

#include "server/ApiError.h"

// The game backend's error names and numbers, as its client libraries know them.
namespace server::backend_errors {

// The caller names the offending field here; InvalidTitleId and InvalidFacebookToken have theirs
// built in.
inline ApiError InvalidParams(const std::string& field, const std::string& message) {
    return ApiError(400, "InvalidParams", message, 1000, field);
}
inline ApiError AccountNotFound(const std::string& message) {
    return ApiError(400, "AccountNotFound", message, 1001);
}
inline ApiError InvalidTitleId(const std::string& message) {
    return ApiError(400, "InvalidTitleId", message, 1004, "TitleId");
}
inline ApiError AccountAlreadyLinked(const std::string& message) {
    return ApiError(400, "AccountAlreadyLinked", message, 1011);
}
inline ApiError LinkedAccountAlreadyClaimed(const std::string& message) {
    return ApiError(400, "LinkedAccountAlreadyClaimed", message, 1012);
}
inline ApiError InvalidFacebookToken(const std::string& message) {
    return ApiError(400, "InvalidFacebookToken", message, 1013, "AccessToken");
}
inline ApiError AccountNotLinked(const std::string& message) {
    return ApiError(400, "AccountNotLinked", message, 1014);
}
inline ApiError NotAuthenticated(const std::string& message) {
    return ApiError(401, "NotAuthenticated", message, 1074);
}
inline ApiError InvalidSessionTicket(const std::string& message) {
    return ApiError(401, "InvalidSessionTicket", message, 1100);
}
inline ApiError InternalServerError(const std::string& message) {
    return ApiError(500, "InternalServerError", message, 1110);
}
inline ApiError ServiceUnavailable(const std::string& message) {
    return ApiError(503, "ServiceUnavailable", message, 1123);
}
// The name put in the error is longer than the function's own, so search for the string when
// tracing a report.
inline ApiError RateLimitExceeded(const std::string& message) {
    return ApiError(429, "APIClientRequestRateLimitExceeded", message, 1199);
}

}  // namespace server::backend_errors
