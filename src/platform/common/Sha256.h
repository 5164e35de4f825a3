#pragma once

#include <string>
#include <string_view>

namespace platform {

// The SHA-256 digest of `text` as lower-case hex. Stores keep a secret's digest instead of the secret,
// so a copied file signs nobody in.
std::string Sha256Hex(std::string_view text);

}  // namespace platform
