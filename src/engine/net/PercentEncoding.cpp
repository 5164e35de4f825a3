/*
 * Escapes text byte by byte, so a multi-byte UTF-8 character becomes several escapes.
 */
#include "engine/net/PercentEncoding.h"

namespace engine {

std::string PercentEncode(std::string_view text, std::string_view alsoKept) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || c == '-' || c == '_' || c == '~';
        if (unreserved || alsoKept.find(c) != std::string_view::npos) {
            out += c;
        } else {
            out += '%';
            // The high four bits come first: byte 0xE9 gives 14 and 9, written "%E9". Upper-case
            // digits are the form RFC 3986 prefers.
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out;
}

}  // namespace engine
