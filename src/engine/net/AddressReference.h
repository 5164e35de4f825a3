#pragma once

#include <string>
#include <string_view>

namespace engine {

// `reference` resolved against the absolute address `base` as a browser would (RFC 3986, section 5): a
// clip named beside the document that names it, "../x", "/x", "//host/x", "?q" and "#f" all work, and
// a reference with a scheme of its own stands as it is. Empty when `base` has no scheme or either holds
// a space or a control character. Done here rather than with libcurl's parser so that reading a local
// document never loads the network library on the game's thread.
std::string ResolveReference(std::string_view base, std::string_view reference);

}  // namespace engine
