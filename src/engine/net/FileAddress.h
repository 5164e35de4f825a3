#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// file:// addresses, read by the HTTP client itself: the game's own pictures and clips load without
// libcurl, which then loads only when something really goes over the network.

// Whether `url` is of the file scheme, in any case.
bool IsFileAddress(std::string_view url);

// The local path a file address names: "file:///p", "file://localhost/p" or "file:/p", the path
// percent-decoded, any query or fragment dropped. `error` says why an address names no path (another
// host, a relative path, a broken or NUL escape).
struct FileAddress {
    std::string path;
    std::string error;
};
FileAddress ParseFileAddress(std::string_view url);

// The file:// address of `file` made absolute with every link followed, each byte outside letters,
// digits, "/-_.~" written as %XX, so the address reads back as the same file.
std::string AddressOfFile(const std::filesystem::path& file);

// Whether `file` lies in `folder` or below it once both are made absolute with every link followed, so
// neither ".." nor a link leads out; never inside a folder that names nothing.
bool InsideFolder(const std::filesystem::path& file, const std::filesystem::path& folder);

// Reads the whole regular file `path` into `bytes`; the reason when it cannot, or when it holds more than
// `maxBytes`.
std::string ReadFileBytes(const std::filesystem::path& path, std::size_t maxBytes, std::string& bytes);

}  // namespace engine
