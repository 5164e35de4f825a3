#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::network {

// Percent-encodes every byte but letters, digits, '-', '_' and '~', so the text stays one path segment
// whatever it holds ('/', '?', '&', spaces, UTF-8, and dots, which could make "." or ".." segments).
std::string PercentEncode(std::string_view text);

// `name=value&...` with each part percent-encoded ('.' kept): a query string or a form body.
std::string FormEncode(const std::vector<std::pair<std::string, std::string>>& fields);

// The base address without the slashes it ends with, so a path can be appended.
std::string TrimmedBase(std::string_view base);

// Whether `address` is an http:// or https:// address with a host.
bool IsWebAddress(std::string_view address);

}  // namespace platform::network
