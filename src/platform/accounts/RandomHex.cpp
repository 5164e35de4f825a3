/*
 * Builds a random string from 32-bit draws of std::random_device, eight hex digits to a draw.
 */
#include "platform/accounts/RandomHex.h"

#include <cassert>
#include <cstdint>
#include <random>

namespace platform::accounts {

std::string RandomHex(std::size_t bits) {
    assert(bits % 32 == 0 && "RandomHex draws whole 32-bit words: ask for a multiple of 32 bits");
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device source;
    std::string text;
    text.reserve(bits / 4);
    for (std::size_t word = 0; word < bits / 32; ++word) {
        std::uint32_t draw = source();
        // The lowest four bits come first: 0x1234abcd is written as "dcba4321".
        for (int nibble = 0; nibble < 8; ++nibble, draw >>= 4) text += kHex[draw & 0xf];
    }
    return text;
}

}  // namespace platform::accounts
