#include "engine/net/HttpClient.h"

#include <algorithm>
#include <cctype>

namespace engine {

// Looks a header up by a linear walk in sent order, comparing both full ranges, so a name that is
// only a prefix of another, "Content" against "Content-Type", does not match.
std::string HttpResponse::Header(std::string_view name) const {
    const auto sameName = [name](const std::pair<std::string, std::string>& header) {
        return std::equal(
            header.first.begin(), header.first.end(), name.begin(), name.end(),
            [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
    };
    const auto it = std::find_if(headers.begin(), headers.end(), sameName);
    return it == headers.end() ? std::string() : it->second;
}

}  // namespace engine
