#pragma once

#include <chrono>

namespace platform::network {

// How a service client waits for a reply and tries again. The defaults follow the services' own
// guidance: back off 2, 4, 8 s ... with jitter, and give up once about 20 s have gone by, so a call
// never keeps the player waiting much longer than that.
struct RetryPolicy {
    // One exchange, from the first byte sent to the last byte of the reply.
    std::chrono::milliseconds timeout{10000};
    // The wait after the first failure; each later failure doubles it. The wait drawn lies between
    // half of it and all of it, so clients failing together do not come back together.
    std::chrono::milliseconds firstBackoff{2000};
    // No retry is sent later than this after the call began; a Retry-After beyond it ends the call.
    std::chrono::milliseconds budget{20000};
    int maxAttempts = 5;
};

// Whether sending a request twice does the same as sending it once. Only such requests are sent again
// after a failure: a retried sign-in or commit whose first reply was lost could act twice.
enum class Repeat { Safe, Never };

}  // namespace platform::network
