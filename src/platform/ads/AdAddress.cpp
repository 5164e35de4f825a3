#include "platform/ads/AdAddress.h"

#include <curl/curl.h>

#include <memory>

namespace platform::ads {

namespace {

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using Url = std::unique_ptr<CURLU, UrlDeleter>;

std::string Part(CURLU* url, CURLUPart part, unsigned int flags) {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, flags) != CURLUE_OK || !text) return {};
    std::string copy(text);
    curl_free(text);
    return copy;
}

}  // namespace

std::string ResolveAddress(const std::string& base, const std::string& reference) {
    Url url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, base.c_str(), 0) != CURLUE_OK) return {};
    if (curl_url_set(url.get(), CURLUPART_URL, reference.c_str(), 0) != CURLUE_OK) return {};
    return Part(url.get(), CURLUPART_URL, 0);
}

std::optional<std::filesystem::path> FileOfAddress(const std::string& address) {
    Url url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK) return std::nullopt;
    if (Part(url.get(), CURLUPART_SCHEME, 0) != "file") return std::nullopt;
    return std::filesystem::path(Part(url.get(), CURLUPART_PATH, CURLU_URLDECODE));
}

std::string AddressOfFile(const std::filesystem::path& file) {
    Url url(curl_url());
    const std::string absolute = std::filesystem::absolute(file).lexically_normal().string();
    if (!url || curl_url_set(url.get(), CURLUPART_SCHEME, "file", 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_PATH, absolute.c_str(), CURLU_URLENCODE) != CURLUE_OK)
        return {};
    return Part(url.get(), CURLUPART_URL, 0);
}

}  // namespace platform::ads
