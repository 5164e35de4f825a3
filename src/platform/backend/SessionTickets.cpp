/*
 * Hands out random tickets and looks up their players in memory; one player may hold several at
 * once.
 */
#include "platform/backend/SessionTickets.h"

#include <random>

namespace platform::backend {

std::string SessionTickets::Issue(std::int64_t player) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device source;
    std::string ticket;
    // Eight words of eight hex digits give 64 characters. Each word is written lowest nibble
    // first: 0x1a2b3c4d becomes "d4c3b2a1".
    for (int word = 0; word < 8; ++word) {
        std::uint32_t bits = source();
        for (int nibble = 0; nibble < 8; ++nibble, bits >>= 4) ticket += kHex[bits & 0xf];
    }
    sessions_[ticket] = player;
    return ticket;
}

std::optional<std::int64_t> SessionTickets::PlayerOf(const std::string& ticket) const {
    auto it = sessions_.find(ticket);
    if (it == sessions_.end()) return std::nullopt;
    return it->second;
}

}  // namespace platform::backend
