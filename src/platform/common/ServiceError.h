#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// What kind of failure a service call met. Callers mostly just log the message; the code lets tests and
// the few callers that care (a refused link, a missing document) tell failures apart.
enum class ErrorCode {
    NotAuthenticated,
    InvalidArgument,
    NotFound,
    AlreadyExists,
    Unavailable,
    Aborted,
    Internal,
};

std::string_view ErrorCodeName(ErrorCode code);

// The failure record every service hands to a failure callback. `ErrorDetails` holds per-field messages
// (field name -> messages) the way the game backend reports a refused argument.
struct ServiceError {
    ErrorCode code = ErrorCode::Internal;
    std::string ErrorMessage;
    std::map<std::string, std::vector<std::string>> ErrorDetails;

    static ServiceError Make(ErrorCode code, std::string message);
};

}  // namespace platform
