#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform::ads {

// Addresses in VAST documents may be relative to the document they stand in (the house inventory's
// clips sit beside their documents). Parsing is libcurl's, the same parser the HTTP client uses.

// `reference` resolved against `base`; empty when either is not a valid address.
std::string ResolveAddress(const std::string& base, const std::string& reference);

// The file a file:// address names, decoded; empty for any other address.
std::optional<std::filesystem::path> FileOfAddress(const std::string& address);

// A file:// address for `file`, encoded.
std::string AddressOfFile(const std::filesystem::path& file);

}  // namespace platform::ads
