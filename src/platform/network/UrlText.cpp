/*
 * Small stateless text helpers for building form bodies and queries, joining paths to a base
 * address and checking an address by its shape alone.
 */
#include "platform/network/UrlText.h"

#include "engine/net/PercentEncoding.h"

namespace platform::network {

std::string FormEncode(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string form;
    for (const auto& [name, value] : fields) {
        if (!form.empty()) form += '&';
        // Both parts are encoded before joining, so a '&' or '=' inside a value cannot pass for a
        // separator.
        form += engine::PercentEncode(name, ".") + "=" + engine::PercentEncode(value, ".");
    }
    return form;
}

std::string TrimmedBase(std::string_view base) {
    while (!base.empty() && base.back() == '/') base.remove_suffix(1);
    return std::string(base);
}

bool IsWebAddress(std::string_view address) {
    for (const std::string_view scheme : {"http://", "https://"}) {
        if (address.starts_with(scheme)) {
            const auto rest = address.substr(scheme.size());
            return !rest.empty() && rest.front() != '/' &&
                   rest.find_first_of(" \t\r\n") == std::string_view::npos;
        }
    }
    return false;
}

}  // namespace platform::network
