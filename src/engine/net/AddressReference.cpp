/*
 * Resolves a possibly relative reference against an absolute base address. Split cuts both texts
 * into parts, ResolveReference chooses which side supplies each part, and Merge and
 * WithoutDotSegments build the path before all is joined again. The parts are views into the
 * caller's text, so they hold only while that text lives.
 */
#include "engine/net/AddressReference.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace engine {

namespace {

// An absent part differs from an empty one: the reference "?" has an empty query that replaces the
// base's, while "" has none and inherits it.
struct Parts {
    std::optional<std::string_view> scheme;
    std::optional<std::string_view> authority;
    std::string_view path;
    std::optional<std::string_view> query;
    std::optional<std::string_view> fragment;
};

bool IsSchemeStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

bool IsSchemeChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '-' || c == '.';
}

// Fragment and query are cut off first, so a ':' or '/' inside them is not taken for a delimiter:
// "a?x=b:c" has path "a" and no scheme.
Parts Split(std::string_view text) {
    Parts parts;
    if (const auto hash = text.find('#'); hash != std::string_view::npos) {
        parts.fragment = text.substr(hash + 1);
        text = text.substr(0, hash);
    }
    if (const auto mark = text.find('?'); mark != std::string_view::npos) {
        parts.query = text.substr(mark + 1);
        text = text.substr(0, mark);
    }
    const auto colon = text.find(':');
    if (colon != std::string_view::npos && colon > 0 && IsSchemeStart(text[0]) &&
        std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(colon), IsSchemeChar)) {
        parts.scheme = text.substr(0, colon);
        text = text.substr(colon + 1);
    }
    if (text.starts_with("//")) {
        text.remove_prefix(2);
        const auto slash = text.find('/');
        parts.authority = text.substr(0, slash);
        text = slash == std::string_view::npos ? std::string_view{} : text.substr(slash);
    }
    parts.path = text;
    return parts;
}

// "." and ".." segments taken out of `path`.
std::string WithoutDotSegments(std::string_view path) {
    // "/a/b/../c" first moves "/a" and "/b" to out; "/../c" then becomes "/c" and drops "/b",
    // leaving "/a/c".
    std::string out;
    while (!path.empty()) {
        if (path.starts_with("../")) {
            path.remove_prefix(3);
        } else if (path.starts_with("./") || path.starts_with("/./")) {
            // "./x" goes to "x", "/./x" to "/x".
            path.remove_prefix(2);
        } else if (path == "/.") {
            path = "/";
        } else if (path.starts_with("/../") || path == "/..") {
            path = path.size() == 3 ? std::string_view("/") : path.substr(3);
            // With nothing left to drop, out simply stays empty, so "/../x" gives "/x".
            const auto last = out.rfind('/');
            out.erase(last == std::string::npos ? 0 : last);
        } else if (path == "." || path == "..") {
            path = {};
        } else {
            // Searching from 1 keeps a leading slash with its segment and consumes at least one
            // character on each pass.
            const auto next = path.find('/', 1);
            out.append(path.substr(0, next));
            path = next == std::string_view::npos ? std::string_view{} : path.substr(next);
        }
    }
    return out;
}

// Replaces what follows the base's last slash: "/a/b" with "c" gives "/a/c". A base with an
// authority but no path supplies "/".
std::string Merge(const Parts& base, std::string_view path) {
    std::string merged;
    if (base.authority && base.path.empty()) {
        merged = "/";
    } else if (const auto slash = base.path.rfind('/'); slash != std::string_view::npos) {
        merged = base.path.substr(0, slash + 1);
    }
    merged += path;
    return merged;
}

bool Writable(std::string_view text) {
    return std::none_of(text.begin(), text.end(), [](char c) {
        // As a signed char, a byte of 0x80 or more would be negative and be rejected along with
        // the control characters.
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7f;
    });
}

}  // namespace

// Returns an empty string when either text holds a space or control character, or when the base
// has no scheme, even if the reference has its own.
std::string ResolveReference(std::string_view base, std::string_view reference) {
    if (!Writable(base) || !Writable(reference)) return {};
    const Parts from = Split(base);
    if (!from.scheme) return {};
    const Parts ref = Split(reference);

    std::string_view scheme = *from.scheme;
    std::optional<std::string_view> authority;
    std::string path;
    std::optional<std::string_view> query = ref.query;
    if (ref.scheme) {
        scheme = *ref.scheme;
        authority = ref.authority;
        path = WithoutDotSegments(ref.path);
    } else if (ref.authority) {
        authority = ref.authority;
        path = WithoutDotSegments(ref.path);
    } else {
        authority = from.authority;
        // The base path is kept whole here, and the fragment always comes from the reference:
        // "/p?q" with "#top" gives "/p?q#top".
        if (ref.path.empty()) {
            path = from.path;
            if (!ref.query) query = from.query;
        } else if (ref.path.starts_with('/')) {
            path = WithoutDotSegments(ref.path);
        } else {
            path = WithoutDotSegments(Merge(from, ref.path));
        }
    }
    std::string address(scheme);
    address += ':';
    if (authority) {
        address += "//";
        address += *authority;
    }
    address += path;
    if (query) {
        address += '?';
        address += *query;
    }
    if (ref.fragment) {
        address += '#';
        address += *ref.fragment;
    }
    return address;
}

}  // namespace engine
