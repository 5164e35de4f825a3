#pragma once

#include <string>
#include <string_view>

namespace engine {

// `text` with every byte but letters, digits, "-_~" and those in `alsoKept` written as %XX, as an
// address part needs it. "." is only kept when asked for: a path segment of nothing but dots would
// climb out of its folder.
std::string PercentEncode(std::string_view text, std::string_view alsoKept = {});

}  // namespace engine
