/*
 * Resolves, takes apart and builds addresses with libcurl's URL functions. Each function makes its
 * own Url, sets the parts it knows and reads back the one it wants. The result is empty when the
 * library is absent or a part is refused.
 */
#include "platform/ads/AdAddress.h"

#include <memory>

#include "engine/net/CurlLibrary.h"

namespace platform::ads {

namespace {

// An address being taken apart, with the library that does it; empty when libcurl cannot be loaded.
class Url {
public:
    Url() : curl_(engine::Curl(error_)), url_(curl_ ? curl_->url() : nullptr) {}
    Url(const Url&) = delete;
    Url& operator=(const Url&) = delete;
    ~Url() {
        if (url_) curl_->urlCleanup(url_);
    }
    explicit operator bool() const { return url_ != nullptr; }

    // Test the Url first: without the library curl_ is null.
    bool Set(CURLUPart part, const char* text, unsigned int flags) {
        return curl_->urlSet(url_, part, text, flags) == CURLUE_OK;
    }
    // The text belongs to libcurl, so it is copied and then released with libcurl's own free.
    std::string Get(CURLUPart part, unsigned int flags) const {
        char* text = nullptr;
        if (curl_->urlGet(url_, part, &text, flags) != CURLUE_OK || !text) return {};
        std::string copy(text);
        curl_->free(text);
        return copy;
    }

private:
    // The order matters: error_ is handed over while curl_ is initialised, and url_ is made from
    // curl_.
    std::string error_;
    const engine::CurlLibrary* curl_;
    CURLU* url_;
};

}  // namespace

std::string ResolveAddress(const std::string& base, const std::string& reference) {
    Url url;
    if (!url || !url.Set(CURLUPART_URL, base.c_str(), 0)) return {};
    // Setting a URL on a handle that already holds one resolves it: "clip.mp4" against the path
    // /ads/one.xml gives /ads/clip.mp4.
    if (!url.Set(CURLUPART_URL, reference.c_str(), 0)) return {};
    return url.Get(CURLUPART_URL, 0);
}

std::optional<std::filesystem::path> FileOfAddress(const std::string& address) {
    Url url;
    if (!url || !url.Set(CURLUPART_URL, address.c_str(), 0)) return std::nullopt;
    if (url.Get(CURLUPART_SCHEME, 0) != "file") return std::nullopt;
    return std::filesystem::path(url.Get(CURLUPART_PATH, CURLU_URLDECODE));
}

std::string AddressOfFile(const std::filesystem::path& file) {
    Url url;
    const std::string absolute = std::filesystem::absolute(file).lexically_normal().string();
    if (!url || !url.Set(CURLUPART_SCHEME, "file", 0) ||
        !url.Set(CURLUPART_PATH, absolute.c_str(), CURLU_URLENCODE))
        return {};
    return url.Get(CURLUPART_URL, 0);
}

}  // namespace platform::ads
