#pragma once

#include "platform/common/ServiceError.h"

namespace platform::network {

// What an HTTP status says of a refusal whose body names no error the client knows: the game backend's
// and the account service's clients read it the same way.
ErrorCode ErrorCodeOfStatus(long status);

}  // namespace platform::network
