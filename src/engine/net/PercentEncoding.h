#pragma once

#include <string>
#include <string_view>

namespace engine {

// `text` with every byte but the unreserved ones (letters, digits, "-_.~") and those in `alsoKept`
// written as %XX, as an address part needs it.
std::string PercentEncode(std::string_view text, std::string_view alsoKept = {});

}  // namespace engine
