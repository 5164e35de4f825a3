#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace platform::accounts {

// The ID tokens the account service has handed out: 256 random bits each, valid for an hour. They live
// in memory only, so an ID token is never written to a file and dies with the service that issued it;
// the refresh token is what outlives a restart.
class IdTokens {
public:
    using TimePoint = std::chrono::system_clock::time_point;
    static constexpr std::chrono::seconds kLifetime{3600};

    struct Issued {
        std::string token;
        TimePoint expiresAt;
    };
    enum class State { Valid, Expired, Unknown };
    struct Verdict {
        State state = State::Unknown;
        std::int64_t account = 0;
    };

    Issued Issue(std::int64_t account, TimePoint now);
    Verdict Check(const std::string& token, TimePoint now) const;

private:
    struct Entry {
        std::int64_t account;
        TimePoint expiresAt;
    };
    std::unordered_map<std::string, Entry> tokens_;
};

}  // namespace platform::accounts
