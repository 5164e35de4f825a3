#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// What kind of failure a service call met. Callers mostly just log the message; the code lets tests and
// the few callers that care (a refused link, a missing document, a store that will never open) tell
// failures apart.
enum class ErrorCode {
    NotAuthenticated,
    InvalidArgument,
    NotFound,
    AlreadyExists,
    // The service could not answer this time (busy, unreachable); the same call may go through later.
    Unavailable,
    Aborted,
    Internal,
    // The service's store cannot be opened or is damaged beyond use: no call will go through this run,
    // so trying again is pointless.
    StoreUnusable,
};

std::string_view ErrorCodeName(ErrorCode code);

// The failure record every service hands to a failure callback. `ErrorDetails` holds per-field messages
// (field name -> messages) the way the game backend reports a refused argument.
struct ServiceError {
    ErrorCode code = ErrorCode::Internal;
    // The service's own name for the failure where it gives one (the game backend's "InvalidFacebookToken",
    // "LinkedAccountAlreadyClaimed"), so a caller can tell refusals apart as the service's clients do.
    std::string Error;
    std::string ErrorMessage;
    std::map<std::string, std::vector<std::string>> ErrorDetails;

    static ServiceError Make(ErrorCode code, std::string message);
    static ServiceError Named(ErrorCode code, std::string name, std::string message);
    // Whether the same call can never go through this run, however often it is tried.
    bool Permanent() const { return code == ErrorCode::StoreUnusable; }
};

}  // namespace platform
