#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::network {

// `name=value&...` with each part percent-encoded ('.' kept): a query string or a form body.
std::string FormEncode(const std::vector<std::pair<std::string, std::string>>& fields);

// The base address without the slashes it ends with, so a path can be appended.
std::string TrimmedBase(std::string_view base);

// Whether `address` is an http:// or https:// address with a host.
bool IsWebAddress(std::string_view address);

}  // namespace platform::network
