/*
 * Turns file addresses into local paths and back, tests whether a path lies in a folder, and reads
 * a file under a size limit. Parsing goes from the outside in: scheme, query and fragment, host,
 * then the escapes of what remains, with the first fault found ending it. Parsing alone does not
 * look at the disk or confine the path; the folder test and the read are separate calls that take
 * a decoded path. Failures come back as text, an empty text meaning success.
 */
#include "engine/net/FileAddress.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

#include "engine/net/PercentEncoding.h"

namespace engine {

namespace {

constexpr std::string_view kScheme = "file:";

bool SameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The cast matters for bytes above 127: std::tolower is undefined for a negative
               // char.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool IsFileAddress(std::string_view url) {
    return url.size() >= kScheme.size() && SameLetters(url.substr(0, kScheme.size()), kScheme);
}

FileAddress ParseFileAddress(std::string_view url) {
    if (!IsFileAddress(url)) return {{}, "not a file address"};
    std::string_view rest = url.substr(kScheme.size());
    // Cut before decoding, so an escaped %23 or %3F stays in the path as "#" or "?".
    rest = rest.substr(0, rest.find_first_of("?#"));
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const std::size_t slash = rest.find('/');
        const std::string_view host = rest.substr(0, slash);
        if (!host.empty() && !SameLetters(host, "localhost")) return {{}, "file address on another host"};
        // An address that ends after its host leaves nothing here and fails the leading slash test
        // below.
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
    }
    if (!rest.starts_with('/')) return {{}, "not a valid address"};
    FileAddress address;
    address.path.reserve(rest.size());
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            address.path += rest[i];
            continue;
        }
        // Both digits must lie inside the text. In "/a%20b" the "%" is at 2 and the size is 6, so
        // 2 and 0 are read, give 32, a space, and the loop goes on at "b".
        const int high = i + 2 < rest.size() ? HexValue(rest[i + 1]) : -1;
        const int low = high >= 0 ? HexValue(rest[i + 2]) : -1;
        // A NUL would end the path early for the system and name another file than the one checked.
        if (low < 0 || (high == 0 && low == 0)) return {{}, "not a valid address"};
        address.path += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return address;
}

std::string AddressOfFile(const std::filesystem::path& file) {
    return "file://" +
           PercentEncode(std::filesystem::weakly_canonical(std::filesystem::absolute(file)).generic_string(),
                         "/.");
}

bool InsideFolder(const std::filesystem::path& file, const std::filesystem::path& folder) {
    std::error_code error;
    const auto root = std::filesystem::weakly_canonical(folder, error);
    if (error || root.empty()) return false;
    const auto canonical = std::filesystem::weakly_canonical(file, error);
    if (error) return false;
    // Compared by whole path components, not characters: "/data/pics" holds "/data/pics/a.png" and
    // itself, but not "/data/pics2/a.png".
    const auto [rootEnd, fileAt] =
        std::mismatch(root.begin(), root.end(), canonical.begin(), canonical.end());
    return rootEnd == root.end();
}

std::string ReadFileBytes(const std::filesystem::path& path, std::size_t maxBytes, std::string& bytes) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return "no file " + path.string();
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) return "cannot read " + path.string();
    // Checked before reading, so an oversized file is never loaded and `bytes` keeps its old
    // content.
    if (size > maxBytes) return "reply larger than " + std::to_string(maxBytes) + " bytes";
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad() || bytes.size() != size) return "cannot read " + path.string();
    return {};
}

}  // namespace engine
