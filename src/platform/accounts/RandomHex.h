#pragma once

#include <cstddef>
#include <string>

namespace platform::accounts {

// `bits` random bits (a multiple of 32) from the system's random source, as lower-case hex: account ids
// and tokens nobody can guess or count up to.
std::string RandomHex(std::size_t bits);

}  // namespace platform::accounts
