#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace server {

// Microseconds since 1970 on the system clock: every stored time is one of these, so servers on one
// database compare their times directly.
inline std::int64_t NowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// RFC 3339 in UTC with microseconds ("2026-05-01T12:00:00.000001Z").
std::string Rfc3339(std::int64_t us);
// Reads RFC 3339 with any number of fraction digits (kept to microseconds) and a Z or numeric offset;
// false for anything else.
bool ParseRfc3339(const std::string& text, std::int64_t& us);

}  // namespace server
