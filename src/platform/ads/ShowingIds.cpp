/*
 * Draws 64 random bits once per object, writes them as sixteen hex digits, and numbers the names
 * after that prefix from 1 up.
 */
#include "platform/ads/ShowingIds.h"

#include <cstdio>
#include <random>

namespace platform::ads {

ShowingIds::ShowingIds() {
    std::random_device entropy;
    const std::uint64_t bits = (std::uint64_t{entropy()} << 32) | entropy();
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(bits));
    prefix_ = text;
}

std::string ShowingIds::Next() { return prefix_ + "-" + std::to_string(++count_); }

}  // namespace platform::ads
