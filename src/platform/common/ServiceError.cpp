/*
 * Gives error codes printable names and builds the failure records that services return.
 */
#include "platform/common/ServiceError.h"

namespace platform {

std::string_view ErrorCodeName(ErrorCode code) {
    // Without a default case, compilers that warn about unhandled enumerators can point out a new
    // code that has no name here.
    switch (code) {
        case ErrorCode::NotAuthenticated:
            return "NotAuthenticated";
        case ErrorCode::InvalidArgument:
            return "InvalidArgument";
        case ErrorCode::NotFound:
            return "NotFound";
        case ErrorCode::AlreadyExists:
            return "AlreadyExists";
        case ErrorCode::Unavailable:
            return "Unavailable";
        case ErrorCode::Aborted:
            return "Aborted";
        case ErrorCode::Internal:
            return "Internal";
        case ErrorCode::StoreUnusable:
            return "StoreUnusable";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "Unknown";
}

// Leaves Error and ErrorDetails empty; Named fills in Error on top of this.
ServiceError ServiceError::Make(ErrorCode code, std::string message) {
    ServiceError error;
    error.code = code;
    error.ErrorMessage = std::move(message);
    return error;
}

ServiceError ServiceError::Named(ErrorCode code, std::string name, std::string message) {
    ServiceError error = Make(code, std::move(message));
    error.Error = std::move(name);
    return error;
}

}  // namespace platform
