#include "platform/accounts/IdTokens.h"

#include "platform/accounts/RandomHex.h"

namespace platform::accounts {

IdTokens::Issued IdTokens::Issue(std::int64_t account, TimePoint now) {
    // Tokens long past their end are forgotten, so the table stays as small as the tokens in use; one
    // that expired recently is still recognised, to tell its holder why it is refused.
    std::erase_if(tokens_, [now](const auto& entry) { return entry.second.expiresAt + kLifetime < now; });
    Issued issued{RandomHex(256), now + kLifetime};
    tokens_[issued.token] = Entry{account, issued.expiresAt};
    return issued;
}

IdTokens::Verdict IdTokens::Check(const std::string& token, TimePoint now) const {
    auto it = tokens_.find(token);
    if (it == tokens_.end()) return {};
    if (now >= it->second.expiresAt) return {State::Expired};
    return {State::Valid, it->second.account};
}

}  // namespace platform::accounts
