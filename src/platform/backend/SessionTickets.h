#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace platform::backend {

// The sessions the backend has handed out. A ticket is 256 random bits from the system's random
// source; tickets live in memory only, so a ticket is never written to a file or a log and dies with
// the process that issued it.
class SessionTickets {
public:
    std::string Issue(std::int64_t player);
    // The player the ticket was issued to, or nothing for an unknown ticket.
    std::optional<std::int64_t> PlayerOf(const std::string& ticket) const;

private:
    std::unordered_map<std::string, std::int64_t> sessions_;
};

}  // namespace platform::backend
