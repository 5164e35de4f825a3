/*
 * Sorts an HTTP status into an ErrorCode by ordered tests: 408 and 429 become Unavailable before
 * the general 400 test could claim them, and 302 falls through to Internal.
 */
#include "platform/network/StatusCodes.h"

namespace platform::network {

ErrorCode ErrorCodeOfStatus(long status) {
    if (status == 401 || status == 403) return ErrorCode::NotAuthenticated;
    if (status == 404) return ErrorCode::NotFound;
    if (status == 409) return ErrorCode::AlreadyExists;
    if (status == 408 || status == 429 || status >= 500) return ErrorCode::Unavailable;
    if (status >= 400) return ErrorCode::InvalidArgument;
    return ErrorCode::Internal;
}

}  // namespace platform::network
